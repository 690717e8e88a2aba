#include "app/window_session.h"

#include "app/application.h"
#include "app/port_candidates.h"
#include "ui/display.h"

namespace qv {

std::vector<std::string> StartUpCandidates(const std::vector<std::string>& first) {
  std::vector<std::string> candidates = first;
  for (std::string& name : PortCandidates()) candidates.push_back(std::move(name));
  return candidates;
}

bool RunControlAction(Application& application, Display& display, int control) {
  const bool busy = ActionTalksToDevice(control);
  if (busy) display.SetBusy(true);
  const bool goOn = application.HandleControl(control);
  if (busy) display.SetBusy(false);
  return goOn;
}

}  // namespace qv
