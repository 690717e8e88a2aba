/*
 * Runs the simulated device on a pseudo-terminal, set up for the chosen line, and opens ports on
 * that terminal's path.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_device.h"
#include "sim/pty_device.h"

namespace qv::bench {

namespace {

class PtyBenchDevice : public BenchDevice {
 public:
  explicit PtyBenchDevice(const sim::PtyOptions& options) : device_(options) {}
  // Must succeed before Open or Where mean anything; StartBenchDevice drops the device when it
  // fails.
  bool Start() { return device_.Start(); }
  PortHandle Open() override {
    return OpenPort(device_.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
  }
  std::string Where() const override { return device_.PortPath(); }

 private:
  sim::PtyDevice device_;
};

}  // namespace

std::unique_ptr<BenchDevice> StartBenchDevice(Line line) {
  sim::PtyOptions options;
  // kUnpaced leaves both options false; each other line sets exactly one.
  options.lineTime = line == Line::kPaced;
  options.usbAdapter = line == Line::kUsbAdapter;
  auto device = std::make_unique<PtyBenchDevice>(options);
  if (!device->Start()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return nullptr;
  }
  return device;
}

}  // namespace qv::bench
