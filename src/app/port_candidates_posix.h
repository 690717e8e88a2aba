#pragma once

// Linux only: discovery's look at the system, with the places it reads as
// parameters so that tests can stand in for them.

#include <string>
#include <vector>

#include "app/port_candidates.h"
#include "link/port_identity.h"

namespace qv::posix {

// Where the system shows what discovery needs to know.
struct SystemView {
  std::string proc = "/proc";  // processes, their descriptors, the lock table
  std::string sys = "/sys";    // the devices behind terminal nodes
  std::vector<std::string> lockDirs{"/var/lock", "/run/lock"};  // UUCP LCK..NAME files
  std::string byId = kSerialByIdFolder;  // the stable links of USB serial devices
};

// Why each named port cannot be listed, "" for one that can (see CheckPorts).
std::vector<std::string> CheckPorts(const SystemView& view, const std::vector<std::string>& names);

// The port `name` ("ttyUSB0") with what sysfs tells of the USB device behind
// it (none for a built-in port) and its by-id link.
PortInfo DescribePort(const SystemView& view, const std::string& name);
std::string ExplainPortOpenFailure(const SystemView& view, const std::string& name);

// What stands between a port's name and an open of it.
enum class Obstacle {
  None,
  Unreachable,    // a folder on the way may not be searched; place: the path
  NoNode,         // nothing of that name
  NotTerminal,    // a node, but no terminal device
  NotInGroup,     // group: the device's group, which this user is not in
  NotPermitted,   // who: the owner; group: the device's group, "" when it may not use it
  NoDevice,       // sysfs shows no device behind the terminal
  UnknownUart,    // a ttyS node whose UART is of unknown type: none is there
  Locked,         // who: the holders, "" when the lock names none; place: a lock file, or ""
  InUse,          // who: the other processes that hold it open
  SystemConsole,  // a console, never opened (only an open failure says so)
  OpenHere,       // this program holds it (only an open failure says so)
  Unexplained,    // nothing seen stands in the way, yet it did not open
};

struct PortObstacle {
  Obstacle what = Obstacle::None;
  std::string who;
  std::string group;
  std::string place;
};

// The survey's reason for leaving a port out, one line of English; "" for None.
std::string ReasonText(const PortObstacle& obstacle);
// Why the port at `path` did not open and what to do, one line of English.
std::string ExplanationText(const std::string& path, const PortObstacle& obstacle);

// What sysfs shows behind the terminal `kernelName` ("ttyUSB0"): None when a
// device, else NoDevice or UnknownUart.
Obstacle MissingDevice(const std::string& sysRoot, const std::string& kernelName);

}  // namespace qv::posix
