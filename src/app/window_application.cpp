#include "app/window_application.h"

#include "app/application.h"
#include "app/port_candidates.h"
#include "app/plot_source.h"
#include "osc/capture.h"
#include "ui/display.h"
#include "ui/plot_viewer.h"

namespace qv {
namespace {

// The names start-up's discovery tries: `first` (if any), then the system's
// candidates.
std::vector<std::string> StartUpCandidates(const std::vector<std::string>& first) {
  std::vector<std::string> candidates = first;
  for (std::string& name : PortCandidates()) candidates.push_back(std::move(name));
  return candidates;
}

}  // namespace

WindowApplication::WindowApplication(Display& window, EventSource& source, Sleeper& sleeper,
                                     Journal& journal, const WindowSessionSetup& setup)
    : session_(window, source), plotViewer_(setup.plotViewer), plotFile_(setup.plotFile) {
  auto candidates = [first = setup.portsFirst] { return StartUpCandidates(first); };
  Platform platform{session_.display(), sleeper, &OpenPort,
                    setup.captureFolder.empty() ? DefaultCaptureFolder() : setup.captureFolder};
  platform.portCandidates = candidates;
  platform.userGuide = setup.userGuide;
  platform.journal = &journal;
  application_ = std::make_unique<Application>(std::move(platform));
  application_->DiscoverPorts(candidates());
  session_.SetActions(this);
}

WindowApplication::~WindowApplication() {
  session_.SetActions(nullptr);
  application_->Shutdown();
}

int WindowApplication::Run() {
  if (!plotFile_.empty()) ShowPlot(ReadPlotFile(plotFile_));
  return session_.Run();
}

bool WindowApplication::Control(int control) {
  Display& display = session_.display();
  const bool busy = ActionTalksToDevice(control);
  if (busy) display.SetBusy(true);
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
  if (plotViewer_ == nullptr) return;
  if (read.failure) {
    session_.display().ShowFailure(*read.failure);
  } else if (read.request) {
    plotViewer_->ShowPlot(*read.request);
  }
}

}  // namespace qv
