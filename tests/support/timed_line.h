#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>

#include "sim/engine.h"
#include "support/fake_port.h"

namespace qv::test {

// The device's side of a line on the counting sleeper's clock: answers are
// queued byte by byte with the times they arrive (after whatever is still on
// its way, with the answer's delay and pauses), and a hang-up closes the line
// for good from its moment on.
class TimedLine {
 public:
  struct Pending {
    long long atMs;
    std::uint8_t byte;
  };

  explicit TimedLine(const CountingSleeper& clock) : clock_(clock) {}

  bool HungUp() const { return hangUpAtMs_ >= 0 && clock_.elapsedMs >= hangUpAtMs_; }
  long long HangUpAtMs() const { return hangUpAtMs_; }

  // Bytes that have arrived and are not read yet.
  int Arrived() const {
    if (HungUp()) return 0;
    int n = 0;
    for (const auto& p : queue_) {
      if (p.atMs > clock_.elapsedMs) break;
      ++n;
    }
    return n;
  }
  int Read(std::uint8_t* buffer, int count) {
    if (HungUp()) return 0;
    int n = 0;
    while (n < count && !queue_.empty() && queue_.front().atMs <= clock_.elapsedMs) {
      buffer[n++] = queue_.front().byte;
      queue_.pop_front();
    }
    return n;
  }
  int DiscardArrived() {
    const int n = Arrived();
    queue_.erase(queue_.begin(), queue_.begin() + n);
    return n;
  }

  // Queues `answer`, sent at `now`; `onByte(time, byte)` sees each byte put
  // on the line (none after a hang-up).
  void Schedule(const sim::Answer& answer, long long now,
                const std::function<void(long long, std::uint8_t)>& onByte = {}) {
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
      if (i < bytes.size()) {
        queue_.push_back({t, bytes[i]});
        if (onByte) onByte(t, bytes[i]);
      }
    }
  }

  // Everything queued, arrived or still on its way.
  const std::deque<Pending>& Queue() const { return queue_; }

 private:
  const CountingSleeper& clock_;
  std::deque<Pending> queue_;
  long long hangUpAtMs_ = -1;
};

}  // namespace qv::test
