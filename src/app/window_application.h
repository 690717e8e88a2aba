#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/port_candidates.h"
#include "app/window_session.h"

namespace qv {

class Application;
class Display;
class EventSource;
class Journal;
class PlotViewer;
class Sleeper;
struct PlotFileRead;

// What start-up gives the Application of a program with a window.
struct WindowSessionSetup {
  std::vector<std::string> portsFirst;  // listed before the system's ports
  std::string captureFolder;            // "" = the usual folder
  std::string userGuide;                // what "Help" opens
  SystemPortLister systemPorts = {};  // the system's ports; none given: DiscoverablePorts
  // The toolkit's plot window (nullptr: none; the plot is then never asked
  // for); must outlive the WindowApplication.
  PlotViewer* plotViewer = nullptr;
  // A capture or section file to plot at start-up ("" = none), as
  // `du-vozizir --plot FILE` names it.
  std::string plotFile;
};

// The Application of a window program, driven by its window's session: the
// platform (the real serial ports, the port survey, the journal), start-up's
// port discovery, then every event of the window turned into its action.
class WindowApplication : private SessionActions {
 public:
  // `window` and `source` are the toolkit's window; they, `sleeper` and
  // `journal` must outlive this.
  WindowApplication(Display& window, EventSource& source, Sleeper& sleeper, Journal& journal,
                    const WindowSessionSetup& setup);
  ~WindowApplication() override;
  WindowApplication(const WindowApplication&) = delete;
  WindowApplication& operator=(const WindowApplication&) = delete;

  // Opens the start-up plot, if any (its failure shown instead when its file
  // cannot be read), then runs the event loop until "Exit" or the close box;
  // closes every port and returns the exit code, 0.
  int Run();

  Application& application() { return *application_; }

 private:
  // While an action that talks to the device runs, the window shows that it
  // is busy.
  bool Control(int control) override;
  void CloseRequest() override;
  void PortListOpening() override;
  void Shutdown() override;
  // The plot of the last capture, or why there is none.
  void PlotAsked() override;
  void ShowPlot(const PlotFileRead& read);

  WindowSession session_;
  std::unique_ptr<Application> application_;
  PlotViewer* plotViewer_;
  std::string plotFile_;
};

}  // namespace qv
