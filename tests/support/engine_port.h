#pragma once

#include <algorithm>
#include <deque>

#include "link/serial_port.h"
#include "sim/engine.h"
#include "support/fake_port.h"

namespace qv::test {

// A port wired straight to the simulated device's engine, on the counting
// sleeper's clock: what the program writes is fed to the engine at once, and
// the answers become readable with the engine's pauses. No pseudo-terminal and
// no real time, so whole sessions run instantly and deterministically.
class EnginePort : public SerialPort {
 public:
  EnginePort(sim::Engine& engine, const CountingSleeper& clock) : engine_(engine), clock_(clock) {}

  int BytesWaiting() override {
    if (HungUp()) return 0;
    int n = 0;
    for (const auto& p : queue_) {
      if (p.atMs > clock_.elapsedMs) break;
      ++n;
    }
    return n;
  }
  int ReadBytes(std::uint8_t* buffer, int count) override {
    if (HungUp()) return 0;
    int n = 0;
    while (n < count && !queue_.empty() && queue_.front().atMs <= clock_.elapsedMs) {
      buffer[n++] = queue_.front().byte;
      queue_.pop_front();
    }
    return n;
  }
  int WriteBytes(const std::uint8_t* bytes, int count) override {
    if (HungUp()) return 0;
    long long now = clock_.elapsedMs;
    for (const sim::Answer& answer : engine_.Feed(bytes, static_cast<size_t>(count), now)) {
      Schedule(answer, now);
    }
    return count;
  }
  int Purge() override {
    int n = BytesWaiting();
    for (int i = 0; i < n; ++i) queue_.pop_front();
    return n;
  }

  bool HungUp() const { return hangUpAtMs_ >= 0 && clock_.elapsedMs >= hangUpAtMs_; }

 private:
  void Schedule(const sim::Answer& answer, long long now) {
    long long t = std::max(now, queue_.empty() ? now : queue_.back().atMs) + answer.delayMs;
    const sim::Bytes& bytes = *answer.bytes;
    size_t pause = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
      while (pause < answer.pauses.size() && answer.pauses[pause].before == static_cast<int>(i)) {
        t += answer.pauses[pause++].ms;
      }
      if (answer.hangUpAfter == static_cast<int>(i)) {
        if (hangUpAtMs_ < 0) hangUpAtMs_ = t;
        return;
      }
      if (i < bytes.size()) queue_.push_back({t, bytes[i]});
    }
  }

  struct Pending {
    long long atMs;
    std::uint8_t byte;
  };
  sim::Engine& engine_;
  const CountingSleeper& clock_;
  std::deque<Pending> queue_;
  long long hangUpAtMs_ = -1;
};

}  // namespace qv::test
