#include <windows.h>

#include <atomic>

#include "app/cli/console.h"

namespace qv::cli {

namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD) {
  interrupted = true;
  return TRUE;  // handled: the command ends by itself and releases the port
}

std::string DevicePath(const std::string& name) {
  return name.rfind("\\\\.\\", 0) == 0 ? name : "\\\\.\\" + name;
}

}  // namespace

void InstallInterruptHandler() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool InterruptRequested() {
  return interrupted;
}

void SetInterruptRequested(bool requested) {
  interrupted = requested;
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

std::string DescribeOpenFailure(const std::string& name) {
  const std::string path = DevicePath(name);
  HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (port != INVALID_HANDLE_VALUE) {
    CloseHandle(port);
    return "cannot open " + name +
           " as a serial port at 19200 8N1 (the driver refused the settings)";
  }
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    return "no such port: " + name +
           " does not exist (is the device plugged in? `qvctl ports` lists the ports)";
  }
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    return "port busy: " + name + " is held by another program; close it or pick another port";
  }
  return "cannot open " + name + ": system error " + std::to_string(error);
}
}  // namespace qv::cli
