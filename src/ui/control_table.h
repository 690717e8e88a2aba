#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace qv {

// The main window's controls as data: the one place that knows their geometry,
// captions, styles and fonts. The window is built from this table alone.

enum class ControlKind { kPushButton, kStaticText, kFrame, kOptionButton, kComboBox, kHyperlink };

// The window's own fonts; kDefault is the platform's dialog font.
enum class FontId { kDefault, kMain, kSmallBold, kSmallBold2, kSmall };

// Style bits; a kind's fixed look needs none of them.
namespace style {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kCentred = 1;         // static text: every line centred
inline constexpr unsigned kSunken = 2;          // static text: sunken panel edge
inline constexpr unsigned kDefaultOutline = 4;  // push button: drawn as the default button
}  // namespace style

struct ControlSpec {
  int number = -1;
  ControlKind kind = ControlKind::kStaticText;
  int x = 0;  // top-left corner, relative to the client area
  int y = 0;
  int width = 0;
  int height = 0;
  std::string_view caption;
  unsigned style = style::kNone;
  FontId font = FontId::kDefault;

  bool Has(unsigned bits) const { return (style & bits) == bits; }
};

// The client area; controls never move when the window is resized.
inline constexpr int kClientWidth = 744;
inline constexpr int kClientHeight = 688;

// The port list: the open list reaches this far below the control's top, one
// entry per kComboItemHeight pixels.
inline constexpr int kComboListReach = 350;
inline constexpr int kComboItemHeight = 15;

// All controls, indexed by their number 0 .. kControlCount - 1, which is also
// the order in which they are created.
const std::array<ControlSpec, ctl::kControlCount>& ControlTable();

// Radio groups: each run of option buttons created one after another forms a
// group of its own; any other control in between starts a new one.
std::vector<std::vector<int>> OptionGroups();

// Outer frame position of the window, centred on the screen. An outer size
// larger than the screen is cut to the screen's first.
struct WindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
WindowPlacement CentreOnScreen(int screenWidth, int screenHeight, int outerWidth, int outerHeight);

// What assistive technology is told. The drawn lines between the framed
// regions ("|", dashes) are decoration: read out they would only be noise.
bool IsDecoration(int number);
// The caption that labels a value display or the port list ("Ud" for the Ud
// display), or -1 for a control that has none beside it.
int LabelOf(int number);
// The name a control is announced by when it is not its own caption: a
// value display's label ("Ud"), the port list's ("Com"), a block option's
// row ("A_Index 1"), a grid cell's column and row ("Sc_Id, Index 0"); for
// any other control its caption, and "" for a decoration.
std::string AccessibleName(int number);

}  // namespace qv
