#pragma once

// Windows only: the two ways the real sleeper waits, apart so that tests can
// try each on any system.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "link/sleeper.h"

namespace qv::win32 {

// Waits on high-resolution waitable timers (Windows 10 1803 and later), which
// end close to their due time whatever the system clock's tick. Each wait
// takes a timer of its own from a pool, so threads that share the sleeper
// never re-arm each other's timer.
class TimerSleeper final : public Sleeper {
 public:
  // nullptr when the system makes no high-resolution timer.
  static std::unique_ptr<TimerSleeper> Create();
  ~TimerSleeper() override;
  TimerSleeper(const TimerSleeper&) = delete;
  TimerSleeper& operator=(const TimerSleeper&) = delete;

  void SleepMs(int milliseconds) override;

 private:
  explicit TimerSleeper(HANDLE first);
  // False when no timer could be had or set.
  bool WaitOnTimer(int milliseconds);
  HANDLE TakeTimer();
  void GiveBack(HANDLE timer);

  std::mutex mutex_;
  std::vector<HANDLE> idle_;  // timers no wait is using
};

// Sleep, with the system clock set to 1 ms (timeBeginPeriod) from
// BeginFineWaits to EndFineWaits only: a finer clock costs the whole machine
// power, so it is not kept for as long as a port is open. Spans may nest and
// overlap across threads; the system counts them.
class PeriodSleeper final : public Sleeper {
 public:
  void SleepMs(int milliseconds) override;
  void BeginFineWaits() override;
  void EndFineWaits() override;
};

}  // namespace qv::win32
