#pragma once

// The peak resident size of a benchmark's process (Linux).

#include <cstdlib>
#include <fstream>
#include <string>

namespace qv::bench {

// The peak resident size of this process, in KiB, or -1. VmHWM belongs to the
// running program alone; getrusage's ru_maxrss would also carry the parent's
// peak across fork and exec.
inline long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace qv::bench
