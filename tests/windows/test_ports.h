#pragma once

// The ports that scripts/test-windows.sh maps into the Wine prefix: a
// simulated device, and a line that nobody answers on. Never a real device:
// the tests write parameter blocks to whatever answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "link/serial_port_win32.h"
#include "windows/wine.h"

namespace qv::test {

// "" when the variable is not set (the tests were started by hand).
inline std::string PortFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? value : "";
}

inline std::string DevicePortName() {
  return PortFromEnvironment("QV_TEST_DEVICE_PORT");
}
inline std::string SilentPortName() {
  return PortFromEnvironment("QV_TEST_SILENT_PORT");
}

}  // namespace qv::test

#define QV_REQUIRE_PORT(name)                                                               \
  do {                                                                                      \
    if ((name).empty()) GTEST_SKIP() << "no test port mapped: run scripts/test-windows.sh"; \
  } while (0)
