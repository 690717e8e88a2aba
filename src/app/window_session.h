#pragma once

#include <string>
#include <vector>

namespace qv {

class Application;
class Display;

// The steps every program with a window takes around the Application.

// The names start-up's discovery tries: `first` (if any), then the system's
// candidates.
std::vector<std::string> StartUpCandidates(const std::vector<std::string>& first);

// Runs the action of `control`; while an action that talks to the device
// runs, the window shows that it is busy. Returns false when the program is
// to end ("Exit").
bool RunControlAction(Application& application, Display& display, int control);

}  // namespace qv
