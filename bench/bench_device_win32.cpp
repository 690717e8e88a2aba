/*
 * Finds the simulated device as a COM port named by an environment variable that depends on the
 * line. Nothing is started here, so Open only opens that name and Where returns it.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "bench/bench_device.h"

namespace qv::bench {

namespace {

// A simulated device served by scripts/test-windows.sh as a COM port of the
// Wine prefix.
class ComBenchDevice : public BenchDevice {
 public:
  explicit ComBenchDevice(std::string name) : name_(std::move(name)) {}
  PortHandle Open() override { return OpenPort(name_, kDeviceQueueSize, kDeviceQueueSize); }
  std::string Where() const override { return name_; }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<BenchDevice> StartBenchDevice(Line line) {
  // One variable per line kind: paced, USB adapter, and QV_BENCH_PORT for the unpaced line.
  const char* variable = line == Line::kPaced       ? "QV_BENCH_PACED_PORT"
                         : line == Line::kUsbAdapter ? "QV_BENCH_USB_PORT"
                                                     : "QV_BENCH_PORT";
  const char* name = std::getenv(variable);
  // An unset variable and an empty one are refused alike, with the variable's name on stderr and
  // no device returned.
  if (name == nullptr || *name == '\0') {
    std::fprintf(stderr, "%s names no port: run scripts/test-windows.sh --bench\n", variable);
    return nullptr;
  }
  return std::make_unique<ComBenchDevice>(name);
}

}  // namespace qv::bench
