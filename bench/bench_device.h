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

// A device that answers at once (`paced` false), or one that paces its
// answers at 19200 baud; nullptr, with the reason on stderr, when none is to
// be had.
std::unique_ptr<BenchDevice> StartBenchDevice(bool paced);

}  // namespace qv::bench
