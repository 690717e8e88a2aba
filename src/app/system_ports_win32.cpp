// The system's list of serial ports on Windows, read without opening any:
// the SERIALCOMM registry key names every port there is (any number, not
// only COM1..COM55), and the Ports device class tells what is behind each.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// clang-format off
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
#include <cfgmgr32.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "app/port_candidates.h"
#include "app/setup_device.h"
#include "link/serial_port_win32.h"

namespace qv {

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// A registry string of `size` bytes, without the terminating zeros.
std::wstring RegistryText(const std::vector<wchar_t>& buffer, DWORD size) {
  std::wstring text(buffer.data(), size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// The port names under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM ("COM7"): one
// value per port the system has now.
std::vector<std::string> SerialCommNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS) {
    return names;
  }
  std::vector<wchar_t> valueName(256), data(256);
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    DWORD type = 0, size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    const LONG result = RegEnumValueW(key, index, valueName.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result == ERROR_SUCCESS && type == REG_SZ) names.push_back(Utf8(RegistryText(data, size)));
  }
  RegCloseKey(key);
  return names;
}

// A device property as text; a list of strings (REG_MULTI_SZ) joined by spaces.
std::string DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  std::vector<wchar_t> buffer(512);
  DWORD type = 0, size = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(
          set, &device, property, &type, reinterpret_cast<BYTE*>(buffer.data()),
          static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), &size)) {
    return {};
  }
  std::wstring text = RegistryText(buffer, size);
  for (wchar_t& c : text) {
    if (c == L'\0') c = L' ';
  }
  return Utf8(text);
}

// The instance id of the device `device` is part of; "" when none is known.
std::string ParentId(const SP_DEVINFO_DATA& device) {
  DEVINST parent = 0;
  std::vector<wchar_t> buffer(512);
  if (CM_Get_Parent(&parent, device.DevInst, 0) != CR_SUCCESS ||
      CM_Get_Device_IDW(parent, buffer.data(), static_cast<ULONG>(buffer.size()), 0) !=
          CR_SUCCESS) {
    return {};
  }
  return Utf8(buffer.data());
}

std::string InstanceId(HDEVINFO set, SP_DEVINFO_DATA& device) {
  std::vector<wchar_t> buffer(512);
  if (!SetupDiGetDeviceInstanceIdW(set, &device, buffer.data(), static_cast<DWORD>(buffer.size()),
                                   nullptr)) {
    return {};
  }
  return Utf8(buffer.data());
}

// The PortName value of the device's own key ("COM7").
std::string PortNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
  if (key == INVALID_HANDLE_VALUE) return {};
  std::vector<wchar_t> buffer(64);
  DWORD type = 0, size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  const LONG result = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? Utf8(RegistryText(buffer, size)) : "";
}

// The present devices of the Ports class.
std::vector<SetupDevice> PortsClassDevices() {
  std::vector<SetupDevice> devices;
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return devices;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    devices.push_back({PortNameOf(set, device), DeviceProperty(set, device, SPDRP_FRIENDLYNAME),
                       DeviceProperty(set, device, SPDRP_MFG),
                       DeviceProperty(set, device, SPDRP_HARDWAREID), InstanceId(set, device),
                       DeviceProperty(set, device, SPDRP_ENUMERATOR_NAME), ParentId(device)});
  }
  SetupDiDestroyDeviceInfoList(set);
  return devices;
}

// The highest COM number a port name may have.
constexpr int kHighestComNumber = 255;

// Whether a port of that name is there, as an exclusive open (closed at once)
// finds: it opens, or another program holds it.
bool AnswersOpen(const std::string& name) {
  HANDLE handle = CreateFileA(win32::DevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
  }
  CloseHandle(handle);
  return true;
}

// Ports the system's list leaves out: a port Wine maps to a terminal, or one
// of a driver that registers none, is only a name that an open reaches. Such
// names are tried as every port is probed; a name on the system's list is
// never tried here, so a Bluetooth port (always on it) is not opened. On a
// desk where the list is complete, each try fails at once: no such name.
void AddPortsOffTheList(std::vector<PortInfo>& ports) {
  for (int number = 1; number <= kHighestComNumber; ++number) {
    const std::string name = "COM" + std::to_string(number);
    const bool listed = std::any_of(ports.begin(), ports.end(),
                                    [&name](const PortInfo& port) { return port.name == name; });
    if (listed || !AnswersOpen(name)) continue;
    PortInfo port;
    port.name = name;
    ports.push_back(port);
  }
  // COM ports in number order, any other names after them, as the list has them.
  const auto order = [](const PortInfo& port) {
    const int number = ComNumber(port.name);
    return number < 0 ? kHighestComNumber + 1 : number;
  };
  std::stable_sort(ports.begin(), ports.end(),
                   [&order](const PortInfo& a, const PortInfo& b) { return order(a) < order(b); });
}

}  // namespace

std::vector<PortInfo> SystemPorts() {
  return JoinPortLists(SerialCommNames(), PortsClassDevices());
}

std::vector<PortInfo> DiscoverablePorts() {
  std::vector<PortInfo> ports = SystemPorts();
  AddPortsOffTheList(ports);
  return ports;
}

}  // namespace qv
