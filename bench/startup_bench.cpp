// Time from start-up to the window being shown, with every port of the
// system surveyed, on Qt's offscreen platform; then the same with a list of
// four Bluetooth ports and two USB adapters in place of the system's (none of
// the Bluetooth ports may be opened: each open would call its paired device,
// for seconds). Runs start-up several times in one process and prints the
// first (cold) and the median of the rest.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/program.h"
#include "app/port_candidates.h"
#include "bench/bench_args.h"
#include "bench/laptop_ports.h"
#include "ui/qt/main_window.h"

namespace {

constexpr char kUsage[] =
    "usage: startup_bench\n"
    "  times start-up to the window shown on Qt's offscreen platform; takes no arguments\n";

double MedianOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Starts the program `runs` times; the time of each to the window shown, in
// ms; nothing when the window did not show.
std::optional<std::vector<double>> TimeStartUps(int runs, const qv::SystemPortLister& ports = {}) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    qv::Program program({}, "", "", nullptr, "", ports);
    QApplication::processEvents();  // the window is exposed and painted
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (run == 0 && !program.window().isVisible()) return std::nullopt;
  }
  return ms;
}

void PrintStartUps(const char* what, const std::vector<double>& ms) {
  const std::vector<double> warm(ms.begin() + 1, ms.end());
  std::printf("%s: first %.1f ms, median of next %zu %.1f ms\n", what, ms.front(), warm.size(),
              MedianOf(warm));
}

// Few nodes exist on this machine; what a fully populated /dev would cost:
// the survey of every name (it opens none: missing names cost a failed stat
// each, present ones a few reads of /sys and /proc, and the scan of every
// process's descriptors is made once for all).
void TimeFullSurvey(int runs) {
  std::vector<std::string> names;
  for (const char* family : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (int n = 0; n < 55; ++n) names.push_back(family + std::to_string(n));
  }
  std::vector<double> survey;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    qv::SurveyPorts(qv::PortsNamed(names));
    survey.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("surveying all %zu names (nothing opened): median of %d runs %.1f ms\n", names.size(),
              runs, MedianOf(survey));
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto refusal = qv::bench::ParseNoArguments(qv::bench::ArgumentsOf(argc, argv)))
    return qv::bench::EndWithUsage(*refusal, "startup_bench", kUsage);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication qapp(argc, argv);
  const qint64 qtReady = sinceStart.elapsed();

  const std::optional<std::vector<double>> ms = TimeStartUps(11);
  if (!ms) {
    std::fprintf(stderr, "window not shown\n");
    return 1;
  }
  const double cold = ms->front();
  std::printf("ports surveyed: %zu (ttyUSB/ttyACM/ttyS nodes present in /dev)\n",
              qv::SystemPorts().size());
  std::printf("QApplication ready after %lld ms\n", static_cast<long long>(qtReady));
  PrintStartUps("start-up to window shown", *ms);
  std::printf("process start to first window shown: %.1f ms (goal: under 300 ms)\n",
              static_cast<double>(qtReady) + cold);
  const std::optional<std::vector<double>> laptop = TimeStartUps(11, qv::bench::LaptopPorts);
  if (!laptop) {
    std::fprintf(stderr, "window not shown\n");
    return 1;
  }
  PrintStartUps("with 4 Bluetooth ports and 2 USB adapters listed", *laptop);
  std::printf("  (goal: under 300 ms; the Bluetooth ports are listed without being opened)\n");
  TimeFullSurvey(11);
  return 0;
}
