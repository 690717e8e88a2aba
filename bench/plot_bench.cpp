// The plot of a long capture: a 16 MiB oscillogram (about a million rows,
// one single-sample spike) captured from the simulated device over a
// pseudo-terminal, then plotted from its file as the plot window opens it.
//
// Printed for each run:
//   capture   the capture through the device, file and sections written;
//   parse     PlotSession::Open of the file's text, in MiB/s (goal >= 100);
//   peak      the growth of the resident memory while the file is read,
//             parsed and drawn once, against the file's size (goal <= 3x):
//             the peak (VmHWM) is reset through /proc/self/clear_refs just
//             before, so it is the plot's own, its text included; blocks of
//             1 MiB and more come from the system and go back when freed, and
//             the free heap is trimmed first, so that no memory of an earlier
//             run is reused unseen;
//   open      from the request to the first frame at 1920 x 1080 (the file
//             read, parsed and drawn; goal < 300 ms);
//   frame     a frame at 1920 x 1080 of the whole capture, mean and worst of
//             20 (goal < 16 ms);
//   zoom      a frame after each of 40 wheel steps in then 40 out about the
//             middle, mean and worst (goal < 16 ms).
// The goals are judged on the medians of the runs.
//
//   plot_bench [RUNS]   RUNS runs (default 3)

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/plot_source.h"
#include "bench/bench_args.h"
#include "bench/peak_rss.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/sleeper.h"
#include "osc/capture.h"
#include "plot/plot_session.h"
#include "sim/engine.h"
#include "sim/pty_device.h"
#include "ui/display.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUsage[] = "usage: plot_bench [RUNS]\n  RUNS  runs, 1 or more (default 3)\n";
constexpr int kOscillogram = 2;  // its file keeps the whole capture (1's is its first section)
constexpr std::size_t kCaptureSize = std::size_t{16} << 20;
constexpr double kWidth = 1920;
constexpr double kHeight = 1080;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using qv::bench::PeakRssKiB;

// Sets the peak to what is resident now, after the memory freed before was
// given back to the system (else the plot would reuse it unseen); false
// where the system cannot.
bool ResetPeakRss() {
  malloc_trim(0);
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// A display that keeps nothing: nobody looks at the window here.
class NoDisplay : public qv::Display {
 public:
  void SetText(int, const std::string&) override {}
  void ShowMessage(const std::string&, const std::string& text, qv::MessageIcon) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  std::string AskOpenFileName(const std::string&, const std::string&) override { return ""; }
  std::string AskSaveFileName(const std::string&, const std::string&) override { return ""; }
  void SetClipboard(const std::string&) override {}
  void SetClipboardInParts(std::size_t, const std::function<std::string_view()>&) override {}
  bool OpenUrl(const std::string&) override { return false; }
  void AddPortEntry(const std::string&) override {}
  void SelectPortEntry(int) override {}
  std::string SelectedPortEntry() override { return ""; }
};

// The long oscillogram of about kCaptureSize bytes, and its rows; the rows
// grow longer with their numbers, so the count is found in a few steps.
qv::sim::Bytes LongCapture(std::size_t& rows) {
  rows = 1000000;
  qv::sim::Bytes text;
  for (int step = 0; step < 3; ++step) {
    text = qv::sim::LongOscillogram(kOscillogram, rows);
    rows = static_cast<std::size_t>(static_cast<double>(rows) * kCaptureSize / text.size());
  }
  return qv::sim::LongOscillogram(kOscillogram, rows);
}

// Captures oscillogram kOscillogram from `device` into `folder`; its seconds,
// or -1 when the capture did not complete.
double Capture(qv::sim::PtyDevice& device, const std::string& folder) {
  qv::LinkState link;
  link.DevicePort = qv::OpenPort(device.PortPath(), qv::kDeviceQueueSize, qv::kDeviceQueueSize);
  if (!link.DevicePort) return -1;
  link.Connected = 1;
  NoDisplay display;
  qv::RealSleeper sleeper;
  const auto start = Clock::now();
  const qv::CaptureResult result = qv::CaptureOscillogram(kOscillogram, link, display, sleeper, folder);
  const double ms = MsSince(start);
  qv::ClosePort(link.DevicePort);
  return result.end == qv::CaptureEnd::Complete ? ms / 1000 : -1;
}

struct Frames {
  double meanMs = 0;
  double worstMs = 0;
  bool drawn = true;  // no frame came empty
};

// Draws a frame after each step, timed.
template <typename Step>
Frames TimeFrames(qv::plot::PlotSession& session, int count, Step step) {
  Frames frames;
  for (int k = 0; k < count; ++k) {
    step(k);
    const auto start = Clock::now();
    const qv::plot::DrawList list = session.Frame(kWidth, kHeight);
    const double ms = MsSince(start);
    frames.meanMs += ms / count;
    frames.worstMs = std::max(frames.worstMs, ms);
    frames.drawn = frames.drawn && !list.items.empty();
  }
  return frames;
}

// The figures of one plot run, those the goals judge.
struct PlotFigures {
  double mibPerS = 0;
  double peakTimes = 0;
  double openMs = 0;
  double worstFrameMs = 0;  // of the still and the zooming frames
  bool drawn = false;
};

// The median of each figure over the runs; drawn when every run drew.
PlotFigures Medians(std::vector<PlotFigures> runs) {
  const auto median = [&runs](double PlotFigures::*figure) {
    std::vector<double> values;
    for (const PlotFigures& run : runs) values.push_back(run.*figure);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  PlotFigures result{median(&PlotFigures::mibPerS), median(&PlotFigures::peakTimes),
                     median(&PlotFigures::openMs), median(&PlotFigures::worstFrameMs), true};
  for (const PlotFigures& run : runs) result.drawn = result.drawn && run.drawn;
  return result;
}

// One plot of the capture file at `path`, its figures printed.
PlotFigures PlotRun(const std::string& path) {
  const bool peakKnown = ResetPeakRss();
  const long peakBefore = PeakRssKiB();
  const auto start = Clock::now();
  qv::PlotFileRead read = qv::ReadPlotFile(path);
  if (!read.request) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return {};
  }
  const double size = static_cast<double>(read.request->text.size());
  qv::plot::PlotSession session;
  const auto parseStart = Clock::now();
  session.Open(std::move(read.request->text), path);
  const double parseMs = MsSince(parseStart);
  session.Frame(kWidth, kHeight);
  const double openMs = MsSince(start);
  const long peakKiB = PeakRssKiB() - peakBefore;

  const Frames still = TimeFrames(session, 20, [](int) {});
  const Frames zoom = TimeFrames(session, 80, [&](int k) {
    session.ZoomAt(kWidth / 2, k < 40 ? 0.8 : 1.25);
  });
  const double mibPerS = size / (1 << 20) / (parseMs / 1000);
  const double peakTimes = peakKiB * 1024.0 / size;
  std::printf("  parse %.0f MiB/s (%.1f ms)   peak %s%.2fx the file (%ld KiB)   open %.1f ms\n",
              mibPerS, parseMs, peakKnown ? "" : "(unknown) ", peakTimes, peakKiB, openMs);
  std::printf("  frame %.2f ms mean, %.2f ms worst   zoom %.2f ms mean, %.2f ms worst%s\n",
              still.meanMs, still.worstMs, zoom.meanMs, zoom.worstMs,
              still.drawn && zoom.drawn ? "" : "   (EMPTY frames)");
  return {mibPerS, peakTimes, openMs, std::max(still.worstMs, zoom.worstMs),
          still.drawn && zoom.drawn};
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = qv::bench::ParseRunCount(qv::bench::ArgumentsOf(argc, argv), 3, 1);
  if (const auto* refusal = std::get_if<qv::bench::Refusal>(&parsed))
    return qv::bench::EndWithUsage(*refusal, "plot_bench", kUsage);
  const int runs = std::get<int>(parsed);
  // Large blocks always come from the system and go back to it when freed, so
  // that the resident size shows each run's own memory: by default the
  // allocator would keep a freed 16 MiB text and hand it to the next run.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);

  const auto folder = std::filesystem::temp_directory_path() /
                      ("qv-plot-bench-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(folder);
  const std::string prefix = folder.string() + "/";
  const std::string path = prefix + "qv_" + std::to_string(kOscillogram) + ".txt";
  std::vector<PlotFigures> figures;
  bool captured = true;
  {
    qv::sim::PtyDevice device;
    if (!device.Start()) {
      std::fprintf(stderr, "plot_bench: no pseudo-terminal for the simulated device\n");
      return 1;
    }
    std::size_t rows = 0;
    device.engine().SetOscillogram(kOscillogram, LongCapture(rows));
    std::printf(
        "Oscillogram %d of %zu rows (one single-sample spike) from the simulated device at full\n"
        "speed over a pseudo-terminal, then its file plotted at %.0f x %.0f as the plot window\n"
        "opens it. Peak: growth of the peak resident size (VmHWM, reset just before) while the\n"
        "file is read, parsed and drawn once, its text included.\n",
        kOscillogram, rows, kWidth, kHeight);
    for (int run = 1; run <= runs; ++run) {
      const double captureS = Capture(device, prefix);
      const auto size = std::filesystem::file_size(path);
      std::printf("run %d: capture %.2f s of %.1f MiB through the simulated device\n", run,
                  captureS, static_cast<double>(size) / (1 << 20));
      captured = captured && captureS >= 0;
      figures.push_back(PlotRun(path));
    }
    device.Stop();
  }
  std::filesystem::remove_all(folder);
  const PlotFigures median = Medians(figures);
  const bool met = captured && median.drawn && median.mibPerS >= 100 && median.peakTimes <= 3 &&
                   median.openMs < 300 && median.worstFrameMs < 16;
  std::printf("medians: parse %.0f MiB/s, peak %.2fx, open %.1f ms, worst frame %.2f ms\n",
              median.mibPerS, median.peakTimes, median.openMs, median.worstFrameMs);
  std::printf("goals (parse >= 100 MiB/s, peak <= 3 x the file, open < 300 ms, frames < 16 ms): %s\n",
              met ? "met" : "NOT met");
  return 0;
}
