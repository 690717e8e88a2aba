#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qv {

class Application;
class Display;
class Journal;
class Sleeper;

// The steps every program with a window takes around the Application.

// The names start-up's discovery tries: `first` (if any), then the system's
// candidates.
std::vector<std::string> StartUpCandidates(const std::vector<std::string>& first);

// What start-up gives the Application of a program with a window.
struct WindowSessionSetup {
  std::vector<std::string> portsFirst;  // listed before the system's candidates
  std::string captureFolder;            // "" = the usual folder
  std::string userGuide;                // what "Help" opens
};

// The Application of a window program: its platform (the real serial ports,
// the port survey, the journal), then start-up's port discovery.
std::unique_ptr<Application> StartWindowSession(Display& display, Sleeper& sleeper,
                                                Journal& journal, const WindowSessionSetup& setup);

// Runs the action of `control`; while an action that talks to the device
// runs, the window shows that it is busy. Returns false when the program is
// to end ("Exit").
bool RunControlAction(Application& application, Display& display, int control);

}  // namespace qv
