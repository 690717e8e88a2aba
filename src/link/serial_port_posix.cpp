#include "link/serial_port.h"

namespace qv {

PortHandle OpenPort(const std::string&, int, int) { return nullptr; }

}  // namespace qv
