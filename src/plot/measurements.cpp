/*
 * Scans rows [first, last) once, stopping at the end of `values`, and skips NaN while summing
 * values and their squares and tracking the extremes; the mean, root mean square and peak-to-peak
 * all come from those running totals.
 */
#include "plot/measurements.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::plot {

Measurement Measure(const std::vector<float>& values, std::size_t first, std::size_t last) {
  Measurement m;
  double sum = 0, squares = 0;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (std::size_t i = first; i < std::min(last, values.size()); ++i) {
    const double v = values[i];
    if (std::isnan(v)) continue;
    ++m.count;
    sum += v;
    squares += v * v;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // An empty span or an all-NaN one leaves count at 0, and every statistic becomes NaN.
  if (m.count == 0) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    m.min = m.max = m.mean = m.rms = m.peakToPeak = none;
    return m;
  }
  const double n = static_cast<double>(m.count);
  m.min = low;
  m.max = high;
  m.mean = sum / n;
  m.rms = std::sqrt(squares / n);
  m.peakToPeak = high - low;
  return m;
}

}  // namespace qv::plot
