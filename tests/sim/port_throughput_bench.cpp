// How fast the port layer takes a device that sends as fast as it can, read
// one byte at a time with a 10 ms sleep whenever nothing is waiting, in two
// ways: asking what is waiting before every byte (the receive routines), and
// asking once and then reading that many (the oscillogram capture). Prints
// figures; asserts nothing.
//
//   port_throughput_bench [MiB]   (default 16; the first way gets an eighth)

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
  long long asks = 0;
  long long sleeps = 0;
  double seconds = 0;
};

Figures Capture(qv::SerialPort& port, long long expected, bool askEveryByte) {
  Figures f;
  const auto start = Clock::now();
  int idle = 0;
  int waiting = 0;
  while (f.bytes < expected && idle < 525) {
    if (askEveryByte || waiting <= 0) {
      waiting = port.BytesWaiting();
      ++f.asks;
    }
    std::uint8_t b;
    if (waiting > 0 && port.ReadBytes(&b, 1) == 1) {
      --waiting;
      ++f.bytes;
      idle = 0;
    } else {
      waiting = 0;
      ++f.sleeps;
      ++idle;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const long long mib = argc > 1 ? std::atoll(argv[1]) : 16;
  for (bool askEveryByte : {true, false}) {
    const long long size = askEveryByte ? (mib << 20) / 8 : mib << 20;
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
    const Figures f = Capture(*port, size, askEveryByte);
    std::printf(
        "%-26s %9lld bytes in %6.2f s = %7.2f MiB/s, %6.0f ns/byte, %lld asks, %lld sleeps\n",
        askEveryByte ? "ask before every byte:" : "ask once, read that many:", f.bytes, f.seconds,
        static_cast<double>(f.bytes) / f.seconds / (1 << 20),
        f.seconds * 1e9 / static_cast<double>(f.bytes ? f.bytes : 1), f.asks, f.sleeps);
  }
  return 0;
}
