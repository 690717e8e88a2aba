/*
 * Checks Measure against waves whose figures are known exactly, and checks that NaN samples are
 * left out of the count and of every figure.
 */
#include "plot/measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv::plot {
namespace {

TEST(Measure, GivesWhatAnOscilloscopeShowsForKnownWaves) {
  constexpr std::size_t kRows = 1000;  // ten whole periods
  std::vector<float> sine(kRows), square(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    // One period is 100 rows, so 1000 rows hold exactly ten periods; only over whole periods do
    // the sine's mean and rms reach their exact values.
    const double phase = 2 * std::numbers::pi * static_cast<double>(i) / 100;
    sine[i] = static_cast<float>(1 + 2 * std::sin(phase));  // offset 1, amplitude 2
    square[i] = (i % 100) < 50 ? 3.0f : -1.0f;
  }
  const Measurement s = Measure(sine, 0, kRows);
  EXPECT_NEAR(s.min, -1, 1e-3);
  EXPECT_NEAR(s.max, 3, 1e-3);
  EXPECT_NEAR(s.mean, 1, 1e-5);
  // With offset 1 and amplitude 2 this is sqrt(1 + 4/2) = sqrt(3).
  EXPECT_NEAR(s.rms, std::sqrt(1 + 2.0), 1e-5);  // sqrt(offset² + amplitude²/2)
  EXPECT_NEAR(s.peakToPeak, 4, 1e-3);

  const Measurement q = Measure(square, 0, kRows);
  EXPECT_EQ(q.min, -1);
  EXPECT_EQ(q.max, 3);
  EXPECT_DOUBLE_EQ(q.mean, 1);
  // Half the rows are 3 and half are -1, so the mean is (3 - 1)/2 = 1 and the rms is sqrt((9 +
  // 1)/2) = sqrt(5).
  EXPECT_DOUBLE_EQ(q.rms, std::sqrt(5.0));
  EXPECT_EQ(q.count, kRows);

  const Measurement half = Measure(square, 0, 50);  // one level only
  EXPECT_EQ(half.peakToPeak, 0);
  EXPECT_EQ(half.mean, 3);
}

TEST(Measure, LeavesMissingValuesOut) {
  const Measurement m = Measure({NAN, 2, NAN, 4}, 0, 4);
  EXPECT_EQ(m.count, 2u);
  EXPECT_EQ(m.mean, 3);
  // A span with no readable sample reports a NaN mean.
  EXPECT_TRUE(std::isnan(Measure({NAN}, 0, 1).mean));
}

}  // namespace
}  // namespace qv::plot
