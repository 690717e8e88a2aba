#pragma once

namespace qv {

// The pauses of the receive loops. Their idle limits count polls, not time,
// so tests substitute a sleeper that only counts.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void SleepMs(int milliseconds) = 0;
};

class RealSleeper : public Sleeper {
 public:
  void SleepMs(int milliseconds) override;
};

}  // namespace qv
