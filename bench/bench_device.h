#pragma once

#include <memory>
#include <string>

#include "link/serial_port.h"

namespace qv::bench {

// The simulated device the exchange benchmark talks to, and the program's own
// port to it. On Linux the benchmark starts the device on a pseudo-terminal;
// on Windows (under Wine) scripts/test-windows.sh serves it as a COM port.
class BenchDevice {
 public:
  virtual ~BenchDevice() = default;
  // The port opened with the device's settings; nullptr when there is none.
  virtual PortHandle Open() = 0;
  // Where the port is, for the figures' heading.
  virtual std::string Where() const = 0;
};

// How the device's answers reach the port.
enum class Line {
  kUnpaced,     // at once
  kPaced,       // at 19200 baud
  kUsbAdapter,  // at once, but through a USB-serial adapter's 16 ms timer
};

// The device on such a line; nullptr, with the reason on stderr, when none is
// to be had.
std::unique_ptr<BenchDevice> StartBenchDevice(Line line);

}  // namespace qv::bench
