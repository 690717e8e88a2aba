/*
 * Checks DecodeAndShow, which turns the reply bytes held in LinkState into scaled values in
 * BlockState and shows them, together with ProductText. The cases pin the scales of the initial
 * blocks, raw counts to values, the one-time folding of byte 5, smoothing of successive readings
 * and rounding of the product text.
 */
#include "blocks/decode.h"

#include <gtest/gtest.h>

#include "ui/controls.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

TEST(DecodeAndShowTest, InitialBlocksAndAZeroRecord) {
  BlockState blocks;
  LinkState link;
  RecordingDisplay d;
  DecodeAndShow(blocks, link, d);

  // Four rows of six controls from 68. The first four show the row's values and the last two each
  // show 4.
  const char* rows[4][4] = {{"1000", "2500", " 100", "1000"},
                            {"1000", " 250", " 500", "1000"},
                            {"1000", "2000", "1000", "1000"},
                            {"1000", " 100", "2000", "1000"}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.Text(68 + 6 * r + c), rows[r][c]) << r << "," << c;
    EXPECT_EQ(d.Text(72 + 6 * r), "    4");
    EXPECT_EQ(d.Text(73 + 6 * r), "    4");
  }
  for (int c = ctl::kUdDisplay; c <= ctl::kMIndexDisplay; ++c) EXPECT_EQ(d.Text(c), " 0");
  EXPECT_EQ(d.Text(ctl::kProductDisplay), " 0.0");
  EXPECT_EQ(blocks.dUz34, 4);
  EXPECT_EQ(blocks.dIz34, 4);
  EXPECT_EQ(blocks.ScId, 2500);
}

TEST(DecodeAndShowTest, NewValuesFromRawBytes) {
  struct Case {
    int raw2;
    int expectedUd;
  };
  // A raw count is worth about 3.95 units, so 253, 254 and 255 give 999, 1003 and 1007, and 0
  // gives 0.
  for (Case c : {Case{253, 999}, Case{254, 1003}, Case{255, 1007}, Case{0, 0}}) {
    BlockState blocks;
    LinkState link;
    link.ReplyByte2 = static_cast<std::int16_t>(c.raw2);
    RecordingDisplay d;
    DecodeAndShow(blocks, link, d);  // from a held 0 every change here is taken whole
    EXPECT_EQ(blocks.Ud, c.expectedUd) << c.raw2;
  }
}

TEST(DecodeAndShowTest, FrequencyFoldsOnceAndScales) {
  struct Case {
    int raw5;
    int folded;
    const char* block1;
    int expectedF;
  };
  // Raw 100 and 126 gain 253, becoming 353 and 379, while 0, 127 and 255 stay, and a second decode
  // leaves 379 as it is. With block 1 starting "C0" instead of "0f", the same 379 gives 14978,
  // about ten times 1497.
  const Case cases[] = {
      {126, 379, "0f44", 1497}, {127, 127, "0f44", 501},   {0, 0, "0f44", 0},
      {100, 353, "0f44", 1395}, {126, 379, "C044", 14978}, {255, 255, "0f44", 1007},
  };
  for (const auto& c : cases) {
    BlockState blocks;
    blocks.Blocks[0] = c.block1;
    LinkState link;
    link.ReplyByte5 = static_cast<std::int16_t>(c.raw5);
    RecordingDisplay d;
    DecodeAndShow(blocks, link, d);
    EXPECT_EQ(link.ReplyByte5, c.folded) << c.raw5;
    EXPECT_EQ(blocks.f, c.expectedF) << c.raw5;
    DecodeAndShow(blocks, link, d);
    EXPECT_EQ(link.ReplyByte5, c.folded) << "folded twice: " << c.raw5;
  }
}

// A held nonzero value and a new one less than five raw counts apart are averaged with integer
// division, so 2017 / 2 gives 1008. Otherwise the new value replaces the held one.
TEST(DecodeAndShowTest, SmoothingThresholdIsFiveRawCounts) {
  BlockState blocks;
  LinkState link;
  RecordingDisplay d;

  blocks.Ud = 999;
  link.ReplyByte2 = 254;  // new 1003: change 4 (about 1.01 counts) is averaged
  DecodeAndShow(blocks, link, d);
  EXPECT_EQ(blocks.Ud, 1001);

  blocks.Ud = 999 + 19;  // new 999 from raw 253: change 19 (about 4.81 counts): averaged
  link.ReplyByte2 = 253;
  DecodeAndShow(blocks, link, d);
  EXPECT_EQ(blocks.Ud, (999 + 1018) / 2);

  blocks.Ud = 999 + 20;  // change 20 (about 5.06 counts): replaced
  DecodeAndShow(blocks, link, d);
  EXPECT_EQ(blocks.Ud, 999);

  blocks.Ud = 0;  // from 0, a new 999 is taken whole
  DecodeAndShow(blocks, link, d);
  EXPECT_EQ(blocks.Ud, 999);
  EXPECT_EQ(d.Text(ctl::kUdDisplay), " 999");
}

TEST(DecodeAndShowTest, ActiveBlockPicksTheScales) {
  struct Case {
    int mIndex;
    int scId;
    int scP;
    int scF;
    const char* shown;
  };
  // Reply byte 1 picks a row of the initial grid, and its second to fourth values become ScId, ScP
  // and ScF. 4 and -1 pick no row, so every scale is 0, yet the index is still shown.
  const Case cases[] = {
      {0, 2500, 100, 1000, " 0"},
      {2, 2000, 1000, 1000, " 2"},
      {4, 0, 0, 0, " 4"},
      {-1, 0, 0, 0, " -1"},
  };
  for (const auto& c : cases) {
    BlockState blocks;
    blocks.Id = 77;  // a held value drops to 0 at once when the scale is 0
    LinkState link;
    link.ReplyByte1 = static_cast<std::int8_t>(c.mIndex);
    link.ReplyByte2 = 253;
    link.ReplyByte3 = 200;
    RecordingDisplay d;
    DecodeAndShow(blocks, link, d);
    EXPECT_EQ(blocks.ScId, c.scId);
    EXPECT_EQ(blocks.ScP, c.scP);
    EXPECT_EQ(blocks.ScF, c.scF);
    EXPECT_EQ(blocks.Ud, 999);  // Ud always uses 1000
    if (c.scId == 0) {
      EXPECT_EQ(blocks.Id, 0);
    }
    EXPECT_EQ(d.Text(ctl::kMIndexDisplay), c.shown);
  }
}

TEST(DecodeAndShowTest, ProductInSinglePrecisionWithOneDecimal) {
  // Each case is Ud, Id and their product over 1000, e.g. 999 × 2500 gives "2497.5" and 1 × 1
  // gives "0.0". The exact 1073676.289 of the largest pair prints as 1073676.4 in single
  // precision.
  const std::tuple<int, int, const char*> cases[] = {
      {999, 2500, "2497.5"},
      {0, 0, "0.0"},
      {1007, 2519, "2536.6"},
      {1, 1, "0.0"},
      {3, 50, "0.2"},  // 0.15 in single precision lies just above the tie
      // Exact ties round half away from zero, on every platform.
      {1, 250, "0.3"},
      {10, 125, "1.3"},
      {1, 4750, "4.8"},
      {-1, 250, "-0.3"},
      {790, 790, "624.1"},
      {32767, 32767, "1073676.4"},
  };
  for (auto [ud, id, text] : cases) EXPECT_EQ(ProductText(ud, id), text) << ud << "*" << id;
}

}  // namespace
}  // namespace qv
