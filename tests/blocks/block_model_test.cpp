/*
 * Checks the hex-text editing of blocks and the value cells drawn from them. A block is 26 hex
 * digits, 13 bytes numbered from 1. Each case is built as an all-zero block with one pair set, so
 * a result can differ only where the edit belongs.
 */
#include "blocks/block_model.h"

#include <gtest/gtest.h>

#include "ui/recording_display.h"

namespace qv {
namespace {

const std::string kBlock1 = "0f440000000000000000000000";

std::string WithPair(int i, const std::string& pair) {
  std::string block(26, '0');
  // Byte i starts at digit 2i − 2, so byte 3 is at digit 4 and byte 13 at digit 24, the last pair.
  block.replace(static_cast<size_t>(2 * i - 2), 2, pair);
  return block;
}

TEST(PairEditing, IncrementKeepsUntouchedDigitsAsTheyAre) {
  EXPECT_EQ(IncrementPair(kBlock1, 3), "0f440100000000000000000000");
}

struct StepCase {
  const char* before;
  const char* afterUp;
  const char* afterDown;
};

TEST(PairEditing, StepsStayWithinTheirLimits) {
  // Stepping up stops at FF and stepping down at 01, so "00" becomes 01 either way. Output is in
  // capitals whatever case came in. Byte 13 tests the last pair.
  const StepCase cases[] = {
      {"00", "01", "01"}, {"01", "02", "01"}, {"02", "03", "01"}, {"09", "0A", "08"},
      {"10", "11", "0F"}, {"fe", "FF", "FD"}, {"FF", "FF", "FE"}, {"ff", "FF", "FE"},
      {"1G", "02", "01"},  // a broken pair reads as far as its digits go
      {"G1", "01", "01"},
  };
  for (const auto& c : cases) {
    for (int i : {3, 8, 13}) {
      SCOPED_TRACE(std::string(c.before) + " at byte " + std::to_string(i));
      EXPECT_EQ(IncrementPair(WithPair(i, c.before), i), WithPair(i, c.afterUp));
      EXPECT_EQ(DecrementPair(WithPair(i, c.before), i), WithPair(i, c.afterDown));
    }
  }
}

TEST(PairEditing, BlocksOfOtherLengthsAreHandledSafely) {
  // Such blocks only reach the editor through bugs; nothing may read or
  // write outside the text, and the byte lands where it belongs.
  EXPECT_EQ(PairText("", 3), "");
  // Byte 4 is digits 6 and 7, of which only "2" exists.
  EXPECT_EQ(PairText("0f44012", 4), "2");
  // A short block is padded with zeros up to the byte, which reads as 0 and steps to 01. "7" is
  // written as "07", and digits past the 26th are kept.
  EXPECT_EQ(IncrementPair("", 3), "000001");
  EXPECT_EQ(IncrementPair("0f4", 13), "0f400000000000000000000001");
  EXPECT_EQ(DecrementPair("0f440000000000000000000000EXTRA", 13),
            "0f440000000000000000000001EXTRA");
  EXPECT_EQ(ReplacePair("0f440000000000000000000000", 13, "7"), "0f440000000000000000000007");
}

TEST(ValueTextTest, ScalesBytesByTheirMeaning) {
  BlockState s;
  s.Blocks[0] = WithPair(10, "19");
  // 0x19 is 25 and gives 1000, while 0xFF gives 10200: 40 per step for byte 10 of block 1. Every
  // text has five leading spaces.
  EXPECT_EQ(ValueText(s, 1, 10), "     1000");
  s.Blocks[0] = WithPair(10, "00");
  EXPECT_EQ(ValueText(s, 1, 10), "     0");

  s.Blocks[1] = WithPair(12, "FF");  // dUz12 = 4
  EXPECT_EQ(ValueText(s, 2, 12), "     1020");
  s.Blocks[3] = WithPair(13, "0A");  // dIz34 = 3
  EXPECT_EQ(ValueText(s, 4, 13), "     30");
  // Before any decoding block 3 uses the initial register 3, whatever its byte 2 says.
  s.Blocks[2] = "2644000000000000000000FF00";
  EXPECT_EQ(ValueText(s, 3, 12), "     765");
  s.Blocks[0] = "0f4400000000000000FF000000";
  EXPECT_EQ(ValueText(s, 1, 10), "     10200");
  s.Blocks[0] = "";
  EXPECT_EQ(ValueText(s, 1, 5), "     0");
}

TEST(ValueTextTest, RefreshFillsTheFortyFourCells) {
  BlockState s;
  s.Blocks[3] = "30440000000000000000000005";
  RecordingDisplay d;
  RefreshValueDisplays(s, d);
  EXPECT_EQ(d.textHistory.size(), 44u);
  // Both cells fit 92 + 11 × (block − 1) + (byte − 3), eleven per block for bytes 3 to 13. Byte 13
  // of block 4 holds 05, which times 3 shows as 15.
  EXPECT_EQ(d.textHistory.front().first, 92);
  EXPECT_EQ(d.textHistory.back().first, 135);
  EXPECT_EQ(d.Text(135), "     15");
  EXPECT_EQ(d.Text(92), "     0");
  EXPECT_EQ(ValueCellControl(4, 13), 135);
  EXPECT_EQ(ValueCellControl(2, 10), 110);
}

}  // namespace
}  // namespace qv
