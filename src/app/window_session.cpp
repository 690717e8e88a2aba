#include "app/window_session.h"

#include "app/application.h"
#include "app/port_candidates.h"
#include "osc/capture.h"
#include "ui/display.h"

namespace qv {

std::vector<std::string> StartUpCandidates(const std::vector<std::string>& first) {
  std::vector<std::string> candidates = first;
  for (std::string& name : PortCandidates()) candidates.push_back(std::move(name));
  return candidates;
}

std::unique_ptr<Application> StartWindowSession(Display& display, Sleeper& sleeper,
                                                Journal& journal, const WindowSessionSetup& setup) {
  auto candidates = [first = setup.portsFirst] { return StartUpCandidates(first); };
  Platform platform{display, sleeper, &OpenPort,
                    setup.captureFolder.empty() ? DefaultCaptureFolder() : setup.captureFolder};
  platform.portCandidates = candidates;
  platform.userGuide = setup.userGuide;
  platform.journal = &journal;
  auto application = std::make_unique<Application>(std::move(platform));
  application->DiscoverPorts(candidates());
  return application;
}

bool RunControlAction(Application& application, Display& display, int control) {
  const bool busy = ActionTalksToDevice(control);
  if (busy) display.SetBusy(true);
  const bool goOn = application.HandleControl(control);
  if (busy) display.SetBusy(false);
  return goOn;
}

}  // namespace qv
