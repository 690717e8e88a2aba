#pragma once

#include <string>
#include <vector>

namespace qv {

// The names start-up tries, in probing order: COM1..COM55 on Windows; on
// Linux the ttyUSB, ttyACM and ttyS nodes 0..54 that exist in /dev.
std::vector<std::string> PortCandidates();

// One candidate of the port list and why it is left out, if it is.
struct PortSurvey {
  std::string name;    // as listed ("ttyUSB0", "COM3")
  bool listed = false;
  std::string reason;  // "" when listed, else why not (English, one line)
};

}  // namespace qv
