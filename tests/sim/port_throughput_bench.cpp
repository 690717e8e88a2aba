// How fast the port layer takes a device that sends as fast as it can, read
// the way the oscillogram capture reads: ask what is waiting, take one byte,
// and sleep 10 ms whenever nothing is waiting. Prints figures; asserts nothing.
//
//   port_throughput_bench [MiB]   (default 16)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "link/serial_port.h"
#include "sim/pty_device.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  long long bytes = 0;
  long long polls = 0;
  long long sleeps = 0;
  double seconds = 0;
};

Figures Capture(qv::SerialPort& port, long long expected, int sleepMs) {
  Figures f;
  const auto start = Clock::now();
  int idle = 0;
  while (f.bytes < expected && idle < 525) {
    ++f.polls;
    if (port.BytesWaiting() > 0) {
      std::uint8_t b;
      f.bytes += port.ReadBytes(&b, 1);
      idle = 0;
    } else {
      ++f.sleeps;
      ++idle;
      if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const long long mib = argc > 1 ? std::atoll(argv[1]) : 16;
  const long long size = mib << 20;
  for (int sleepMs : {10, 0}) {
    qv::sim::PtyDevice dev;
    if (!dev.Start()) {
      std::fprintf(stderr, "no pseudo-terminal\n");
      return 1;
    }
    dev.engine().SetOscillogram(1, qv::sim::Bytes(static_cast<size_t>(size), 'x'));
    qv::PortHandle port = qv::OpenPort(dev.PortPath(), qv::kDeviceQueueSize, qv::kDeviceQueueSize);
    if (!port) {
      std::fprintf(stderr, "cannot open %s\n", dev.PortPath().c_str());
      return 1;
    }
    const std::uint8_t request = 1;
    port->WriteBytes(&request, 1);
    const Figures f = Capture(*port, size, sleepMs);
    std::printf(
        "%lld MiB, %2d ms sleep per empty poll: %lld bytes in %.2f s = %.2f MiB/s, %.0f ns per "
        "byte, %lld empty polls\n",
        mib, sleepMs, f.bytes, f.seconds, f.bytes / f.seconds / (1 << 20),
        f.seconds * 1e9 / static_cast<double>(f.bytes ? f.bytes : 1), f.sleeps);
  }
  return 0;
}
