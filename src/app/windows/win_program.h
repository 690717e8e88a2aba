#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/port_candidates.h"
#include "files/journal_file.h"
#include "link/sleeper.h"

namespace qv {

class Application;
class Win32PlotWindow;
class Win32Window;
class WindowApplication;

// The running Windows program with its native window: everything start-up
// builds, in order.
class WinProgram {
 public:
  // Starts up: the state, the window with its fonts (shown at once), the port
  // discovery (`portsFirst` before the system's ports, if they open), the first
  // entry selected without opening it. Oscillograms go to `captureFolder`
  // ("" = the usual folder); "Help" opens `userGuide`; `plotFile` ("" =
  // none) is plotted when Run starts. The link's pauses are real sleeps
  // unless `sleeper` is given (tests keep step with a simulated device); it
  // must outlive the program. The port list is the system's unless
  // `systemPorts` is given (a fake list in a benchmark).
  explicit WinProgram(const std::vector<std::string>& portsFirst = {},
                      const std::string& captureFolder = "", const std::string& userGuide = "",
                      const std::string& plotFile = "", Sleeper* sleeper = nullptr,
                      const SystemPortLister& systemPorts = {});
  ~WinProgram();
  WinProgram(const WinProgram&) = delete;
  WinProgram& operator=(const WinProgram&) = delete;

  // Runs the event loop until "Exit" or the close box; closes every port and
  // returns the exit code, 0.
  int Run();

  // nullptr when the window could not be opened.
  Win32Window* window() { return window_.get(); }
  // The plot window, opened only when the plot is asked for.
  Win32PlotWindow* plotWindow() { return plotWindow_.get(); }
  Application* application();

 private:
  RealSleeper sleeper_;
  FileJournal journal_{DefaultJournalPath()};
  std::unique_ptr<Win32Window> window_;
  std::unique_ptr<Win32PlotWindow> plotWindow_;
  std::unique_ptr<WindowApplication> session_;
};

// The whole program as du-vozizir.exe runs it: the process's facilities, the
// user guide written out for "Help", WinProgram with `plotFile` ("" = none).
// Returns the exit code, 0.
int RunWindowsProgram(const std::string& plotFile = "");

}  // namespace qv
