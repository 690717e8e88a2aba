#pragma once

// What Windows tells of its serial ports, as plain strings, made into the
// port list. Plain text work, so that it is tested on every system.

#include <string>
#include <string_view>
#include <vector>

#include "app/port_candidates.h"

namespace qv {

// One device of the Ports class as SetupAPI gives it (UTF-8).
struct SetupDevice {
  std::string portName;      // the PortName of its device key ("COM7")
  std::string friendlyName;  // "USB Serial Port (COM7)"
  std::string manufacturer;  // "FTDI"
  std::string hardwareIds;   // every hardware id, joined by spaces ("USB\VID_1A2B&PID_3C4D")
  std::string instanceId;    // "USB\VID_1A2B&PID_3C4D\SN0001"
  std::string enumerator;    // the bus that found it: "USB", "FTDIBUS", "BTHENUM", "ACPI"
  // The instance id of the device it is part of: for one interface of a
  // composite USB device ("USB\VID_2341&PID_0043&MI_00\6&1B2C&0&0000") the
  // whole device, which has the serial.
  std::string parentId = {};
};

// The USB vendor and product ids in a hardware or instance id, as four
// lower-case hex digits each ("VID_1A2B&PID_3C4D" or FTDI's
// "VID_0403+PID_6001"); "" each when there are none.
struct UsbIds {
  std::string vendorId;
  std::string productId;
};
UsbIds UsbIdsOf(std::string_view id);

// The USB serial number in an instance id: the last part of a USB device's
// id ("USB\VID_1A2B&PID_3C4D\SN0001" gives "SN0001"), or the serial field of
// FTDI's bus ("FTDIBUS\VID_0403+PID_6001+A5XK3RJTA\0000" gives "A5XK3RJT",
// without the channel letter the driver appends). "" when the device has
// none: Windows then makes up a last part with "&" in it, which belongs to
// the USB socket, not to the device.
std::string UsbSerialOf(std::string_view instanceId);

// Whether the ids name Bluetooth's serial port profile (BTHENUM).
bool IsBluetoothId(std::string_view id);

// The friendly name without the " (COM7)" Windows appends to it.
std::string WithoutPortSuffix(const std::string& friendlyName, const std::string& portName);

// The number of "COM7", or -1 for a name of another form.
int ComNumber(std::string_view name);

// What follows a USB adapter to whatever COM number it gets: its vendor,
// product and serial, "1a2b:3c4d:SN0001"; "" unless all three are known.
std::string UsbStableId(const PortInfo& port);

// The port list: every port of the SERIALCOMM key once, with what its
// Ports-class device tells of it, COM ports in number order (COM9 before
// COM10) and any other names after them.
std::vector<PortInfo> JoinPortLists(const std::vector<std::string>& serialComm,
                                    const std::vector<SetupDevice>& devices);

}  // namespace qv
