#pragma once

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

}  // namespace qv
