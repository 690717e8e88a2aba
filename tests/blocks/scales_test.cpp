/*
 * Checks how a block text's first two hex digits, in either case, give three scale labels, and how
 * its third and fourth characters each give one step digit; a text too short to hold a character
 * reads as code 0 there.
 */
#include "blocks/scales.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// One block text with the three labels and two step digits expected from it.
struct ScaleCase {
  const char* block;
  const char* id;
  const char* p;
  const char* f;
  int dUz;
  int dIz;
};

TEST(Scales, DecodeBytesOneAndTwo) {
  // Example: "1a" is 0x1A = 26, so Id is id[26 & 7] = " 250", P is p[(26 >> 3) & 7] = p[3] = "
  // 500", and F is f[26 >> 6] = f[0] = "1000".
  const ScaleCase cases[] = {
      {"0f440000000000000000000000", "2500", " 100", "1000", 4, 4},
      {"1a440000000000000000000000", " 250", " 500", "1000", 4, 4},
      {"1A440000000000000000000000", " 250", " 500", "1000", 4, 4},
      {"26440000000000000000000000", "2000", "1000", "1000", 4, 4},
      {"30440000000000000000000000", " 100", "2000", "1000", 4, 4},
      {"00000000000000000000000000", " 100", "  50", "1000", 0, 0},
      {"", " 100", "  50", "1000", 0, 0},
      {"FFF1", "2500", "2500", "10000", 15, 1},
      {"C0a", " 100", "  50", "10000", 10, 0},
      {"41", " 150", "  50", "2500", 0, 0},
      {"80G7", " 100", "  50", "4000", 0, 7},  // a non-digit step reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(ScaleText(c.block, kScaleId), c.id);
    EXPECT_EQ(ScaleText(c.block, kScaleP), c.p);
    EXPECT_EQ(ScaleText(c.block, kScaleF), c.f);
    StepDigits steps = StepDigitsOf(c.block);
    EXPECT_EQ(steps.dUz, c.dUz);
    EXPECT_EQ(steps.dIz, c.dIz);
  }
}

// All 256 leading bytes: Id takes bits 0-2, P bits 3-5 and F bits 6-7, so 0x41 gives " 150", "
// 50" and "2500".
TEST(Scales, EveryCodeOfEveryKind) {
  const char* id[8] = {" 100", " 150", " 250", " 500", "1000", "1500", "2000", "2500"};
  const char* p[8] = {"  50", " 100", " 250", " 500", "1000", "1500", "2000", "2500"};
  const char* f[4] = {"1000", "2500", "4000", "10000"};
  const char* hex = "0123456789ABCDEF";
  for (int v = 0; v < 256; ++v) {
    std::string block{hex[v >> 4], hex[v & 15]};
    EXPECT_EQ(ScaleText(block, kScaleId), id[v & 7]) << v;
    EXPECT_EQ(ScaleText(block, kScaleP), p[(v >> 3) & 7]) << v;
    EXPECT_EQ(ScaleText(block, kScaleF), f[v >> 6]) << v;
  }
}

// Leading spaces in a label are skipped, and an empty text gives 0.
TEST(Scales, ValueOfAText) {
  EXPECT_EQ(ScaleValue("  50"), 50);
  EXPECT_EQ(ScaleValue(" 100"), 100);
  EXPECT_EQ(ScaleValue("10000"), 10000);
  EXPECT_EQ(ScaleValue(""), 0);
}

}  // namespace
}  // namespace qv
