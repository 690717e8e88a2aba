// Time from start-up to the Windows program's window shown, with the port
// list of a laptop with four Bluetooth ports and two USB adapters in place of
// the system's: none of the Bluetooth ports may be opened (each open would
// call its paired device, for seconds), the adapters are probed as usual.
// Also the time with the system's own list. Run by scripts/test-windows.sh
// --bench.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/windows/win_program.h"
#include "bench/bench_args.h"
#include "bench/laptop_ports.h"

namespace {

constexpr char kUsage[] =
    "usage: startup_bench\n"
    "  times start-up to the Windows program's window shown; takes no arguments\n";

double MedianOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Starts the program `runs` times; the time of each to the window shown, in
// ms; nothing when the window did not show.
std::vector<double> TimeStartUps(int runs, const qv::SystemPortLister& ports) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    qv::WinProgram program({}, "", "", "", nullptr, ports);
    if (program.window() == nullptr) return {};
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  return ms;
}

bool PrintStartUps(const char* what, const std::vector<double>& ms) {
  if (ms.empty()) {
    std::fprintf(stderr, "window not shown\n");
    return false;
  }
  const std::vector<double> warm(ms.begin() + 1, ms.end());
  std::printf("%s: first %.1f ms, median of next %zu %.1f ms\n", what, ms.front(), warm.size(),
              MedianOf(warm));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto refusal = qv::bench::ParseNoArguments(qv::bench::ArgumentsOf(argc, argv)))
    return qv::bench::EndWithUsage(*refusal, "startup_bench", kUsage);
  std::printf("ports the system lists: %zu\n", qv::SystemPorts().size());
  if (!PrintStartUps("start-up to window shown", TimeStartUps(6, {}))) return 1;
  if (!PrintStartUps("with 4 Bluetooth ports and 2 USB adapters listed",
                     TimeStartUps(6, qv::bench::LaptopPorts))) {
    return 1;
  }
  std::printf("  (goal: under 300 ms; the Bluetooth ports are listed without being opened)\n");
  return 0;
}
