#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/port_candidates.h"
#include "link/serial_port.h"

namespace qv {

class Display;
class Sleeper;

using PortOpener = std::function<PortHandle(const std::string& name, int inQueue, int outQueue)>;
using PortSurveyor = std::function<std::vector<PortSurvey>(const std::vector<std::string>& names)>;

// What the program needs from the outside world.
struct Platform {
  Display& display;
  Sleeper& sleeper;
  PortOpener openPort;                     // OpenPort in the program, fakes in tests
  std::string captureFolder;               // where oscillograms go, ending with the separator
  PortSurveyor surveyPorts = SurveyPorts;  // discovery; fakes in tests
};

// The program without its window: the state, start-up's port discovery, and
// the action of every control.
class Application {
 public:
  explicit Application(Platform platform);

  // Lists in the port list every candidate that the survey lists (see
  // SurveyPorts: no other program's port is disturbed), in the given order,
  // and selects the first entry without opening it.
  void DiscoverPorts(const std::vector<std::string>& candidates);

  // Runs the action of the control that raised an event. Returns false when
  // the program is to end ("Exit").
  bool HandleControl(int control);

  // Closes every open port. Safe to call more than once.
  void Shutdown();

  AppState& State() { return state_; }

 private:
  // Runs `steps` when the device port is open, else shows the no-link message.
  void Guarded(const std::function<void()>& steps);
  void Read();
  void Updating();
  void Open();
  void SaveDisk();
  void SelectPort();
  void CaptureOscillogram(int n);

  Platform platform_;
  AppState state_;
};

// Whether a control's action talks to the device (the window shows that it is
// busy while such an action runs).
bool ActionTalksToDevice(int control);

}  // namespace qv
