// The Windows sleepers: whichever way they wait, no wait ends before the time
// it asked for (the polls must never run faster than their limits assume).
// How much longer a wait lasts depends on the machine's load and is measured
// by the exchange benchmark, not here.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "link/sleeper.h"
#include "link/sleeper_win32.h"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;

double WaitedMs(Sleeper& sleeper, int milliseconds) {
  const auto start = Clock::now();
  sleeper.SleepMs(milliseconds);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each wait at least as long as asked, less `slackMs`, inside a span of fine
// waits as the exchanges make them.
void ExpectWaitsNoShorterThanAsked(Sleeper& sleeper, double slackMs) {
  FineWaits fine(sleeper);
  for (int milliseconds : {1, 2, 10}) {
    for (int i = 0; i < 5; ++i) EXPECT_GE(WaitedMs(sleeper, milliseconds), milliseconds - slackMs);
  }
}

TEST(Win32Sleepers, NoWaitEndsEarly) {
  // Sleep may end at the first tick of its clock, which the 1 ms period puts
  // up to 1 ms early; the timer ends after its due time.
  win32::PeriodSleeper period;
  ExpectWaitsNoShorterThanAsked(period, 1.0);
  std::unique_ptr<win32::TimerSleeper> timer = win32::TimerSleeper::Create();
  if (timer) ExpectWaitsNoShorterThanAsked(*timer, 0.0);
  RealSleeper real;
  ExpectWaitsNoShorterThanAsked(real, timer ? 0.0 : 1.0);
}

TEST(Win32Sleepers, ThreadsSharingTheTimerSleeperKeepTheirOwnWaits) {
  std::unique_ptr<win32::TimerSleeper> timer = win32::TimerSleeper::Create();
  if (!timer) GTEST_SKIP() << "this system makes no high-resolution timer";
  // A long wait and many short ones at once: a timer re-armed by a short wait
  // would end the long one early.
  double longWait = 0;
  std::thread waiter([&] { longWait = WaitedMs(*timer, 30); });
  for (int i = 0; i < 20; ++i) EXPECT_GE(WaitedMs(*timer, 1), 1.0);
  waiter.join();
  EXPECT_GE(longWait, 30.0);
}

}  // namespace
}  // namespace qv::test
