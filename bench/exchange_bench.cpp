// Times ReadExchange and WriteExchange against the simulated device (on a
// pseudo-terminal, or under Wine on a COM port) and prints each median next
// to its floor: the fixed pauses
// plus the empty polls that end the exchange, measured with the same sleep,
// plus the line time at 19200 baud when the simulated line is paced.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_args.h"
#include "bench/bench_device.h"
#include "link/exchanges.h"
#include "link/sleeper.h"
#include "link/wire.h"
#include "ui/recording_display.h"

namespace {

constexpr char kUsage[] =
    "usage: exchange_bench [RUNS]\n"
    "  RUNS  exchanges timed per figure, 3 or more (default 31)\n";

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double MedianMs(int runs, const std::function<void()>& action) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    action();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

// The display of a headless run: texts are kept, nothing is drawn.
class NullDisplay : public qv::RecordingDisplay {
 public:
  void SetText(int, const std::string&) override {}
};

void Run(bool paced, int runs) {
  std::unique_ptr<qv::bench::BenchDevice> device = qv::bench::StartBenchDevice(paced);
  if (!device) return;
  qv::LinkState link;
  link.DevicePort = device->Open();
  if (!link.DevicePort) {
    std::fprintf(stderr, "cannot open %s\n", device->Where().c_str());
    return;
  }
  link.Connected = 1;
  qv::RealSleeper sleeper;
  NullDisplay display;
  qv::BlockTexts blocks;

  double sleep1 = MedianMs(runs * 5, [&] { sleeper.SleepMs(1); });
  double sleep10 = MedianMs(runs, [&] { sleeper.SleepMs(10); });
  // A byte is 10 bits on the line (start, 8 data, stop). The pseudo-terminal
  // delivers the program's own bytes at once; only the device's answer is paced.
  const double byteMs = paced ? 10.0 / 19200.0 * 1000.0 : 0.0;

  double read = MedianMs(runs, [&] { qv::ReadExchange(link, blocks, display, sleeper); });
  double write = MedianMs(runs, [&] { qv::WriteExchange(link, blocks, display, sleeper); });

  // "R": two pauses of 10 ms (the answer streams in meanwhile), then 52 empty
  // polls end the measurement record.
  double readFloor = std::max(2 * sleep10, qv::kReadAnswerBytes * byteMs) + 52 * sleep1;
  // "T": one pause of 10 ms, then the same 52 empty polls.
  double writeFloor = std::max(sleep10, qv::kRecordBytes * byteMs) + 52 * sleep1;

  std::printf("%s line (sleep 1 ms = %.3f ms, 10 ms = %.3f ms, median of %d):\n",
              paced ? "paced 19200-baud" : "unpaced", sleep1, sleep10, runs);
  std::printf("  ReadExchange   median %7.2f ms   floor %7.2f ms   ratio %.3f\n", read, readFloor,
              read / readFloor);
  std::printf("  WriteExchange  median %7.2f ms   floor %7.2f ms   ratio %.3f\n", write, writeFloor,
              write / writeFloor);
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = qv::bench::ParseRunCount(qv::bench::ArgumentsOf(argc, argv), 31, 3);
  if (const auto* refusal = std::get_if<qv::bench::Refusal>(&parsed))
    return qv::bench::EndWithUsage(*refusal, "exchange_bench", kUsage);
  const int runs = std::get<int>(parsed);
  Run(false, runs);
  Run(true, runs);
  return 0;
}
