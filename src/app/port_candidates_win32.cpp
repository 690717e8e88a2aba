// Port discovery on Windows: the probe. An exclusive open fails on a port
// that another program holds, so no other program's port is touched.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/port_candidates.h"
#include "link/serial_port.h"
#include "link/serial_port_win32.h"

namespace qv {

namespace {

// Opens `name` exclusively, as the port itself would be, and closes it at
// once; returns the error of the open, or ERROR_SUCCESS.
DWORD OpenError(const std::string& name) {
  const std::string path = win32::DevicePath(name);
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// Why a probe or an open of a port failed, from the error of a plain open.
enum class Obstacle { InUse, NoSuchPort, LineSettingsRefused, SystemError };

struct PortObstacle {
  Obstacle what;
  DWORD error;  // the open's error, for SystemError
};

PortObstacle FailureOf(const std::string& name) {
  switch (const DWORD error = OpenError(name)) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return {Obstacle::InUse, error};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {Obstacle::NoSuchPort, error};
    case ERROR_SUCCESS:
      return {Obstacle::LineSettingsRefused, error};
    default:
      return {Obstacle::SystemError, error};
  }
}

// The survey's reason for leaving a port out, one line of English.
std::string ReasonText(const PortObstacle& o) {
  switch (o.what) {
    case Obstacle::InUse:
      return "in use by another program";
    case Obstacle::NoSuchPort:
      return "no such port";
    case Obstacle::LineSettingsRefused:
      return "does not accept the device's line settings";
    case Obstacle::SystemError:
      break;
  }
  return "cannot be opened (system error " + std::to_string(o.error) + ")";
}

// Why the port `name` did not open and what to do, one line of English.
std::string ExplanationText(const std::string& name, const PortObstacle& o) {
  switch (o.what) {
    case Obstacle::InUse:
      return name + " is in use by another program (Windows does not say which); close it first";
    case Obstacle::NoSuchPort:
      return name +
             " does not exist: check that the device is plugged in, and its number under "
             "Ports in the Device Manager";
    case Obstacle::LineSettingsRefused:
      return name + " does not accept the device's line settings (19200 8N1)";
    case Obstacle::SystemError:
      break;
  }
  return name + " " + ReasonText(o);
}

}  // namespace

std::vector<std::string> CheckPorts(const std::vector<std::string>& names) {
  std::vector<std::string> reasons;
  for (const std::string& name : names) {
    PortHandle probe = OpenPort(name, kProbeQueueSize, kProbeQueueSize);
    const bool opened = probe != nullptr;
    ClosePort(probe);
    reasons.push_back(opened ? "" : ReasonText(FailureOf(name)));
  }
  return reasons;
}

IdentityLookup SystemIdentities(const SystemPortLister& ports) {
  return ListedIdentities(ports);
}

std::string ExplainPortOpenFailure(const std::string& name) {
  return ExplanationText(name, FailureOf(name));
}

}  // namespace qv
