#pragma once

#include <string>
#include <vector>

namespace qv {

// The names start-up tries, in probing order: COM1..COM55 on Windows; on
// Linux the ttyUSB, ttyACM and ttyS nodes 0..54 that exist in /dev.
std::vector<std::string> PortCandidates();

}  // namespace qv
