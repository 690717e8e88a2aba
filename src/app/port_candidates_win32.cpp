#include "app/port_candidates.h"

namespace qv {

std::vector<std::string> PortCandidates() {
  std::vector<std::string> names;
  for (int n = 1; n <= 55; ++n) names.push_back("COM" + std::to_string(n));
  return names;
}

}  // namespace qv
