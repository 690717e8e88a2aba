/*
 * Picks axis ticks and formats numbers. RoundTicks first widens a degenerate range, divides the
 * span by maxCount and rounds up to 1, 2 or 5 times a power of ten, then lists the multiples of
 * that step from low to high. Tolerances of 1e-9 absorb floating error at both ends.
 */
#include "plot/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv::plot {
namespace {

std::string ToText(double value, std::chars_format format, int precision) {
  // The comparison is true for -0 too, so the assignment makes it +0.
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, result.ptr);
}

double RoundStep(double rough) {
  // For example, rough 0.37 gives power 0.1; 0.1 and 0.2 are too small, so 0.5 is chosen.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double multiple : {1.0, 2.0, 5.0}) {
    if (multiple * power >= rough * (1 - 1e-9)) return multiple * power;
  }
  return 10 * power;
}

}  // namespace

void WidenRange(double& low, double& high) {
  if (!std::isfinite(low) || !std::isfinite(high)) {
    low = 0;
    high = 1;
  }
  if (high > low) return;
  // Equal ends 5 and 5 become [4.5, 5.5]; 0 and 0 become [-1, 1].
  const double half = low == 0 ? 1 : std::abs(low) * 0.1;
  low -= half;
  high += half;
}

Ticks RoundTicks(double low, double high, int maxCount) {
  WidenRange(low, high);
  Ticks ticks;
  ticks.step = RoundStep((high - low) / (maxCount < 1 ? 1 : maxCount));
  // For example, low 0.12 with step 0.05 gives ceil(2.4) = 3, so the first tick is 0.15.
  const double first = std::ceil(low / ticks.step - 1e-9);
  for (double k = first;; ++k) {
    double value = k * ticks.step;
    if (value > high + ticks.step * 1e-9) break;
    // This snaps a sum that lands near zero to exact zero.
    if (std::abs(value) < ticks.step * 1e-9) value = 0;
    ticks.values.push_back(value);
  }
  return ticks;
}

std::string FormatTick(double value, double step) {
  const double magnitude = std::max(std::abs(value), step);
  if (magnitude >= 1e7 || step < 1e-6) return ToText(value, std::chars_format::general, 6);
  // Step 0.05 gives floor(-1.30) = -2, so two decimals ("0.15"); step 500 gives zero decimals
  // ("1500").
  const int decimals = static_cast<int>(std::max(0.0, -std::floor(std::log10(step) + 1e-9)));
  return ToText(value, std::chars_format::fixed, decimals);
}

std::string FormatNumber(double value, int significant) {
  return ToText(value, std::chars_format::general, significant);
}

}  // namespace qv::plot
