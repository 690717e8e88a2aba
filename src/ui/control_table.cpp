/*
 * Builds at compile time the table of the window's controls, indexed by control number. It starts
 * from the hand-listed rows and adds two generated grids of value cells. Place and a static_assert
 * make a number that is out of range, used twice or missing stop the build. ControlTable hands the
 * table out. OptionGroups, IsDecoration, LabelOf and AccessibleName read it to group option
 * buttons, skip drawn lines and compose each control's name from the captions of its headings.
 * CentreOnScreen is a separate helper for window geometry.
 */
#include "ui/control_table.h"

#include <algorithm>
#include <span>
#include <utility>

#include "ui/messages.h"

namespace qv {
namespace {

using K = ControlKind;
using F = FontId;
// These are the style combinations used by the rows below; kCS marks a centred, sunken heading
// cell.
constexpr unsigned kC = style::kCentred;
constexpr unsigned kS = style::kSunken;
constexpr unsigned kCS = style::kCentred | style::kSunken;
constexpr unsigned kDef = style::kDefaultOutline;

// Each helper fills ControlSpec in the order number, kind, x, y, width, height, caption, style,
// font. Only the argument order differs: a button takes its font before its style, while a text
// takes its style first.
constexpr ControlSpec Button(int n, int x, int y, int w, int h, std::string_view caption, F font,
                             unsigned st = style::kNone) {
  return {n, K::kPushButton, x, y, w, h, caption, st, font};
}
constexpr ControlSpec Text(int n, int x, int y, int w, int h, std::string_view caption,
                           unsigned st = style::kNone, F font = F::kDefault) {
  return {n, K::kStaticText, x, y, w, h, caption, st, font};
}
// A frame has no caption and uses the default style and font. A zero width or height gives it no
// visible area, as in the last rows of kListed.
constexpr ControlSpec Frame(int n, int x, int y, int w, int h) {
  return {n, K::kFrame, x, y, w, h, {}, style::kNone, F::kDefault};
}
constexpr ControlSpec Option(int n, int x, int y, int w, int h, std::string_view caption = {},
                             F font = F::kDefault) {
  return {n, K::kOptionButton, x, y, w, h, caption, style::kNone, font};
}

// Fifty times "_ ": a dotted line under the constants' frame.
constexpr std::string_view kDottedLine =
    "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ "
    "_ "
    "_ _ ";
// Ties the string to the comment above: fifty two-character pairs make 100 characters.
static_assert(kDottedLine.size() == 100);

// The controls that are not part of a regular grid, grouped by region of the
// window.
constexpr ControlSpec kListed[] = {
    // Port and reading.
    Text(136, 30, 20, 50, 15, "Com", kC),
    {137, K::kComboBox, 30, 35, 60, 25, {}, style::kNone, F::kDefault},
    Button(0, 220, 5, 65, 35, "Read", F::kMain),
    Text(1, 295, 5, 60, 15, "From USB: "),
    Text(2, 295, 20, 175, 25, "Constants, Measurement"),

    // Unregulated constants.
    Text(3, 310, 50, 160, 25, "Unregulated Constants", kC, F::kMain),
    Frame(17, 205, 70, 325, 185),
    Text(4, 250, 85, 180, 20, "Scale", kCS),
    Text(5, 430, 85, 90, 20, "Step", kCS),
    Text(6, 215, 85, 35, 40, "Index", kCS),
    Text(7, 250, 105, 45, 20, "Sc_Ud", kCS),
    Text(8, 295, 105, 45, 20, "Sc_Id", kCS),
    Text(9, 340, 105, 45, 20, "Sc_P", kCS),
    Text(10, 385, 105, 45, 20, "Sc_f", kCS),
    Text(11, 430, 105, 45, 20, "dUz", kCS),
    Text(12, 475, 105, 45, 20, "dIz", kCS),
    Text(13, 215, 125, 35, 30, "0", kCS),
    Text(14, 215, 155, 35, 30, "1", kCS),
    Text(15, 215, 185, 35, 30, "2", kCS),
    Text(16, 215, 215, 35, 30, "3", kCS),

    // Adjustment constants.
    Text(30, 290, 270, 160, 20, "Adjustment Constants", kC, F::kMain),
    Frame(25, 20, 280, 690, 160),
    Text(18, 30, 290, 65, 20, "A_Index", kCS),
    Text(19, 30, 310, 45, 25, "0", kCS),
    Text(20, 30, 335, 45, 25, "1", kCS),
    Text(21, 30, 360, 45, 25, "2", kCS),
    Text(22, 30, 385, 45, 25, "3", kCS),
    Option(26, 80, 315, 15, 20),
    Option(27, 80, 340, 15, 20),
    Option(28, 80, 360, 15, 25),
    Option(29, 80, 390, 15, 20),
    Button(23, 260, 410, 55, 25, "+1", F::kMain),
    Button(24, 315, 410, 55, 25, "-1", F::kMain),
    Option(57, 105, 290, 45, 20, "R_0", F::kSmallBold),
    Option(58, 160, 290, 45, 20, "E_1", F::kSmallBold),
    Option(59, 260, 290, 55, 20, "tq_3", F::kSmallBold2),
    Option(60, 215, 290, 45, 20, "Id_2", F::kSmallBold),
    Option(61, 315, 290, 60, 20, "tq_4", F::kSmallBold2),
    Option(62, 385, 290, 45, 20, "IL_5", F::kSmallBold),
    Option(63, 435, 290, 40, 20, "tq_6", F::kSmallBold),
    Option(64, 490, 290, 35, 20, "f_7", F::kSmallBold),
    Option(65, 545, 290, 40, 20, "U_8", F::kSmallBold),
    Option(66, 600, 290, 45, 20, "Uz_9", F::kSmallBold),
    Option(67, 655, 290, 45, 20, "Iz_A", F::kSmallBold),

    // Measurement.
    Text(31, 285, 450, 110, 15, "Measurement", kC, F::kMain),
    Frame(39, 140, 465, 410, 95),
    Text(38, 160, 475, 45, 25, "Ud", kCS),
    Text(35, 385, 475, 45, 25, "Id", kCS),
    Text(36, 435, 475, 45, 25, "P", kCS),
    Text(37, 485, 475, 45, 25, "f", kCS),
    Text(148, 160, 500, 45, 25, {}, kCS),
    Text(149, 385, 500, 45, 25, {}, kCS),
    Text(150, 435, 500, 45, 25, {}, kCS),
    Text(151, 485, 500, 45, 25, {}, kCS),
    Text(33, 250, 475, 75, 20, "M_Index", kCS),
    Text(152, 325, 475, 25, 20, {}, kCS),
    Button(32, 250, 500, 105, 25, "Updating", F::kMain),
    Text(34, 240, 525, 120, 15, "without Adjustment", kC),
    Text(56, 150, 540, 65, 15, "Ud*Id*0.001="),
    Text(153, 215, 540, 40, 15, {}, kCS),

    // Commands.
    Frame(40, 560, 465, 150, 95),
    Button(41, 570, 480, 60, 20, "Reset", F::kMain),
    Button(43, 640, 480, 60, 20, "Open", F::kMain),
    Button(44, 570, 505, 60, 20, "SaveDisk", F::kSmallBold),
    Button(156, 640, 505, 60, 20, "SaveFlash", F::kSmallBold, kDef),
    Button(54, 570, 530, 60, 20, "Help", F::kMain),
    Button(55, 640, 530, 60, 20, "Exit", F::kMain),

    // Oscillogram.
    Text(45, 110, 560, 160, 20, "Oscillogram", kC, F::kMain),
    Frame(52, 25, 575, 335, 95),
    Button(46, 50, 610, 35, 35, "1", F::kMain, kDef),
    Button(47, 100, 610, 35, 35, "2", F::kMain, kDef),
    Button(48, 150, 610, 35, 35, "3", F::kMain, kDef),
    Button(49, 200, 610, 35, 35, "4", F::kMain, kDef),
    Button(50, 250, 610, 35, 35, "5", F::kMain, kDef),
    Button(51, 300, 610, 35, 35, "6", F::kMain, kDef),
    {154, K::kHyperlink, 5, 670, 105, 15, text::kHomeLinkCaption, style::kNone, F::kDefault},

    // Device traffic.
    Text(42, 400, 560, 270, 20, "USB Window", kC, F::kMain),
    Frame(53, 370, 575, 340, 95),
    Text(155, 375, 585, 330, 60, {}, kS, F::kSmall),
    Text(158, 385, 645, 20, 15, "R:", style::kNone, F::kMain),
    Text(161, 410, 645, 95, 20, {}, kS),
    Text(157, 515, 645, 15, 15, "T:", style::kNone, F::kMain),
    Text(160, 535, 645, 95, 20, {}, kS),
    Button(159, 635, 645, 70, 20, "Clear", F::kMain),

    // Drawn lines between the framed regions.
    Text(162, 225, 255, 445, 15, kDottedLine),
    Text(163, 560, 270, 60, 10, "-- -- -- - -- -- --"),
    Text(164, 225, 265, 5, 15, "|"),
    Text(165, 560, 275, 5, 15, "|"),
    Text(166, 615, 275, 5, 15, "|"),
    Text(167, 660, 265, 5, 15, "|"),
    Text(168, 225, 275, 5, 15, "|"),
    Text(169, 660, 275, 5, 15, "|"),
    Text(170, 175, 410, 5, 15, "|"),
    Text(171, 175, 425, 5, 15, "|"),
    Text(172, 175, 440, 5, 15, "|"),
    Text(173, 175, 455, 5, 15, "|"),
    Text(174, 400, 410, 5, 15, "|"),
    Text(175, 400, 425, 5, 15, "|"),
    Text(176, 400, 440, 5, 15, "|"),
    Text(177, 400, 455, 5, 15, "|"),

    // Frames with no visible area; nothing refers to them.
    Frame(138, 660, 130, 0, 65),
    Frame(139, 630, 130, 0, 65),
    Frame(140, 590, 130, 0, 65),
    Frame(141, 560, 125, 0, 65),
    Frame(142, 550, 75, 0, 35),
    Frame(143, 705, 75, 0, 35),
    Frame(144, 555, 70, 145, 0),
    Frame(145, 675, 105, 0, 25),
    Frame(146, 620, 105, 0, 25),
    Frame(147, 620, 105, 60, 0),
};

using Table = std::array<ControlSpec, ctl::kControlCount>;

// Not a constant expression when a number is out of range or used twice, so a
// slip in the lists above stops the build.
constexpr void Place(Table& table, const ControlSpec& spec) {
  // Throwing during constant evaluation means BuildTable is not a constant expression, so the
  // initialisation of kTable fails to compile.
  if (spec.number < 0 || spec.number >= ctl::kControlCount) throw "control number out of range";
  // An unfilled slot is expected to read number -1 after Table{}. Any other value means an earlier
  // spec already claimed this number.
  if (table[static_cast<size_t>(spec.number)].number != -1) throw "control number used twice";
  table[static_cast<size_t>(spec.number)] = spec;
}

constexpr Table BuildTable() {
  // The table is value-initialised, so each slot starts as a default ControlSpec, which Place
  // treats as free.
  Table table{};
  for (const auto& spec : kListed) Place(table, spec);
  // ConstantGrid: a row per block beside the headings "0" .. "3", a column per
  // heading "Sc_Ud" .. "dIz".
  for (int r = 0; r < 4; ++r) {
    // Cell (r, c) gets number kConstantGridFirst + 6r + c at x = 250 + 45c, y = 125 + 30r. For
    // example, row 1, column 2 is first + 8 at (340, 155): under heading Sc_P (x 340) and level
    // with "1" (y 155).
    for (int c = 0; c < 6; ++c) {
      Place(table,
            Text(ctl::kConstantGridFirst + 6 * r + c, 250 + 45 * c, 125 + 30 * r, 45, 30, {}, kS));
    }
  }
  // AdjustmentGrid: a row per block, a column per byte 3 .. 13.
  for (int r = 0; r < 4; ++r) {
    // Cells are 55 wide and 25 high, starting at (95, 310). Row 2, column 3 is
    // kAdjustmentGridFirst + 25 at (260, 360): level with "2" at y 360 and under "tq_3" at x 260.
    for (int c = 0; c < 11; ++c) {
      Place(table, Text(ctl::kAdjustmentGridFirst + 11 * r + c, 95 + 55 * c, 310 + 25 * r, 55, 25,
                        {}, kS));
    }
  }
  return table;
}

constexpr bool EveryNumberPlaced(const Table& table) {
  // A slot whose number differs from its index was never placed, so any number missing from both
  // kListed and the grids fails the assertion below.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].number != static_cast<int>(i)) return false;
  }
  return true;
}

// This is evaluated during compilation; a throw in Place or a gap found by EveryNumberPlaced makes
// the build fail.
constexpr Table kTable = BuildTable();
static_assert(EveryNumberPlaced(kTable), "every control number 0 .. 177 needs a row");

}  // namespace

const std::array<ControlSpec, ctl::kControlCount>& ControlTable() {
  return kTable;
}

std::vector<std::vector<int>> OptionGroups() {
  std::vector<std::vector<int>> groups;
  bool inRun = false;
  // The walk goes in number order, so a group is a run of option buttons with consecutive numbers.
  // 26..29 form one group, and a new one starts at 57 because 30..56 hold no option button.
  for (const auto& spec : kTable) {
    if (spec.kind != ControlKind::kOptionButton) {
      inRun = false;
      continue;
    }
    // A group begins only at an option button that follows another kind (or at the start), so
    // groups.back() below always exists.
    if (!inRun) groups.emplace_back();
    groups.back().push_back(spec.number);
    inRun = true;
  }
  return groups;
}

WindowPlacement CentreOnScreen(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
  WindowPlacement p;
  // Clamping first keeps left and top at zero or more. A window 1000 wide on a screen 800 wide
  // gets width 800 and left 0; a window 600 wide gets left 100.
  p.width = std::min(outerWidth, screenWidth);
  p.height = std::min(outerHeight, screenHeight);
  p.left = (screenWidth - p.width) / 2;
  p.top = (screenHeight - p.height) / 2;
  return p;
}

namespace {

constexpr int kFirstDecoration = 162;  // the dotted line, .. 177, the last "|"
constexpr int kLastDecoration = 177;

// Value displays and the port list, each with the caption beside it.
constexpr std::pair<int, int> kLabelled[] = {
    {ctl::kPortCombo, 136},        {ctl::kUdDisplay, 38},
    {ctl::kIdDisplay, 35},         {ctl::kPDisplay, 36},
    {ctl::kFDisplay, 37},          {ctl::kMIndexDisplay, 33},
    {ctl::kProductDisplay, 56},    {ctl::kDumpDisplay, 42},
    {ctl::kSentCountDisplay, 158}, {ctl::kReceivedCountDisplay, 157},
};

// number must be a valid index: AccessibleName checks its own argument, and the other numbers
// passed here are fixed headings. The string_view caption is copied so that callers can join the
// pieces.
std::string CaptionOf(int number) {
  return std::string(kTable[static_cast<size_t>(number)].caption);
}

// "Sc_Id, Index 0": a grid cell's column heading, then its row's.
std::string GridCellName(int cell, int firstCell, std::span<const int> columns, int rowsHeading,
                         int firstRow) {
  // Cells are numbered row by row. With six columns, cell firstCell + 8 is row 1, column 2, and is
  // named from columns[2] and firstRow + 1, e.g. "Sc_P, Index 1".
  const int width = static_cast<int>(columns.size());
  const int row = (cell - firstCell) / width;
  const int column = (cell - firstCell) % width;
  return CaptionOf(columns[static_cast<size_t>(column)]) + ", " + CaptionOf(rowsHeading) + " " +
         CaptionOf(firstRow + row);
}

}  // namespace

// This covers the dotted line, the dashes and the "|" texts; AccessibleName gives them an empty
// name.
bool IsDecoration(int number) {
  return number >= kFirstDecoration && number <= kLastDecoration;
}

int LabelOf(int number) {
  // A linear search over kLabelled; it returns -1 when no caption is listed for the control.
  for (auto [control, caption] : kLabelled) {
    if (control == number) return caption;
  }
  return -1;
}

std::string AccessibleName(int number) {
  // Out-of-range numbers and decorations get an empty name before any table lookup.
  if (number < 0 || number >= ctl::kControlCount || IsDecoration(number)) return {};
  if (const int label = LabelOf(number); label >= 0) return CaptionOf(label);
  // The k-th block option is named "A_Index" plus the caption of row heading 19 + k.
  if (number >= ctl::kBlockOption1 && number <= ctl::kBlockOption4) {
    return CaptionOf(18) + " " + CaptionOf(19 + number - ctl::kBlockOption1);  // "A_Index 0"
  }
  constexpr int kScaleColumns[] = {7, 8, 9, 10, 11, 12};  // "Sc_Ud" .. "dIz"
  // 24 is 4 rows times 6 columns, matching the layout of the first grid in BuildTable.
  if (number >= ctl::kConstantGridFirst && number < ctl::kConstantGridFirst + 24) {
    return GridCellName(number, ctl::kConstantGridFirst, kScaleColumns, 6, 13);
  }
  // "Id_2" (60) and "tq_3" (59) are numbered against their left-to-right order.
  constexpr int kByteColumns[] = {57, 58, 60, 59, 61, 62, 63, 64, 65, 66, 67};
  // 44 is 4 rows times 11 columns. For example, kAdjustmentGridFirst + 13 is row 1, column 2, so
  // it takes heading 60 and is named "Id_2, A_Index 1".
  if (number >= ctl::kAdjustmentGridFirst && number < ctl::kAdjustmentGridFirst + 44) {
    return GridCellName(number, ctl::kAdjustmentGridFirst, kByteColumns, 18, 19);
  }
  // Every other control is named by its own caption, which is empty for controls without one, such
  // as frames and value cells.
  return CaptionOf(number);
}

}  // namespace qv
