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

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "link/sleeper.h"

namespace qv::win32 {

// Waits on high-resolution waitable timers (Windows 10 1803 and later), which
// end close to their due time whatever the system clock's tick. Close is not
// exact: a timer ends late by a rounding of its own (under Wine a timer due in
// 0.5 ms ended after 0.55 ms at one time and 1.13 ms at another), and a poll
// of 1 ms that ends 0.1 ms late adds a tenth to every exchange. So the sleeper
// learns how late its timers end, sets each that much early, and spins off
// what is left: a wait ends within a few hundredths of a millisecond of its
// time and never before it, and spins only as long as the timers are late.
// Each wait takes a timer of its own from a pool, so threads that share the
// sleeper never re-arm each other's timer.
class TimerSleeper final : public Sleeper {
 public:
  // nullptr when the system makes no high-resolution timer.
  static std::unique_ptr<TimerSleeper> Create();
  ~TimerSleeper() override;
  TimerSleeper(const TimerSleeper&) = delete;
  TimerSleeper& operator=(const TimerSleeper&) = delete;

  void SleepMs(int milliseconds) override;

 private:
  using Clock = std::chrono::steady_clock;

  explicit TimerSleeper(HANDLE first);
  // Waits on a timer until shortly before `end`; false when no timer could
  // be had or set.
  bool WaitOnTimer(Clock::time_point end);
  void Learn(Clock::duration lateness);
  HANDLE TakeTimer();
  void GiveBack(HANDLE timer);

  std::mutex mutex_;
  std::vector<HANDLE> idle_;  // timers no wait is using
  // How much earlier than a wait's end its timer is due, in clock ticks.
  std::atomic<Clock::rep> lead_{0};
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
