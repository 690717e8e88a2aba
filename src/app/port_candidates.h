#pragma once

#include <string>
#include <vector>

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

// The names start-up tries, in probing order: COM1..COM55 on Windows; on
// Linux the ttyUSB, ttyACM and ttyS nodes 0..54 that exist in /dev.
std::vector<std::string> PortCandidates();

// One candidate of the port list and why it is left out, if it is.
struct PortSurvey {
  std::string name;  // as listed ("ttyUSB0", "COM3")
  bool listed = false;
  std::string reason;  // "" when listed, else why not (English, one line)
};

// Looks at every candidate, in order, and says whether the port list shows
// it. Disturbs no port: on Linux none is opened at all (a candidate is listed
// when its node exists, this user may read and write it, a device is behind
// it, and no other process holds or locks it, as far as this user can see);
// on Windows each is opened exclusively and closed at once, which fails
// without touching a port that another program holds.
std::vector<PortSurvey> SurveyPorts(const std::vector<std::string>& candidates);

// Why `name` could not be opened, and what to do about it, in one line of
// English: the process that holds it (and its id, where the system shows it),
// missing permission (on Linux the device's group), no such port, and so on.
// Opens nothing on Linux.
std::string ExplainPortOpenFailure(const std::string& name);

}  // namespace qv
