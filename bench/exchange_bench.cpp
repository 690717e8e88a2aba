// Times ReadExchange and WriteExchange against the simulated device (on a
// pseudo-terminal, or under Wine on a COM port) and prints each median next
// to its nominal floor: the fixed pauses plus the empty polls that end the
// exchange, counted at exactly the time they ask for, plus the line time at
// 19200 baud when the simulated line is paced (a line through a USB-serial
// adapter has the unpaced floor: its rows show what the adapter adds). Each
// exchange runs twice: with
// the program's own sleeper, and with one that rounds every wait up to the
// 15.625 ms tick of a stock Windows clock, which shows what the own sleeper
// avoids there.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_args.h"
#include "bench/bench_device.h"
#include "link/exchanges.h"
#include "link/sleeper.h"
#include "link/wire.h"
#include "osc/capture.h"
#include "ui/recording_display.h"

namespace {

constexpr char kUsage[] =
    "usage: exchange_bench [RUNS]\n"
    "  RUNS  exchanges timed per figure with the program's own sleeper, 3 or more\n"
    "        (default 31); a quarter of them, at least 3, with the coarse one\n";

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// A stock Windows clock's tick: 64 a second.
constexpr double kTickMs = 1000.0 / 64;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// `before` runs untimed ahead of each run.
double MedianMs(int runs, const std::function<void()>& action,
                const std::function<void()>& before = {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    if (before) before();
    auto start = Clock::now();
    action();
    times.push_back(Ms(Clock::now() - start).count());
  }
  return Median(times);
}

// Waits as Sleep does on a stock Windows clock: every wait rounded up to
// whole ticks. `fine` waits the whole milliseconds; the rest is spun off.
class TickSleeper : public qv::Sleeper {
 public:
  explicit TickSleeper(qv::Sleeper& fine) : fine_(fine) {}

  void SleepMs(int milliseconds) override {
    if (milliseconds <= 0) return;
    const double ticks = std::ceil(milliseconds / kTickMs);
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(Ms(ticks * kTickMs));
    const auto wholeMs = static_cast<int>(std::floor(Ms(end - Clock::now()).count())) - 1;
    if (wholeMs > 0) fine_.SleepMs(wholeMs);
    while (Clock::now() < end) std::this_thread::yield();
  }
  void BeginFineWaits() override { fine_.BeginFineWaits(); }
  void EndFineWaits() override { fine_.EndFineWaits(); }

 private:
  qv::Sleeper& fine_;
};

// The display of a headless run: texts are kept, nothing is drawn.
class NullDisplay : public qv::RecordingDisplay {
 public:
  void SetText(int, const std::string&) override {}
};

struct WaitLengths {
  double oneMs;
  double tenMs;
};

WaitLengths MeasureWaits(qv::Sleeper& sleeper, int runs) {
  qv::FineWaits fine(sleeper);
  return {MedianMs(runs * 5, [&] { sleeper.SleepMs(1); }),
          MedianMs(runs, [&] { sleeper.SleepMs(10); })};
}

struct Sleepers {
  qv::RealSleeper own;
  TickSleeper coarse{own};
  int ownRuns;
  int coarseRuns;
};

void PrintWaits(Sleepers& sleepers) {
  const WaitLengths own = MeasureWaits(sleepers.own, sleepers.ownRuns);
  const WaitLengths coarse = MeasureWaits(sleepers.coarse, sleepers.coarseRuns);
  std::printf("Waits (medians): own sleeper (%s) 1 ms = %.3f ms, 10 ms = %.3f ms;\n",
              sleepers.own.Method(), own.oneMs, own.tenMs);
  std::printf("                 %.3f ms-tick sleeper 1 ms = %.3f ms, 10 ms = %.3f ms\n", kTickMs,
              coarse.oneMs, coarse.tenMs);
  std::printf("%-24s %12s %22s %22s\n", "", "floor", "own sleeper (ratio)",
              "15.6 ms tick (ratio)");
}

void PrintRow(const char* name, double floor, double own, double coarse) {
  std::printf("  %-22s %9.2f ms %12.2f ms (%5.3f) %12.2f ms (%6.2f)\n", name, floor, own,
              own / floor, coarse, coarse / floor);
}

const char* LineName(qv::bench::Line line) {
  switch (line) {
    case qv::bench::Line::kPaced:
      return "paced 19200-baud";
    case qv::bench::Line::kUsbAdapter:
      return "USB adapter (16 ms timer)";
    case qv::bench::Line::kUnpaced:
      break;
  }
  return "unpaced";
}

void Run(qv::bench::Line line, Sleepers& sleepers) {
  const bool paced = line == qv::bench::Line::kPaced;
  std::unique_ptr<qv::bench::BenchDevice> device = qv::bench::StartBenchDevice(line);
  if (!device) return;
  qv::LinkState link;
  link.DevicePort = device->Open();
  if (!link.DevicePort) {
    std::fprintf(stderr, "cannot open %s\n", device->Where().c_str());
    return;
  }
  link.Connected = 1;
  NullDisplay display;
  qv::BlockTexts blocks;
  const auto read = [&](qv::Sleeper& s) { qv::ReadExchange(link, blocks, display, s); };
  const auto write = [&](qv::Sleeper& s) { qv::WriteExchange(link, blocks, display, s); };

  // A byte is 10 bits on the line (start, 8 data, stop). The pseudo-terminal
  // delivers the program's own bytes at once; only the device's answer is paced.
  const double byteMs = paced ? 10.0 / 19200.0 * 1000.0 : 0.0;
  // "R": two pauses of 10 ms (the answer streams in meanwhile), then 52 empty
  // polls of 1 ms end the measurement record.
  const double readFloor = std::max(2 * 10.0, qv::kReadAnswerBytes * byteMs) + 52 * 1.0;
  // "T": one pause of 10 ms, then the same 52 empty polls.
  const double writeFloor = std::max(10.0, qv::kRecordBytes * byteMs) + 52 * 1.0;

  std::printf("%s line (%s):\n", LineName(line), device->Where().c_str());
  // Back-to-back exchanges would each start at the same point of an adapter's
  // 16 ms timer; untimed gaps of 0 to 15 ms spread them over all of it.
  int gaps = 0;
  const auto gap = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(gaps++ * 5 % 16)); };
  const std::function<void()> before =
      line == qv::bench::Line::kUsbAdapter ? std::function<void()>(gap) : nullptr;
  const auto both = [&](const char* name, double floor, auto exchange) {
    const double own = MedianMs(sleepers.ownRuns, [&] { exchange(sleepers.own); }, before);
    const double coarse =
        MedianMs(sleepers.coarseRuns, [&] { exchange(sleepers.coarse); }, before);
    PrintRow(name, floor, own, coarse);
  };
  both("ReadExchange", readFloor, read);
  both("WriteExchange", writeFloor, write);
}

// Oscillogram 6 from the port QV_BENCH_OSC_PORT names (scripts/test-windows.sh
// --bench serves one there) through the port layer and the capture, without a
// window: the rate the link itself reaches.
void CaptureRow() {
  const char* name = std::getenv("QV_BENCH_OSC_PORT");
  if (name == nullptr || *name == '\0') return;
  qv::LinkState link;
  link.DevicePort = qv::OpenPort(name, qv::kDeviceQueueSize, qv::kDeviceQueueSize);
  if (!link.DevicePort) {
    std::fprintf(stderr, "cannot open %s\n", name);
    return;
  }
  link.Connected = 1;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "qv-exchange-bench-capture";
  std::filesystem::create_directories(folder);
  NullDisplay display;
  qv::RealSleeper sleeper;
  const auto start = Clock::now();
  const qv::CaptureResult result =
      qv::CaptureOscillogram(6, link, display, sleeper, (folder / "").string());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("capture through the port (%s, no window): %llu bytes in %.3f s, %.2f MiB/s\n", name,
              static_cast<unsigned long long>(result.bytes), seconds,
              static_cast<double>(result.bytes) / (1024.0 * 1024.0) / seconds);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = qv::bench::ParseRunCount(qv::bench::ArgumentsOf(argc, argv), 31, 3);
  if (const auto* refusal = std::get_if<qv::bench::Refusal>(&parsed))
    return qv::bench::EndWithUsage(*refusal, "exchange_bench", kUsage);
  const int runs = std::get<int>(parsed);
  Sleepers sleepers;
  sleepers.ownRuns = runs;
  sleepers.coarseRuns = std::max(3, runs / 4);
  PrintWaits(sleepers);
  Run(qv::bench::Line::kUnpaced, sleepers);
  Run(qv::bench::Line::kPaced, sleepers);
  Run(qv::bench::Line::kUsbAdapter, sleepers);
  CaptureRow();
  std::fflush(stdout);
  return 0;
}
