#pragma once

#include <string>
#include <vector>

namespace qv {

// The names start-up tries, in probing order: COM1..COM55 on Windows; on
// Linux the ttyUSB, ttyACM and ttyS nodes 0..54 that exist in /dev.
std::vector<std::string> PortCandidates();

// One candidate of the port list and why it is left out, if it is.
struct PortSurvey {
  std::string name;  // as listed ("ttyUSB0", "COM3")
  bool listed = false;
  std::string reason;  // "" when listed, else why not (English, one line)
};

// Looks at every candidate, in order, and says whether the port list shows
// it. Disturbs no port: on Linux none is opened at all (a candidate is listed
// when its node exists, this user may read and write it, a device is behind
// it, and no other process holds or locks it, as far as this user can see);
// on Windows each is opened exclusively and closed at once, which fails
// without touching a port that another program holds.
std::vector<PortSurvey> SurveyPorts(const std::vector<std::string>& candidates);

// Why `name` could not be opened, and what to do about it, in one line of
// English: the process that holds it (and its id, where the system shows it),
// missing permission (on Linux the device's group), no such port, and so on.
// Opens nothing on Linux.
std::string ExplainPortOpenFailure(const std::string& name);

}  // namespace qv
