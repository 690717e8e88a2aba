// Windows has no by-id links, and what identifies a USB adapter (its vendor,
// product and serial) is known only to the system's port list: the program
// hands that list in as an IdentityLookup. These give none.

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
