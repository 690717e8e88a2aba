// The Qt plot window with a 16 MiB capture (about a million rows, one
// single-sample spike, as the simulated device sends it), on Qt's offscreen
// platform.
//
// Printed for each run:
//   open   from the plot asked for (the capture file read, as the menu entry
//          does) until the window's canvas has painted its first frame,
//          the window 1920 x 1080; the end is taken by an event filter on the
//          canvas that lets the paint event through and notes the time when
//          it returns, so the time holds the parse, the window's texts, the
//          frame's list and its painting (goal < 300 ms); "show" is the same
//          from PlotWindow::ShowPlot on, the file already read;
//   frame  the whole view at 1920 x 1080 painted with the window's painter
//          into an image of that size: the list built by the session, then
//          painted; mean and worst of 20, and the painting alone (goal < 16 ms);
//          beside the worst its CPU time, which is the frame's own work where
//          the machine is shared and the wall time holds waits for the CPU;
//   zoom   the same after each of 40 wheel steps in then 40 out about the
//          middle (goal < 16 ms).
// The goals are judged on the medians of the runs.
//
//   plot_window_bench [RUNS]   RUNS runs (default 3)

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "app/plot_source.h"
#include "bench/bench_args.h"
#include "bench/long_capture.h"
#include "plot/plot_session.h"
#include "ui/qt/plot_canvas.h"
#include "ui/qt/plot_painter.h"
#include "ui/qt/plot_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUsage[] = "usage: plot_window_bench [RUNS]\n  RUNS  runs, 1 or more (default 3)\n";
constexpr int kOscillogram = qv::bench::kLongOscillogram;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStillFrames = 20;
constexpr int kZoomSteps = 40;  // in, then as many out
constexpr double kOpenGoalMs = 300;
constexpr double kFrameGoalMs = 16;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time of the process since `start` (a std::clock()).
double CpuMsSince(std::clock_t start) {
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Notes when the watched widget's first paint event has been handled.
class FirstPaint : public QObject {
 public:
  bool painted() const { return painted_; }
  Clock::time_point at() const { return at_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (painted_ || event->type() != QEvent::Paint) return false;
    // Handled here, through the widget's own event(), so that the time is
    // taken once its paintEvent has returned.
    watched->removeEventFilter(this);
    const bool handled = watched->event(event);
    at_ = Clock::now();
    painted_ = true;
    return handled;
  }

 private:
  bool painted_ = false;
  Clock::time_point at_;
};

struct OpenTimes {
  double openMs = -1;  // from the file read on; -1 when nothing was painted
  double showMs = -1;  // from ShowPlot on
  int canvasWidth = 0;
  int canvasHeight = 0;
};

// Opens the capture file at `path` in a new plot window, as the menu entry
// does, and waits (at most 10 s) for the canvas's first frame.
OpenTimes TimeOpen(const std::string& path) {
  qv::PlotWindow window(qv::ReadPlotFile);
  window.resize(kWidth, kHeight);
  FirstPaint firstPaint;
  window.canvas()->installEventFilter(&firstPaint);
  const auto start = Clock::now();
  const qv::PlotFileRead read = qv::ReadPlotFile(path);
  if (!read.request) return {};
  const auto show = Clock::now();
  window.ShowPlot(*read.request);
  QElapsedTimer limit;
  limit.start();
  while (!firstPaint.painted() && limit.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (!firstPaint.painted()) return {};
  const auto ms = [&firstPaint](Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(firstPaint.at() - from).count();
  };
  return {ms(start), ms(show), window.canvas()->width(), window.canvas()->height()};
}

bool HasTrace(const qv::plot::DrawList& list) {
  return std::any_of(list.items.begin(), list.items.end(), [](const qv::plot::Item& item) {
    return std::holds_alternative<qv::plot::Polyline>(item);
  });
}

struct Frames {
  double meanMs = 0;
  double worstMs = 0;
  double worstCpuMs = 0;   // of the worst frame
  double paintMeanMs = 0;  // of the painting alone
  double paintWorstMs = 0;
  bool drawn = true;  // no frame came without a trace
};

// Builds and paints a frame into `image` after each step, timed.
template <typename Step>
Frames TimeFrames(qv::plot::PlotSession& session, QImage& image, int count, Step step) {
  Frames frames;
  for (int k = 0; k < count; ++k) {
    step(k);
    const std::clock_t cpuStart = std::clock();
    const auto start = Clock::now();
    const qv::plot::DrawList list = session.Frame(kWidth, kHeight);
    const auto paintStart = Clock::now();
    QPainter painter(&image);
    qv::PaintDrawList(painter, list);
    painter.end();
    const double paintMs = MsSince(paintStart);
    const double ms = MsSince(start);
    const double cpuMs = CpuMsSince(cpuStart);
    frames.drawn = frames.drawn && HasTrace(list);
    frames.meanMs += ms / count;
    if (ms > frames.worstMs) {
      frames.worstMs = ms;
      frames.worstCpuMs = cpuMs;
    }
    frames.paintMeanMs += paintMs / count;
    frames.paintWorstMs = std::max(frames.paintWorstMs, paintMs);
  }
  return frames;
}

// The window paints into a backing store its first frame has touched (that
// frame is the end of the open); a new image's first painting also pays for
// its 8 MB of fresh pages and the glyphs' first rendering, which no later frame does.
void PaintUntimed(const qv::plot::PlotSession& session, QImage& image) {
  QPainter painter(&image);
  qv::PaintDrawList(painter, session.Frame(kWidth, kHeight));
}

struct RunFigures {
  double openMs = 0;
  double showMs = 0;
  double frameWorstMs = 0;  // list and painting, the whole view
  double zoomWorstMs = 0;
  bool complete = false;  // the window painted, and every frame had a trace
};

void PrintFrames(const char* what, const Frames& frames) {
  std::printf(
      "  %-5s %6.2f ms mean, %6.2f ms worst (CPU %.2f); painting alone %.2f mean, %.2f worst%s\n",
      what, frames.meanMs, frames.worstMs, frames.worstCpuMs, frames.paintMeanMs,
      frames.paintWorstMs, frames.drawn ? "" : "   (frames WITHOUT a trace)");
}

// One run: the window opened, then frames of the whole view and zooming.
RunFigures Run(const std::string& path, const std::string& text) {
  const OpenTimes open = TimeOpen(path);
  if (open.openMs < 0) {
    std::printf("  open: the canvas never painted\n");
    return {};
  }
  std::printf("  open %.1f ms (show %.1f ms), canvas %d x %d\n", open.openMs, open.showMs,
              open.canvasWidth, open.canvasHeight);
  qv::plot::PlotSession session;
  session.Open(text, path);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  PaintUntimed(session, image);
  const Frames still = TimeFrames(session, image, kStillFrames, [](int) {});
  const Frames zoom = TimeFrames(session, image, 2 * kZoomSteps, [&session](int k) {
    session.ZoomAt(kWidth / 2.0, k < kZoomSteps ? 0.8 : 1.25);
  });
  PrintFrames("frame", still);
  PrintFrames("zoom", zoom);
  return {open.openMs, open.showMs, still.worstMs, zoom.worstMs, still.drawn && zoom.drawn};
}

const char* Verdict(double ms, double goal) {
  return ms < goal ? "met" : "NOT met";
}

// The medians over the runs, each beside its goal.
void PrintMedians(const std::vector<RunFigures>& runs) {
  const auto median = [&runs](double RunFigures::*figure) {
    std::vector<double> values;
    for (const RunFigures& run : runs) values.push_back(run.*figure);
    return MedianOf(values);
  };
  const double open = median(&RunFigures::openMs);
  const double frame = median(&RunFigures::frameWorstMs);
  const double zoom = median(&RunFigures::zoomWorstMs);
  std::printf("medians of %zu runs:\n", runs.size());
  std::printf("  open to first frame  %7.1f ms   goal < %.0f ms: %s (from ShowPlot %.1f ms)\n",
              open, kOpenGoalMs, Verdict(open, kOpenGoalMs), median(&RunFigures::showMs));
  std::printf("  worst frame, still   %7.2f ms   goal < %.0f ms: %s\n", frame, kFrameGoalMs,
              Verdict(frame, kFrameGoalMs));
  std::printf("  worst frame, zooming %7.2f ms   goal < %.0f ms: %s\n", zoom, kFrameGoalMs,
              Verdict(zoom, kFrameGoalMs));
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = qv::bench::ParseRunCount(qv::bench::ArgumentsOf(argc, argv), 3, 1);
  if (const auto* refusal = std::get_if<qv::bench::Refusal>(&parsed))
    return qv::bench::EndWithUsage(*refusal, "plot_window_bench", kUsage);
  const int runs = std::get<int>(parsed);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);

  std::size_t rows = 0;
  const qv::sim::Bytes capture = qv::bench::LongCapture(rows);
  const std::string text(capture.begin(), capture.end());
  const QTemporaryDir folder;
  const std::string path = folder.filePath(QString("qv_%1.txt").arg(kOscillogram)).toStdString();
  if (!folder.isValid() || !(std::ofstream(path, std::ios::binary) << text)) {
    std::fprintf(stderr, "plot_window_bench: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf(
      "Oscillogram %d of %zu rows (%.1f MiB, one single-sample spike) in the Qt plot window on\n"
      "the %s platform; frames at %d x %d painted into an image.\n",
      kOscillogram, rows, static_cast<double>(text.size()) / (1 << 20),
      QApplication::platformName().toUtf8().constData(), kWidth, kHeight);
  std::vector<RunFigures> figures;
  for (int run = 1; run <= runs; ++run) {
    std::printf("run %d:\n", run);
    figures.push_back(Run(path, text));
  }
  PrintMedians(figures);
  const bool complete = std::all_of(figures.begin(), figures.end(),
                                    [](const RunFigures& run) { return run.complete; });
  return complete ? 0 : 1;
}
