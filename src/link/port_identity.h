#pragma once

#include <functional>
#include <string>

namespace qv {

// Where Linux keeps a link for each USB serial device, named after its maker,
// model and serial number, that follows the device to whatever node it gets.
inline constexpr char kSerialByIdFolder[] = "/dev/serial/by-id";

// The stable identity of the device behind port `name` (a name as OpenPort
// takes it): the link in `byIdFolder` that leads to the same node, or "" when
// none does (a built-in port, a pseudo-terminal; always "" on Windows).
std::string StableIdentity(const std::string& name,
                           const std::string& byIdFolder = kSerialByIdFolder);

// The device path a stable identity leads to now; "" when it leads nowhere.
std::string ResolveIdentity(const std::string& identity);

// Whether a port of that name is there at all (on Windows: always true, the
// open itself is the only test).
bool PortNameExists(const std::string& name);

// How a device is found again when the name it was opened under is gone.
struct IdentityLookup {
  // The identity of the device behind the port `name`; "" when it has none.
  std::function<std::string(const std::string& name)> identityOf;
  // What to open to reach the device of `identity` now; "" when it is not there.
  std::function<std::string(const std::string& identity)> resolve;
  // Whether a port of that name is there at all.
  std::function<bool(const std::string& name)> exists;
};

// The lookup through StableIdentity (links in `byIdFolder`), ResolveIdentity
// and PortNameExists.
IdentityLookup ByIdLinks(const std::string& byIdFolder = kSerialByIdFolder);

}  // namespace qv
