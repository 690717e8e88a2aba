#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/capture_history.h"
#include "app/port_candidates.h"
#include "blocks/edit_cycle.h"
#include "link/device_port.h"
#include "link/serial_port.h"

namespace qv {

class Display;
class Journal;
class Sleeper;

using PortSurveyor = std::function<std::vector<PortSurvey>(const std::vector<std::string>& names)>;

// What the program needs from the outside world.
struct Platform {
  Display& display;
  Sleeper& sleeper;
  PortOpener openPort;                     // OpenPort in the program, fakes in tests
  std::string captureFolder;               // where oscillograms go, ending with the separator
  PortSurveyor surveyPorts = SurveyPorts;  // discovery; fakes in tests
  // The names to try when the port list is read afresh (none: it never is).
  std::function<std::vector<std::string>()> portCandidates{};
  // Where the stable identities of USB serial devices are looked up.
  std::string serialByIdFolder = kSerialByIdFolder;
  std::string userGuide = {};  // address (file:// URL) of the user guide shipped with the program
  Journal* journal = nullptr;  // where every write to the device is recorded; none in tests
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

  // Reads the port list afresh, as the user opens it, from the platform's
  // candidates: a device plugged in since appears. The chosen entry stays
  // chosen, and the open device port stays listed.
  void RefreshPortList();

  // Runs the action of the control that raised an event. Returns false when
  // the program is to end ("Exit").
  bool HandleControl(int control);

  // Notes the window's close request (the close box); the caller then ends
  // the event loop and shuts down.
  void HandleCloseRequest();

  // Closes every open port. Safe to call more than once.
  void Shutdown();

  AppState& State() { return state_; }

  // The plot of this session's last capture, its previous capture of the same
  // number as the overlay; a failure value when there was none or its file
  // cannot be read.
  PlotFileRead LastCapturePlot() const { return captures_.LastCapturePlot(); }

 private:
  // The block and field options: the choice noted; false for any other control.
  bool ChooseOption(int control);
  // The action of a button, the port list or the home link.
  void RunButton(int control);
  // "+1" and "-1": the byte under the cursor stepped on the device.
  void StepCursorByte(EditDirection direction);
  // Runs `steps` when the device port is open, else shows the no-link message.
  void Guarded(const std::function<void()>& steps);
  // Before a device action: a device port that hung up or went away is opened
  // again. False only when that failed (the port failure box shown); true when
  // the port is fine or came back, and also when no port was ever opened (the
  // action's own guard speaks then).
  bool ReopenIfLost();
  std::vector<std::string> ListablePorts(const std::vector<std::string>& candidates);
  void ShowPortOpenFailed(const std::string& name);
  // "Help" and the home link; tells the user when nothing could open it.
  void OpenAddress(const std::string& address);
  void Read();
  void Updating();
  void Open();
  void SaveDisk();
  void SaveFlash();
  void SelectPort();
  void CaptureOscillogram(int n);

  Platform platform_;
  AppState state_;
  CaptureHistory captures_;
};

// Whether a control's action talks to the device (the window shows that it is
// busy while such an action runs).
bool ActionTalksToDevice(int control);

}  // namespace qv
