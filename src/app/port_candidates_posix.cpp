#include <sys/stat.h>

#include "app/port_candidates.h"

namespace qv {

std::vector<std::string> PortCandidates() {
  std::vector<std::string> names;
  for (const char* family : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (int n = 0; n < 55; ++n) {
      std::string name = family + std::to_string(n);
      struct stat info;
      // stat follows a symbolic link: a link with such a name counts.
      if (stat(("/dev/" + name).c_str(), &info) == 0) names.push_back(name);
    }
  }
  return names;
}

}  // namespace qv
