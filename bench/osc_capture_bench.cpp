// Throughput and peak memory of an oscillogram capture that the simulated
// device sends at full speed over a pseudo-terminal.
//
// Each capture runs in a fresh child process (this program started again with
// --child), so its peak resident memory is its own: the child reads its peak
// (VmHWM of /proc/self/status) just before the capture and after it, and the
// difference is what the capture added. The device runs in the parent. The
// display keeps the clipboard text as the window does, in UTF-16.
//
// Then the stop: the device streams far more than will be read, the user asks
// to stop after 300 ms, and the child reports how long after that the capture
// saw the wish and returned, and its peak growth against what had arrived.
//
//   osc_capture_bench                  1 MiB and 16 MiB, three runs each, then the stop
//   osc_capture_bench [-rRUNS] [MIB...]  other sizes or counts of runs

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_args.h"
#include "bench/peak_rss.h"
#include "link/link_state.h"
#include "link/sleeper.h"
#include "osc/capture.h"
#include "sim/pty_device.h"
#include "ui/controls.h"
#include "ui/display.h"

namespace {

constexpr char kUsage[] =
    "usage: osc_capture_bench [-rRUNS] [MIB...]\n"
    "  -rRUNS  captures timed per size, 1 or more (default 3)\n"
    "  MIB     size of an oscillogram in MiB, 1 to 1024 (default: 1 and 16)\n";

constexpr int kOscillogram = 6;  // six sections; the sixth "End" line ends the capture

// One UTF-16 unit per byte, as the window converts (the exact letters do not
// matter here, only the size).
void Convert(std::string_view bytes, char16_t* out) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *out++ = static_cast<char16_t>(byte < 0x80 ? byte : 0x0400 + byte - 0xB0);
  }
}

// Keeps what a window would keep: the current text of each control and the
// clipboard text in UTF-16, converted from the 8-bit text as the window does.
// With a stop time set, the user asks to stop from then on.
class LeanDisplay : public qv::Display {
 public:
  void SetText(int control, const std::string& text) override {
    if (control >= 0 && control < qv::ctl::kControlCount) texts[control].assign(text);
    ++textCalls;
  }
  void ShowMessage(const std::string&, const std::string& text, qv::MessageIcon) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  std::string AskOpenFileName(const std::string&, const std::string&) override { return ""; }
  std::string AskSaveFileName(const std::string&, const std::string&) override { return ""; }
  void SetClipboard(const std::string& text) override {
    clipboard.assign(text.size(), u'\0');
    Convert(text, clipboard.data());
  }
  // As the window does: each part converted as it comes, into a text of the
  // final size.
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override {
    std::u16string text(size, u'\0');
    std::size_t filled = 0;
    while (filled < size) {
      const std::string_view part = nextPart().substr(0, size - filled);
      if (part.empty()) return;
      Convert(part, text.data() + filled);
      filled += part.size();
    }
    clipboard = std::move(text);
  }
  bool StopRequested() override {
    if (!stopAt) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < *stopAt) return false;
    if (!stopSeen) stopSeen = now;
    return true;
  }
  bool OpenUrl(const std::string&) override { return false; }
  void AddPortEntry(const std::string&) override {}
  void SelectPortEntry(int) override {}
  std::string SelectedPortEntry() override { return ""; }

  std::array<std::string, qv::ctl::kControlCount> texts;
  std::u16string clipboard;
  long long textCalls = 0;
  std::optional<std::chrono::steady_clock::time_point> stopAt;
  std::optional<std::chrono::steady_clock::time_point> stopSeen;
};

// Real pauses, counted: each one is an empty poll of the capture.
class CountedSleeper : public qv::Sleeper {
 public:
  void SleepMs(int milliseconds) override {
    ++sleeps;
    real.SleepMs(milliseconds);
  }
  qv::RealSleeper real;
  long long sleeps = 0;
};

using qv::bench::PeakRssKiB;

// About `size` bytes of oscillogram: six sections of short sample lines.
std::vector<std::uint8_t> MakeOscillogram(std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size + 64);
  auto append = [&](const char* text, int length) { out.insert(out.end(), text, text + length); };
  char line[64];
  append(line, std::snprintf(line, sizeof line, "qv oscillogram %d\n", kOscillogram));
  long sample = 0;
  for (int section = 1; section <= kOscillogram; ++section) {
    append(line, std::snprintf(line, sizeof line, "Correct %d of %d\r\n", section, kOscillogram));
    const std::size_t sectionEnd = size * static_cast<std::size_t>(section) / kOscillogram - 16;
    while (out.size() < sectionEnd) {
      ++sample;
      append(line, std::snprintf(line, sizeof line, "%7ld;%5ld;%5ld;%4ld\n", sample,
                                 870 + sample % 71, 990 + sample % 113, sample % 997));
    }
    append(line, std::snprintf(line, sizeof line, "End_Oscillog\n"));
  }
  return out;
}

struct Run {
  double seconds = 0;
  long peakGrowthKiB = 0;
  long long received = 0;
  long long lineBytes = 0;  // of the complete lines, which alone go into the file
  long long displayTexts = 0;
  long long pauses = 0;
  double stopSeenMs = -1;  // after the user's wish: the capture saw it
  double stopDoneMs = -1;  // and returned, files and clipboard done
};

// The child: one capture from `port` into `folder`, its figures on stdout.
// With `stopAfterMs` >= 0 the user asks to stop that long after the start.
int RunChild(const std::string& port, const std::string& folder, int stopAfterMs) {
  qv::LinkState link;
  link.DevicePort = qv::OpenPort(port, qv::kDeviceQueueSize, qv::kDeviceQueueSize);
  if (!link.DevicePort) {
    std::fprintf(stderr, "cannot open %s\n", port.c_str());
    return 1;
  }
  link.Connected = 1;
  auto display = std::make_unique<LeanDisplay>();
  CountedSleeper sleeper;

  const long peakBefore = PeakRssKiB();
  const auto start = std::chrono::steady_clock::now();
  if (stopAfterMs >= 0) display->stopAt = start + std::chrono::milliseconds(stopAfterMs);
  const qv::CaptureResult result =
      qv::CaptureOscillogram(kOscillogram, link, *display, sleeper, folder);
  const auto stop = std::chrono::steady_clock::now();
  const long peakAfter = PeakRssKiB();

  auto msAfterWish = [&](std::chrono::steady_clock::time_point t) {
    return display->stopAt ? std::chrono::duration<double, std::milli>(t - *display->stopAt).count()
                           : -1.0;
  };
  std::printf("%.6f %ld %d %llu %lld %lld %.3f %.3f\n",
              std::chrono::duration<double>(stop - start).count(), peakAfter - peakBefore,
              link.ReceivedCount, static_cast<unsigned long long>(result.bytes),
              display->textCalls, sleeper.sleeps,
              display->stopSeen ? msAfterWish(*display->stopSeen) : -1.0, msAfterWish(stop));
  return 0;
}

// This program started again as the capture child, reading from `port`
// into `folder`; false when it did not end with status 0. Its standard output
// goes to `reply`.
bool RunChildProcess(const std::string& port, const std::string& folder, int stopAfterMs,
                     std::string& reply) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    const std::string stopAfter = std::to_string(stopAfterMs);
    execl("/proc/self/exe", "osc_capture_bench", "--child", port.c_str(), folder.c_str(),
          stopAfter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) reply.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the capture got everything and its file holds it: all of `sent`, or
// the complete lines that arrived before a stop and "t" (a line cut by the
// stop goes into no file).
bool CaptureWhole(const Run& run, std::size_t sent, bool stopped, const std::string& folder) {
  std::error_code error;
  const auto fileSize =
      std::filesystem::file_size(folder + "qv_" + std::to_string(kOscillogram) + ".txt", error);
  const std::size_t expected = stopped ? static_cast<std::size_t>(run.lineBytes) + 1 : sent;
  if ((!stopped && static_cast<std::size_t>(run.received) != sent) || error ||
      fileSize != expected) {
    std::fprintf(stderr, "incomplete capture: %lld of %zu bytes received, file of %ju bytes\n",
                 run.received, sent, static_cast<std::uintmax_t>(error ? 0 : fileSize));
    return false;
  }
  return true;
}

// One capture of `data` in a child process; false when it failed or came
// back incomplete.
bool CaptureInChild(const std::shared_ptr<const std::vector<std::uint8_t>>& data, Run& run,
                    int stopAfterMs = -1) {
  qv::sim::PtyDevice device;
  if (!device.Start()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return false;
  }
  device.engine().SetOscillogram(kOscillogram, data);
  if (stopAfterMs >= 0) {
    qv::sim::Faults endless;
    endless.endless = true;
    device.engine().SetFaults(endless);
  }

  std::string folder = (std::filesystem::temp_directory_path() / "qv-osc-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return false;
  folder += "/";
  std::string reply;
  const bool ok = RunChildProcess(device.PortPath(), folder, stopAfterMs, reply) &&
                  std::sscanf(reply.c_str(), "%lf %ld %lld %lld %lld %lld %lf %lf", &run.seconds,
                              &run.peakGrowthKiB, &run.received, &run.lineBytes,
                              &run.displayTexts, &run.pauses, &run.stopSeenMs,
                              &run.stopDoneMs) == 8;
  if (!ok) std::fprintf(stderr, "capture process failed: %s\n", reply.c_str());
  const bool whole = ok && CaptureWhole(run, data->size(), stopAfterMs >= 0, folder);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return whole;
}

struct Figures {
  std::size_t bytes = 0;
  Run median;  // the run of median time
  bool ok = true;
};

Figures Measure(std::size_t size, int runs) {
  Figures figures;
  auto data = std::make_shared<const std::vector<std::uint8_t>>(MakeOscillogram(size));
  figures.bytes = data->size();
  std::vector<Run> done;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!CaptureInChild(data, run)) {
      figures.ok = false;
      continue;
    }
    std::printf(
        "  %9zu bytes  %7.3f s  %7.2f MiB/s  %6.1f ns/byte  peak +%6.1f MiB (%.2f x)"
        "  %lld display texts  %lld pauses of 10 ms\n",
        figures.bytes, run.seconds, figures.bytes / run.seconds / (1 << 20),
        run.seconds * 1e9 / figures.bytes, run.peakGrowthKiB / 1024.0,
        run.peakGrowthKiB * 1024.0 / figures.bytes, run.displayTexts, run.pauses);
    std::fflush(stdout);
    done.push_back(run);
  }
  if (done.empty()) {
    figures.ok = false;
    return figures;
  }
  std::sort(done.begin(), done.end(),
            [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  figures.median = done[done.size() / 2];
  return figures;
}

// The user stops a capture of a device that sends without end at full speed;
// true when each stop was seen within 100 ms.
bool MeasureStop(int runs) {
  constexpr int kStopAfterMs = 300;
  static constexpr char kLine[] = "   4711;  912; 1003; 512\n";
  auto data = std::make_shared<const std::vector<std::uint8_t>>(kLine, kLine + sizeof kLine - 1);
  std::printf(
      "stop: a device that sends lines without end at full speed, the user stops after %d ms;\n"
      "times after the wish\n",
      kStopAfterMs);
  bool met = runs > 0;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!CaptureInChild(data, run, kStopAfterMs)) return false;
    std::printf(
        "  seen after %6.2f ms, returned after %7.2f ms, %9lld bytes arrived,"
        "  peak +%6.1f MiB (%.2f x arrived)\n",
        run.stopSeenMs, run.stopDoneMs, run.received, run.peakGrowthKiB / 1024.0,
        run.peakGrowthKiB * 1024.0 / static_cast<double>(run.received));
    std::fflush(stdout);
    met = met && run.stopSeenMs >= 0 && run.stopSeenMs < 100;
  }
  return met;
}

// The medians of each size; true when they meet the goals.
bool ReportMedians(const std::vector<Figures>& all) {
  std::printf("medians:\n");
  bool met = true;
  for (const Figures& f : all) {
    if (!f.ok) met = false;
    if (f.median.seconds <= 0) continue;
    const double mibPerSecond = f.bytes / f.median.seconds / (1 << 20);
    const double peakRatio = f.median.peakGrowthKiB * 1024.0 / f.bytes;
    std::printf("  %9zu bytes  %7.2f MiB/s  %6.1f ns/byte  peak %.2f x size\n", f.bytes,
                mibPerSecond, f.median.seconds * 1e9 / f.bytes, peakRatio);
    met = met && mibPerSecond >= 5.0 && peakRatio < 3.0;
  }
  if (all.size() >= 2 && all.front().median.seconds > 0 && all.back().median.seconds > 0) {
    const double ratio = (all.back().median.seconds / all.back().bytes) /
                         (all.front().median.seconds / all.front().bytes);
    std::printf("cost per byte, largest / smallest size: %.2f\n", ratio);
    met = met && ratio <= 1.2;
  }
  return met;
}

// The figures of every size and of the stop.
void MeasureAll(const qv::bench::CaptureBenchOptions& options) {
  std::vector<std::size_t> sizes;
  for (const int mebibytes : options.mebibytes)
    sizes.push_back(static_cast<std::size_t>(mebibytes) << 20);
  if (sizes.empty()) sizes = {std::size_t{1} << 20, std::size_t{16} << 20};
  std::printf(
      "Oscillogram %d from the simulated device at full speed over a pseudo-terminal,\n"
      "lines of 25 bytes, %d run(s) per size. Timed: the whole capture (request, lines,\n"
      "file, displays, clipboard, sections). Peak: growth of the peak resident size\n"
      "(VmHWM) of a fresh process that does nothing but the capture, including the copy\n"
      "of the clipboard text that the display keeps.\n",
      kOscillogram, options.runs);
  std::vector<Figures> all;
  for (std::size_t size : sizes) all.push_back(Measure(size, options.runs));
  const bool met = ReportMedians(all);
  const bool stopMet = MeasureStop(options.runs);
  std::printf("goals (>= 5 MiB/s, peak < 3 x size, cost ratio <= 1.2): %s\n",
              met ? "met" : "NOT met");
  std::printf("goal (a stop seen within 100 ms): %s\n", stopMet ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  // The capture child, as CaptureInChild starts it.
  if (argc == 5 && std::string_view(argv[1]) == "--child") {
    const std::optional<long> stopAfterMs = qv::bench::WholeNumber(argv[4], -1, 3600000);
    return stopAfterMs ? RunChild(argv[2], argv[3], static_cast<int>(*stopAfterMs)) : 2;
  }
  const auto parsed = qv::bench::ParseCaptureBench(qv::bench::ArgumentsOf(argc, argv));
  if (const auto* refusal = std::get_if<qv::bench::Refusal>(&parsed))
    return qv::bench::EndWithUsage(*refusal, "osc_capture_bench", kUsage);
  MeasureAll(std::get<qv::bench::CaptureBenchOptions>(parsed));
  return 0;
}
