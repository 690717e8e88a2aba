/*
 * Tests that RoundTicks picks a step of one, two or five times a power of ten, with two to seven
 * ticks on multiples of the step inside the range, and that tick labels carry just the decimals
 * the step needs.
 */
#include "plot/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::plot {
namespace {

TEST(RoundTicks, AreOneTwoOrFiveTimesAPowerOfTenInsideTheRange) {
  struct Range {
    double low, high;
  };
  for (const Range r : {Range{0, 1}, Range{-3.7, 12.2}, Range{1e-5, 3e-5}, Range{1000, 1000},
                        Range{0, 1e6}, Range{-0.013, 0.004}, Range{999'990, 1'000'010}}) {
    SCOPED_TRACE(r.low);
    const Ticks ticks = RoundTicks(r.low, r.high, 6);
    // Divides the step by its power of ten; the small nudge before floor keeps a log10 that lands
    // just below a whole number from giving a mantissa of 10.
    const double mantissa = ticks.step / std::pow(10.0, std::floor(std::log10(ticks.step) + 1e-9));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                std::abs(mantissa - 5) < 1e-9)
        << ticks.step;
    ASSERT_GE(ticks.values.size(), 2u);
    EXPECT_LE(ticks.values.size(), 7u);
    for (double v : ticks.values) {
      EXPECT_NEAR(v / ticks.step, std::round(v / ticks.step), 1e-6) << v;
      // A range of zero width, such as 1000 to 1000, only needs round ticks, not ticks inside it.
      if (r.high > r.low) {
        EXPECT_GE(v, r.low - ticks.step * 1e-6);
        EXPECT_LE(v, r.high + ticks.step * 1e-6);
      }
    }
  }
}

TEST(FormatTick, ShowsTheDecimalsTheStepNeedsWithAPoint) {
  struct Case {
    double value, step;
    const char* text;
  };
  for (const Case c : {Case{0.25, 0.05, "0.25"}, Case{1500, 500, "1500"}, Case{-0.0, 0.1, "0.0"},
                       Case{-2.5, 0.5, "-2.5"}, Case{3e-7, 1e-7, "3e-07"}}) {
    EXPECT_EQ(FormatTick(c.value, c.step), c.text);
  }
  EXPECT_EQ(FormatNumber(870.5), "870.5");
  EXPECT_EQ(FormatNumber(1.0 / 3), "0.333333");
}

}  // namespace
}  // namespace qv::plot
