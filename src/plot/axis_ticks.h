#pragma once

// Round tick values (1, 2 or 5 times a power of ten) and numbers as text
// without the locale (std::to_chars: always a decimal point).

#include <string>
#include <vector>

namespace qv::plot {

struct Ticks {
  double step = 1;
  std::vector<double> values;  // inside [low, high], rising
};

// At most about `maxCount` ticks over [low, high]; an empty or single-value
// range is widened around its value first.
Ticks RoundTicks(double low, double high, int maxCount);

// A tick's value with as many decimals as its step needs ("0.25", "1500").
std::string FormatTick(double value, double step);

// A measured value: up to `significant` digits, exponent only when needed.
std::string FormatNumber(double value, int significant = 6);

// The range [low, high] made usable by an axis (never empty, never NaN).
void WidenRange(double& low, double& high);

}  // namespace qv::plot
