#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/port_identity.h"

namespace qv {

// What the system tells of a serial port without opening it. Texts are
// UTF-8; a field the system does not give is "".
struct PortInfo {
  std::string name;          // what is listed, selected and opened ("COM7", "ttyUSB0")
  std::string description;   // the friendly name or product ("USB Serial")
  std::string manufacturer;  // the maker, where the system gives one
  std::string vendorId;      // USB vendor id, four lower-case hex digits ("1a2b")
  std::string productId;     // USB product id, likewise
  std::string serial;        // the USB serial number
  // What follows the device to whatever name it gets: the by-id link on
  // Linux, the USB identity (vendor, product, serial) on Windows.
  std::string stableId;
  bool bluetooth = false;  // a Bluetooth serial port: never opened before the user picks it
};

// The text the open port list shows beside the name:
// "USB Serial (1a2b:3c4d, SN0001)"; "" when nothing is known.
std::string PortDescriptionText(const PortInfo& port);

// The serial ports the system has, in the order they are listed, with what
// it tells of each without opening it. Windows: the ports of the SERIALCOMM
// registry key with their Ports-class devices, in number order (COM2 before
// COM10, no upper limit). Linux: the ttyUSB, ttyACM and ttyS nodes 0..54 that
// exist in /dev, with their USB device's facts from sysfs.
std::vector<PortInfo> SystemPorts();

// What discovery looks at: SystemPorts, and on Windows also the names up to
// COM255 that the system's list leaves out but an exclusive open (closed at
// once) reaches: Wine's ports mapped to terminals, a driver that registers
// none. A name on the list is never tried that way, so neither is a
// Bluetooth port. Only discovery tries them; a lookup of identities does not.
std::vector<PortInfo> DiscoverablePorts();

// Where the port list comes from: DiscoverablePorts in the programs, fakes in
// tests.
using SystemPortLister = std::function<std::vector<PortInfo>()>;

// Ports that are known by name only ("COM3"), in the given order.
std::vector<PortInfo> PortsNamed(const std::vector<std::string>& names);

// One candidate of the port list and why it is left out, if it is.
struct PortSurvey {
  PortInfo port;
  bool listed = false;
  std::string reason;  // "" when listed, else why not (English, one line)
};

// Looks at each named port and says why it cannot be listed: one reason per
// name, in order, "" for a port that can.
using PortCheck = std::function<std::vector<std::string>(const std::vector<std::string>& names)>;

// The system's check. Disturbs no port: on Linux none is opened at all (a
// port can be listed when its node exists, this user may read and write it, a
// device is behind it, and no other process holds or locks it, as far as this
// user can see); on Windows each is opened exclusively and closed at once,
// which fails without touching a port that another program holds.
std::vector<std::string> CheckPorts(const std::vector<std::string>& names);

// Says, for every port in order, whether the port list shows it. A Bluetooth
// port is listed without being looked at: opening one makes the system call
// the paired device, which takes seconds each; it is opened only when the
// user picks it. Every other port is listed when `check` finds nothing
// against it.
std::vector<PortSurvey> SurveyPorts(const std::vector<PortInfo>& ports,
                                    const PortCheck& check = CheckPorts);

// Finds devices again in the port list: a port's identity is its stableId,
// and an identity leads to the port that has it now.
IdentityLookup ListedIdentities(const SystemPortLister& ports);

// How the program finds a device again that came back under another name:
// on Windows through the port list (ListedIdentities of `ports`), on Linux
// through the by-id links (ByIdLinks).
IdentityLookup SystemIdentities(const SystemPortLister& ports);

// Why `name` could not be opened, and what to do about it, in one line of
// English: the process that holds it (and its id, where the system shows it),
// missing permission (on Linux the device's group), no such port, and so on.
// Opens nothing on Linux.
std::string ExplainPortOpenFailure(const std::string& name);

}  // namespace qv
