#pragma once

#include "link/serial_port.h"
#include "sim/engine.h"
#include "support/fake_port.h"
#include "support/timed_line.h"

namespace qv::test {

// A port wired straight to the simulated device's engine, on the counting
// sleeper's clock: what the program writes is fed to the engine at once, and
// the answers become readable with the engine's pauses. No pseudo-terminal and
// no real time, so whole sessions run instantly and deterministically.
class EnginePort : public SerialPort {
 public:
  EnginePort(sim::Engine& engine, const CountingSleeper& clock)
      : engine_(engine), clock_(clock), line_(clock) {}

  int BytesWaiting() override { return line_.Arrived(); }
  int ReadBytes(std::uint8_t* buffer, int count) override { return line_.Read(buffer, count); }
  int WriteBytes(const std::uint8_t* bytes, int count) override {
    if (line_.HungUp()) return 0;
    if (writeLimit >= 0 && count > writeLimit) count = writeLimit;
    const long long now = clock_.elapsedMs;
    for (const sim::Answer& answer : engine_.Feed(bytes, static_cast<size_t>(count), now)) {
      line_.Schedule(answer, now);
    }
    return count;
  }
  int Purge() override { return line_.DiscardArrived(); }

  bool HungUp() const { return line_.HungUp(); }

  int writeLimit = -1;  // >= 0: at most this many bytes of each write go out

 private:
  sim::Engine& engine_;
  const CountingSleeper& clock_;
  TimedLine line_;
};

}  // namespace qv::test
