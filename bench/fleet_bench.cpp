// Reading a fleet: `qvctl read` of 8 simulated devices at once against the
// same read of one device, each device on its own pseudo-terminal and paced
// like the real 19200-baud line. Prints both medians and their ratio (the
// goal is 1.25 at most).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/qvctl.h"
#include "bench/bench_args.h"
#include "sim/pty_device.h"

namespace {

constexpr char kUsage[] =
    "usage: fleet_bench [RUNS]\n"
    "  RUNS  reads timed per figure, 1 or more (default 21)\n";

using Clock = std::chrono::steady_clock;

// Runs qvctl in this process with fresh output streams each time. A failed read is still timed and
// counted, and its error is printed.
double MedianMs(int runs, const std::vector<std::string>& args) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    std::ostringstream out, err;
    auto start = Clock::now();
    int status = qv::cli::RunQvctl(args, out, err);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (status != 0) std::fprintf(stderr, "qvctl read failed: %s", err.str().c_str());
  }
  std::sort(times.begin(), times.end());
  // runs is at least 1 (ParseRunCount's low), so times is never empty. With 21 runs this picks the
  // 11th fastest.
  return times[times.size() / 2];
}

std::string Fixed(double value, int decimals) {
  char text[32];
  // Fixed notation with the given decimals, e.g. 1.234 with 2 gives "1.23".
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kDevices = 8;
  const auto parsed = qv::bench::ParseRunCount(qv::bench::ArgumentsOf(argc, argv), 21, 1);
  if (const auto* refusal = std::get_if<qv::bench::Refusal>(&parsed))
    return qv::bench::EndWithUsage(*refusal, "fleet_bench", kUsage);
  const int runs = std::get<int>(parsed);
  // Each device lives until main returns, so its port stays served through both timings.
  std::vector<std::unique_ptr<qv::sim::PtyDevice>> devices;
  // "read" followed by the eight port paths, so all[1] is the first device's path for the
  // single-device read.
  std::vector<std::string> all{"read"};
  for (int k = 0; k < kDevices; ++k) {
    qv::sim::PtyOptions options;
    options.lineTime = true;
    devices.push_back(std::make_unique<qv::sim::PtyDevice>(options));
    if (!devices.back()->Start()) {
      std::fprintf(stderr, "no pseudo-terminal\n");
      // Any device that fails to start ends the program with status 1 before anything is timed.
      return 1;
    }
    all.push_back(devices.back()->PortPath());
  }
  const double one = MedianMs(runs, {"read", all[1]});
  const double eight = MedianMs(runs, all);
  std::printf("qvctl read, 1 device:  median %s ms (%d runs)\n", Fixed(one, 1).c_str(), runs);
  std::printf("qvctl read, %d devices: median %s ms (%d runs)\n", kDevices, Fixed(eight, 1).c_str(),
              runs);
  // For example, 300 ms for one device and 360 ms for eight gives 1.20, within the goal.
  std::printf("fleet ratio %d:1 = %s (goal <= 1.25)\n", kDevices, Fixed(eight / one, 2).c_str());
  return 0;
}
