// Windows gives a USB serial device back its COM name when it is plugged in
// again, and has no by-id links: the name is the only identity.

#include "link/port_identity.h"

namespace qv {

std::string StableIdentity(const std::string& /*name*/, const std::string& /*byIdFolder*/) {
  return {};
}

std::string ResolveIdentity(const std::string& /*identity*/) {
  return {};
}

bool PortNameExists(const std::string& /*name*/) {
  return true;
}

}  // namespace qv
