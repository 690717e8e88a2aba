#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "ui/control_table.h"

namespace qv {

// Point sizes and weights of the window's fonts.
inline constexpr int kMainFontPoints = 10;
inline constexpr int kSmallFontPoints = 9;
inline constexpr int kDialogFontPoints = 8;

// The window's fonts at one resolution (dots per inch). The layout's pixels
// are those of a 96-DPI screen; fonts are sized in points, so they scale with
// the resolution by themselves. Owns the fonts.
class Win32Fonts {
 public:
  explicit Win32Fonts(UINT dpi);
  ~Win32Fonts();
  Win32Fonts(const Win32Fonts&) = delete;
  Win32Fonts& operator=(const Win32Fonts&) = delete;

  // The font a control of the table gets; kDefault is the system's GUI font
  // at this resolution.
  HFONT For(FontId id) const;

 private:
  HFONT main_;
  HFONT smallBold_;
  HFONT smallBold2_;  // the same as smallBold_, a font object of its own
  HFONT small_;
  HFONT dialog_;
};

// The face of FontMain: "@Arial Unicode MS" where it is installed, else Arial.
const wchar_t* MainFontFace();
inline constexpr wchar_t kSmallFontFace[] = L"Times New Roman";

// Character height in pixels (negative, as CreateFontW takes it) of a size in
// points at a resolution.
int FontHeight(int points, UINT dpi);

}  // namespace qv
