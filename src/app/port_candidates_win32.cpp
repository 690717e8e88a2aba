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

// Why a probe or an open of `name` failed, from the error of a plain open.
std::string FailureReason(const std::string& name) {
  switch (const DWORD error = OpenError(name)) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "in use by another program";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "no such port";
    case ERROR_SUCCESS:
      return "does not accept the device's line settings";
    default:
      return "cannot be opened (system error " + std::to_string(error) + ")";
  }
}

}  // namespace

std::vector<std::string> PortCandidates() {
  std::vector<std::string> names;
  for (int n = 1; n <= 55; ++n) names.push_back("COM" + std::to_string(n));
  return names;
}

std::vector<PortSurvey> SurveyPorts(const std::vector<std::string>& candidates) {
  std::vector<PortSurvey> surveys;
  for (const std::string& name : candidates) {
    PortHandle probe = OpenPort(name, kProbeQueueSize, kProbeQueueSize);
    const bool listed = probe != nullptr;
    ClosePort(probe);
    surveys.push_back({name, listed, listed ? "" : FailureReason(name)});
  }
  return surveys;
}

std::string ExplainPortOpenFailure(const std::string& name) {
  const std::string reason = FailureReason(name);
  if (reason == "in use by another program") {
    return name + " is in use by another program (Windows does not say which); close it first";
  }
  if (reason == "no such port") {
    return name +
           " does not exist: check that the device is plugged in, and its number under "
           "Ports in the Device Manager";
  }
  if (reason == "does not accept the device's line settings") {
    return name + " does not accept the device's line settings (19200 8N1)";
  }
  return name + " " + reason;
}

}  // namespace qv
