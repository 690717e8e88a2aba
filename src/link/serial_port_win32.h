#pragma once

// Windows only: the pieces of the Win32 serial layer that its tests look at.

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros
#endif
#include <windows.h>

#include <string>

#include "link/serial_port.h"

namespace qv::win32 {

// Longest part of a port name that goes into the device path.
inline constexpr std::size_t kMaxPortNameChars = 59;

// "\\.\" and at most the first 59 characters of `name`.
std::string DevicePath(const std::string& name);

// Sets what the device needs on a line state the driver reported: 19200 8N1,
// no CTS flow control, RTS off; binary mode, and off whatever would drop,
// replace or hold back bytes or stop the line after an error (XON/XOFF both
// ways, null stripping, the error character, abort on error, DSR flow control
// and sensitivity). Every other field keeps the driver's value: DTR control
// among them, and the parity check (fParity), which has no parity bit to
// check on this line.
void ApplyDeviceLineSettings(DCB& dcb);

// Interval 100 ms; reads 10 ms per byte plus 100 ms; writes 100 ms per byte
// plus 10 ms.
COMMTIMEOUTS DeviceTimeouts();

// The handle behind a port that OpenPort returned; INVALID_HANDLE_VALUE for
// any other kind of port.
HANDLE NativeHandle(SerialPort& port);

}  // namespace qv::win32
