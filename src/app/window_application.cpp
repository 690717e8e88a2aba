/*
 * Wires a window session to an Application: the constructor builds the Platform, runs port
 * discovery once, and only then registers itself for the session's events, while the destructor
 * unregisters before shutting the Application down. Window events reach it through the
 * SessionActions overrides, each handed on to the Application, with Control marking the display
 * busy around actions that talk to the device.
 */
#include "app/window_application.h"

#include <algorithm>

#include "app/application.h"
#include "app/port_candidates.h"
#include "app/plot_source.h"
#include "osc/capture.h"
#include "ui/display.h"
#include "ui/plot_viewer.h"

namespace qv {
namespace {

// The ports start-up's discovery looks at: `first` (if any), then the
// system's, each name once.
std::vector<PortInfo> StartUpPorts(const std::vector<std::string>& first,
                                   const SystemPortLister& system) {
  // Names in `first` come first and keep their order; a system port of exactly the same name is
  // skipped.
  std::vector<PortInfo> ports = PortsNamed(first);
  // An empty lister means DiscoverablePorts, which also tries COM names that the system's list
  // leaves out.
  for (PortInfo& port : system ? system() : DiscoverablePorts()) {
    const auto same = [&port](const PortInfo& other) { return other.name == port.name; };
    if (std::none_of(ports.begin(), ports.end(), same)) ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace

WindowApplication::WindowApplication(Display& window, EventSource& source, Sleeper& sleeper,
                                     Journal& journal, const WindowSessionSetup& setup)
    : session_(window, source), plotViewer_(setup.plotViewer), plotFile_(setup.plotFile) {
  // The lambda holds copies of the setup's names and lister, so it stays usable after `setup` is
  // gone; each call builds the list afresh.
  SystemPortLister ports = [first = setup.portsFirst, system = setup.systemPorts] {
    return StartUpPorts(first, system);
  };
  Platform platform{session_.display(), sleeper, &OpenPort,
                    setup.captureFolder.empty() ? DefaultCaptureFolder() : setup.captureFolder};
  platform.systemPorts = ports;
  // Finding a device again looks at the system's list alone: it tries no
  // other port.
  platform.identities =
      SystemIdentities(setup.systemPorts ? setup.systemPorts : SystemPortLister(SystemPorts));
  platform.userGuide = setup.userGuide;
  platform.journal = &journal;
  application_ = std::make_unique<Application>(std::move(platform));
  // Discovery runs before SetActions, so no window event reaches the Application while it is being
  // set up.
  application_->DiscoverPorts(ports());
  session_.SetActions(this);
}

WindowApplication::~WindowApplication() {
  // Unregistering first means no window event can call into the Application while it shuts down.
  session_.SetActions(nullptr);
  application_->Shutdown();
}

int WindowApplication::Run() {
  // The start-up plot is shown before the loop starts; a failure to read its file goes to the
  // window instead.
  if (!plotFile_.empty()) ShowPlot(ReadPlotFile(plotFile_));
  return session_.Run();
}

bool WindowApplication::Control(int control) {
  Display& display = session_.display();
  const bool busy = ActionTalksToDevice(control);
  if (busy) display.SetBusy(true);
  // A false result makes the session quit.
  const bool goOn = application_->HandleControl(control);
  if (busy) display.SetBusy(false);
  return goOn;
}

void WindowApplication::CloseRequest() {
  application_->HandleCloseRequest();
}

void WindowApplication::PortListOpening() {
  application_->RefreshPortList();
}

void WindowApplication::Shutdown() {
  application_->Shutdown();
}

void WindowApplication::PlotAsked() {
  ShowPlot(application_->LastCapturePlot());
}

void WindowApplication::ShowPlot(const PlotFileRead& read) {
  // Without a plot viewer nothing is shown, not even a read failure.
  if (plotViewer_ == nullptr) return;
  if (read.failure) {
    session_.display().ShowFailure(*read.failure);
  } else if (read.request) {
    plotViewer_->ShowPlot(*read.request);
  }
}

}  // namespace qv
