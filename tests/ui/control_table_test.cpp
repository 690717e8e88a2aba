/*
 * Checks the window's fixed control table and the free functions built on it, without building a
 * window. Each entry must sit at its own index, fit the client area and carry the kind, place and
 * caption the tests expect; the two option groups must be exact. Grid cells must match their
 * formulas. CentreOnScreen is traced on four screen sizes. Every control is either a line-drawn
 * decoration with no accessible name or a named control, frames aside.
 */
#include "ui/control_table.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/controls.h"
#include "ui/messages.h"

namespace qv {
namespace {

TEST(ControlTable, EveryNumberOnceAtItsIndexInsideTheClientArea) {
  const auto& table = ControlTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const ControlSpec& spec = table[i];
    SCOPED_TRACE(spec.number);
    // Numbers double as indexes, so code may look a control up as table[n]; a gap or a reordering
    // fails here.
    EXPECT_EQ(spec.number, static_cast<int>(i));
    EXPECT_GE(spec.x, 0);
    EXPECT_GE(spec.y, 0);
    // Right and bottom edges may touch the client area's edge but not pass it.
    EXPECT_LE(spec.x + spec.width, kClientWidth);
    EXPECT_LE(spec.y + spec.height, kClientHeight);
  }
}

TEST(ControlTable, GridsFollowTheirFormulas) {
  const auto& table = ControlTable();
  struct Cell {
    int number, x, y, width, height;
  };
  // First and last cells of both grids, and a block/byte cell from the middle
  // (block 3, byte 7 -> 89 + 7 + 22).
  const Cell cells[] = {{68, 250, 125, 45, 30},  {91, 475, 215, 45, 30},  {92, 95, 310, 55, 25},
                        {135, 645, 385, 55, 25}, {118, 315, 360, 55, 25}, {102, 645, 310, 55, 25}};
  for (const Cell& cell : cells) {
    const ControlSpec& spec = table[static_cast<size_t>(cell.number)];
    SCOPED_TRACE(cell.number);
    EXPECT_EQ(spec.kind, ControlKind::kStaticText);
    EXPECT_EQ(spec.x, cell.x);
    EXPECT_EQ(spec.y, cell.y);
    EXPECT_EQ(spec.width, cell.width);
    EXPECT_EQ(spec.height, cell.height);
    EXPECT_TRUE(spec.Has(style::kSunken));
    EXPECT_FALSE(spec.Has(style::kCentred));
    EXPECT_TRUE(spec.caption.empty());
  }
}

TEST(ControlTable, NamedControlsHaveTheirKinds) {
  const auto& table = ControlTable();
  auto kind = [&](int n) { return table[static_cast<size_t>(n)].kind; };
  for (int n : {ctl::kReadButton, ctl::kIncrementButton, ctl::kDecrementButton,
                ctl::kUpdatingButton, ctl::kResetButton, ctl::kOpenButton, ctl::kSaveDiskButton,
                ctl::kHelpButton, ctl::kExitButton, ctl::kSaveFlashButton, ctl::kClearButton}) {
    EXPECT_EQ(kind(n), ControlKind::kPushButton) << n;
  }
  for (int n = ctl::kOscillogramButton1; n <= ctl::kOscillogramButton6; ++n) {
    EXPECT_EQ(kind(n), ControlKind::kPushButton) << n;
    // The caption is the control number less 45, written in decimal: a button numbered 50 would
    // read "5".
    EXPECT_EQ(table[static_cast<size_t>(n)].caption, std::to_string(n - 45));
  }
  for (int n : {ctl::kUdDisplay, ctl::kIdDisplay, ctl::kPDisplay, ctl::kFDisplay,
                ctl::kMIndexDisplay, ctl::kProductDisplay, ctl::kDumpDisplay,
                ctl::kSentCountDisplay, ctl::kReceivedCountDisplay}) {
    EXPECT_EQ(kind(n), ControlKind::kStaticText) << n;
    EXPECT_TRUE(table[static_cast<size_t>(n)].caption.empty()) << n;
  }
  EXPECT_EQ(kind(ctl::kPortCombo), ControlKind::kComboBox);
  EXPECT_EQ(kind(ctl::kHomeLink), ControlKind::kHyperlink);
  EXPECT_EQ(table[ctl::kHomeLink].caption, text::kHomeLinkCaption);
  // The counters sit beside their labels: sent beside "R:", received beside "T:".
  EXPECT_EQ(table[158].caption, "R:");
  // The two offsets differ (25 and 20), so moving a label means moving its counter by the same
  // amount.
  EXPECT_EQ(table[ctl::kSentCountDisplay].x, table[158].x + 25);
  EXPECT_EQ(table[157].caption, "T:");
  EXPECT_EQ(table[ctl::kReceivedCountDisplay].x, table[157].x + 20);
}

TEST(ControlTable, OptionButtonsFormExactlyTheTwoGroups) {
  const std::vector<std::vector<int>> expected = {{26, 27, 28, 29},
                                                  {57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67}};
  // Vector equality makes both the order of the groups and the order within each group part of the
  // check.
  EXPECT_EQ(OptionGroups(), expected);
  // "Id_2" and "tq_3" stand against their numbers' order.
  EXPECT_EQ(ControlTable()[60].caption, "Id_2");
  // Control 60 lies left of 59, so left-to-right order cannot be taken from the numbers.
  EXPECT_LT(ControlTable()[60].x, ControlTable()[59].x);
}

TEST(ControlTable, DottedLineIsFiftyUnderscoreBlankPairs) {
  const std::string_view line = ControlTable()[162].caption;
  ASSERT_EQ(line.size(), 100u);
  // 100 characters give 50 pairs; stepping by two checks each pair at its even offset.
  for (size_t i = 0; i < line.size(); i += 2) EXPECT_EQ(line.substr(i, 2), "_ ") << i;
}

TEST(CentreOnScreen, CentresAndCutsToTheScreen) {
  struct Case {
    int screenW, screenH, outerW, outerH;
    WindowPlacement expected;
  };
  // Left and top are half the spare room, rounded down: (1920 - 760) / 2 = 580 and (1080 - 727) /
  // 2 = 176. A side longer than the screen is cut to the screen's size and placed at 0.
  const Case cases[] = {
      {1920, 1080, 760, 727, {580, 176, 760, 727}},
      {1025, 769, 760, 727, {132, 21, 760, 727}},  // whole pixels, rounded down
      {800, 600, 760, 727, {20, 0, 760, 600}},     // too high: cut, top at 0
      {700, 500, 760, 727, {0, 0, 700, 500}},      // both cut
  };
  for (const Case& c : cases) {
    const WindowPlacement p = CentreOnScreen(c.screenW, c.screenH, c.outerW, c.outerH);
    SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

// Decoration is exactly the static texts drawn with line characters; every
// other control that can show something has a name of its own.
TEST(ControlTable, AccessibleNamesAndDecorations) {
  for (const ControlSpec& spec : ControlTable()) {
    SCOPED_TRACE(spec.number);
    const bool lineOnly =
        !spec.caption.empty() && spec.caption.find_first_not_of("|-_ ") == std::string_view::npos;
    EXPECT_EQ(IsDecoration(spec.number), lineOnly);
    if (IsDecoration(spec.number)) {
      EXPECT_EQ(AccessibleName(spec.number), "");
    } else if (spec.kind != ControlKind::kFrame) {
      EXPECT_NE(AccessibleName(spec.number), "");
    }
  }
  const std::pair<int, const char*> named[] = {
      {ctl::kBlockOption1, "A_Index 0"},
      {ctl::kBlockOption4, "A_Index 3"},
      {ctl::kPortCombo, "Com"},
      {ctl::kProductDisplay, "Ud*Id*0.001="},
      {ctl::kReceivedCountDisplay, "T:"},
      {ctl::kConstantGridFirst + 6 * 3 + 5, "dIz, Index 3"},
      {ctl::kAdjustmentGridFirst + 2, "Id_2, A_Index 0"},
      {ctl::kAdjustmentGridFirst + 3, "tq_3, A_Index 0"},
      {ctl::kReadButton, "Read"},
  };
  for (auto [control, name] : named) EXPECT_EQ(AccessibleName(control), name) << control;
  // LabelOf gives the number of the text that labels a control, or -1 when none does.
  EXPECT_EQ(LabelOf(ctl::kUdDisplay), 38);
  EXPECT_EQ(LabelOf(ctl::kReadButton), -1);
}

}  // namespace
}  // namespace qv
