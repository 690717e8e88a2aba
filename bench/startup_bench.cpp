// Time from start-up to the window being shown, with every candidate port of
// the system probed, on Qt's offscreen platform. Runs start-up several times
// in one process and prints the first (cold) and the median of the rest.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/gui/program.h"
#include "app/port_candidates.h"
#include "link/serial_port.h"
#include "sim/pty_device.h"
#include "ui/qt/main_window.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication qapp(argc, argv);
  const qint64 qtReady = sinceStart.elapsed();

  std::vector<double> ms;
  for (int run = 0; run < 11; ++run) {
    QElapsedTimer timer;
    timer.start();
    qv::Program program;
    QApplication::processEvents();  // the window is exposed and painted
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (run == 0 && !program.window().isVisible()) {
      std::fprintf(stderr, "window not shown\n");
      return 1;
    }
  }
  const double cold = ms.front();
  std::vector<double> warm(ms.begin() + 1, ms.end());
  std::sort(warm.begin(), warm.end());
  std::printf("candidates probed: %zu (ttyUSB/ttyACM/ttyS nodes present in /dev)\n",
              qv::PortCandidates().size());
  std::printf("QApplication ready after %lld ms\n", static_cast<long long>(qtReady));
  std::printf("start-up to window shown: first %.1f ms, median of next %zu %.1f ms\n", cold,
              warm.size(), warm[warm.size() / 2]);
  std::printf("process start to first window shown: %.1f ms (goal: under 300 ms)\n",
              static_cast<double>(qtReady) + cold);

  // Few nodes exist on this machine; what a fully populated /dev would cost:
  // every name probed, and one successful open and close measured on a
  // pseudo-terminal, times the number of names.
  QElapsedTimer timer;
  timer.start();
  int names = 0;
  for (const char* family : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (int n = 0; n < 55; ++n, ++names) {
      qv::PortHandle port = qv::OpenPort(family + std::to_string(n), 255, 255);
    }
  }
  const double allNames = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  qv::sim::PtyDevice device;
  double perOpen = 0;
  if (device.Start()) {
    timer.restart();
    for (int i = 0; i < 50; ++i) qv::PortHandle port = qv::OpenPort(device.PortPath(), 255, 255);
    perOpen = static_cast<double>(timer.nsecsElapsed()) / 1e6 / 50;
  }
  std::printf(
      "probing all %d names as they stand: %.1f ms; one open+close of a port: %.3f ms,"
      " so %d present ports would add about %.1f ms\n",
      names, allNames, perOpen, names, perOpen * names);
  return 0;
}
