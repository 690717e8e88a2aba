#pragma once

#include <cstddef>
#include <vector>

namespace qv::plot {

// What an oscilloscope measures on a channel; missing values are left out.
struct Measurement {
  std::size_t count = 0;  // values measured; the rest are NaN when 0
  double min = 0, max = 0, mean = 0, rms = 0, peakToPeak = 0;
};

// Over rows [first, last) of `values`.
Measurement Measure(const std::vector<float>& values, std::size_t first, std::size_t last);

}  // namespace qv::plot
