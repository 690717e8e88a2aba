#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qv {

class Application;
class MainWindow;
class Sleeper;
class TerminationSignals;
class WindowApplication;

// The running program with its window: everything start-up builds, in order.
class Program {
 public:
  // Starts up: the state, the fonts, the window (shown at once), the port
  // discovery (`portsFirst` are listed before the system's candidates, if they
  // open), the first entry selected without opening it. Needs a QApplication.
  // Oscillograms go to `captureFolder` ("" = the system's usual folder);
  // `userGuide` is the address of the guide that "Help" opens. The link's
  // pauses are real sleeps unless `sleeper` is given (tests keep step with a
  // simulated device through it); it must outlive the program. `plotFile`
  // ("" = none) is plotted when Run starts.
  explicit Program(const std::vector<std::string>& portsFirst = {},
                   const std::string& captureFolder = "", const std::string& userGuide = "",
                   Sleeper* sleeper = nullptr, const std::string& plotFile = "");
  ~Program();

  // Runs the event loop until "Exit", the close box or SIGTERM, SIGHUP or
  // SIGINT (a capture under way stops first, its file complete); closes every
  // port and returns the exit code, 0.
  int Run();

  MainWindow& window() { return *window_; }
  Application& application();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowApplication> session_;
  // SIGTERM, SIGHUP and SIGINT close the window as its close box does.
  std::unique_ptr<TerminationSignals> termination_;
};

// The whole program: a QApplication that is given no command line, then
// Program. `portsFirst`, `userGuide` and `plotFile` as above.
int RunProgram(const std::vector<std::string>& portsFirst = {}, const std::string& userGuide = "",
               const std::string& plotFile = "");

}  // namespace qv
