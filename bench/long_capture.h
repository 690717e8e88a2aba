#pragma once

// The long capture the plot benchmarks draw: a 16 MiB oscillogram of the
// simulated device, about a million rows with one single-sample spike.

#include <cstddef>

#include "sim/engine.h"

namespace qv::bench {

// Its file keeps the whole capture (oscillogram 1's is its first section).
inline constexpr int kLongOscillogram = 2;
inline constexpr std::size_t kLongCaptureSize = std::size_t{16} << 20;

// Oscillogram kLongOscillogram of about kLongCaptureSize bytes, and its rows;
// the rows grow longer with their numbers, so the count is found in a few
// steps.
inline sim::Bytes LongCapture(std::size_t& rows) {
  rows = 1000000;
  sim::Bytes text;
  for (int step = 0; step < 3; ++step) {
    text = sim::LongOscillogram(kLongOscillogram, rows);
    rows = static_cast<std::size_t>(static_cast<double>(rows) * kLongCaptureSize / text.size());
  }
  return sim::LongOscillogram(kLongOscillogram, rows);
}

}  // namespace qv::bench
