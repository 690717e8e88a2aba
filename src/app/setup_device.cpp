/*
 * Parses the strings SetupAPI and the registry give for serial ports: USB vendor, product and
 * serial from hardware and instance ids, the COM number from a name, and the friendly name without
 * its port suffix. JoinPortLists drives the rest: it pairs each SERIALCOMM name with the
 * Ports-class device whose PortName matches regardless of case, builds a PortInfo for it through
 * PortFrom, and sorts the list with ComBefore.
 */
#include "app/setup_device.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char keeps bytes above 127, as in UTF-8 text, out of the negative range
  // that toupper does not accept.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The four hex digits after the first `key` ("VID_") in `id`; "" when none.
std::string HexAfter(std::string_view id, std::string_view key) {
  const std::string upper = Upper(id);
  const auto at = upper.find(key);
  if (at == std::string::npos) return {};
  // substr yields fewer than four characters when the id ends early, and the size check then
  // refuses it: "VID_12" gives "".
  const std::string digits = upper.substr(at + key.size(), 4);
  if (digits.size() != 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return {};
  }
  return Lower(digits);
}

// The parts of `text` between `separator`s.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // A text without the separator gives one part; a trailing separator gives a trailing empty part,
  // so "a\b\" splits into three.
  for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
    parts.emplace_back(text.substr(from, at - from));
  parts.emplace_back(text.substr(from));
  return parts;
}

std::string FtdiSerial(std::string_view instanceId) {
  // FTDIBUS\VID_0403+PID_6001+A5XK3RJTA\0000: the third field of the second part.
  const std::vector<std::string> parts = Split(instanceId, '\\');
  if (parts.size() < 2) return {};
  const std::vector<std::string> fields = Split(parts[1], '+');
  // At least two characters, so that dropping a channel letter never leaves the serial empty.
  if (fields.size() < 3 || fields[2].size() < 2) return {};
  std::string serial = fields[2];
  const char channel = serial.back();
  // Only upper-case A to D count, since the instance id is not upper-cased here.
  if (channel >= 'A' && channel <= 'D') serial.pop_back();
  return serial;
}

bool ComBefore(const PortInfo& a, const PortInfo& b) {
  const int x = ComNumber(a.name), y = ComNumber(b.name);
  // Names with a COM number sort before names without: when exactly one of x and y is -1, a goes
  // first only if it is the numbered one. Among numbered names COM9 precedes COM10; equal numbers
  // or two unnumbered names fall back to plain string order.
  if ((x < 0) != (y < 0)) return x >= 0;
  return x != y ? x < y : a.name < b.name;
}

PortInfo PortFrom(const std::string& name, const SetupDevice* device) {
  PortInfo port;
  port.name = name;
  // A name with no matching device keeps only its name; every other field stays empty, so its
  // stableId is empty too.
  if (device == nullptr) return port;
  port.description = WithoutPortSuffix(device->friendlyName, name);
  port.manufacturer = device->manufacturer;
  UsbIds ids = UsbIdsOf(device->hardwareIds);
  // The hardware ids are preferred; the instance id is tried only when they yield no vendor id.
  if (ids.vendorId.empty()) ids = UsbIdsOf(device->instanceId);
  port.vendorId = ids.vendorId;
  port.productId = ids.productId;
  port.serial = UsbSerialOf(device->instanceId);
  // For one interface of a composite device the instance id's last part holds "&" and gives no
  // serial, so the parent's id is tried.
  if (port.serial.empty()) port.serial = UsbSerialOf(device->parentId);
  port.bluetooth = IsBluetoothId(device->enumerator) || IsBluetoothId(device->hardwareIds) ||
                   IsBluetoothId(device->instanceId);
  port.stableId = UsbStableId(port);
  return port;
}

}  // namespace

UsbIds UsbIdsOf(std::string_view id) {
  UsbIds ids{HexAfter(id, "VID_"), HexAfter(id, "PID_")};
  // Both ids or neither: a "VID_1A2B" with no PID gives two empty strings.
  if (ids.vendorId.empty() || ids.productId.empty()) return {};
  return ids;
}

std::string UsbSerialOf(std::string_view instanceId) {
  const std::string upper = Upper(instanceId);
  // rfind at position 0 is a prefix test; on the upper-cased text it also matches "usb\".
  if (upper.rfind("FTDIBUS\\", 0) == 0) return FtdiSerial(instanceId);
  if (upper.rfind("USB\\", 0) != 0) return {};
  const std::vector<std::string> parts = Split(instanceId, '\\');
  if (parts.size() != 3 || parts[2].empty() || parts[2].find('&') != std::string::npos) return {};
  return parts[2];
}

bool IsBluetoothId(std::string_view id) {
  return Upper(id).find("BTHENUM") != std::string::npos;
}

std::string WithoutPortSuffix(const std::string& friendlyName, const std::string& portName) {
  const std::string suffix = " (" + portName + ")";
  // The size must be strictly greater, so a name that is only the suffix is kept whole; the
  // comparison ignores case.
  if (friendlyName.size() > suffix.size() &&
      Upper(friendlyName.substr(friendlyName.size() - suffix.size())) == Upper(suffix)) {
    return friendlyName.substr(0, friendlyName.size() - suffix.size());
  }
  return friendlyName;
}

int ComNumber(std::string_view name) {
  // Four to nine characters, that is "COM" in any case and one to six digits: "com12" gives 12,
  // while "COM" or "COM1A" gives -1.
  if (name.size() < 4 || name.size() > 9 || Upper(name.substr(0, 3)) != "COM") return -1;
  int number = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string UsbStableId(const PortInfo& port) {
  if (port.vendorId.empty() || port.productId.empty() || port.serial.empty()) return {};
  return port.vendorId + ":" + port.productId + ":" + port.serial;
}

std::vector<PortInfo> JoinPortLists(const std::vector<std::string>& serialComm,
                                    const std::vector<SetupDevice>& devices) {
  std::vector<PortInfo> ports;
  for (const std::string& name : serialComm) {
    // Names compare without regard to case, so "com7" after "COM7" is skipped and the first
    // spelling met is kept.
    const auto same = [&name](const auto& other) { return Upper(other) == Upper(name); };
    if (name.empty() ||
        std::any_of(ports.begin(), ports.end(), [&](const PortInfo& p) { return same(p.name); })) {
      continue;
    }
    // The first device whose PortName matches is used; later devices with the same name are
    // ignored.
    const auto device = std::find_if(devices.begin(), devices.end(),
                                     [&](const SetupDevice& d) { return same(d.portName); });
    ports.push_back(PortFrom(name, device == devices.end() ? nullptr : &*device));
  }
  std::sort(ports.begin(), ports.end(), ComBefore);
  return ports;
}

}  // namespace qv
