#pragma once

#include <memory>

namespace qv {

// The pauses of the receive loops. Their idle limits count polls, not time,
// so tests substitute a sleeper that only counts.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void SleepMs(int milliseconds) = 0;

  // Called around each exchange and capture, through FineWaits below. A
  // sleeper whose short waits need a finer system clock asks for it here, so
  // the clock is fine only while the link polls, not for as long as a port
  // is open.
  virtual void BeginFineWaits() {}
  virtual void EndFineWaits() {}
};

// One exchange's or capture's span of fine waits.
class FineWaits {
 public:
  explicit FineWaits(Sleeper& sleeper) : sleeper_(sleeper) { sleeper_.BeginFineWaits(); }
  ~FineWaits() { sleeper_.EndFineWaits(); }
  FineWaits(const FineWaits&) = delete;
  FineWaits& operator=(const FineWaits&) = delete;

 private:
  Sleeper& sleeper_;
};

// The system's waits, as close to the asked time as the system allows and
// never shorter. On Windows the system clock ticks every 15.6 ms unless asked
// otherwise, so a 1 ms wait goes to a high-resolution timer there, or, on a
// system without one, to Sleep with the clock set to 1 ms while fine waits
// are asked for. Threads may share one.
class RealSleeper : public Sleeper {
 public:
  RealSleeper();
  ~RealSleeper() override;
  RealSleeper(const RealSleeper&) = delete;
  RealSleeper& operator=(const RealSleeper&) = delete;

  void SleepMs(int milliseconds) override;
  void BeginFineWaits() override;
  void EndFineWaits() override;

  // How the waits are made, for benchmark headings.
  const char* Method() const;

 private:
  class Waits;  // the platform's own
  std::unique_ptr<Waits> waits_;
};

}  // namespace qv
