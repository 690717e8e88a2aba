#include "link/sleeper_win32.h"

#include <mmsystem.h>

namespace qv {
namespace win32 {
namespace {

// Windows 10 1803 and later; older MinGW headers do not name it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The finest period timeBeginPeriod offers, and what the polls need.
constexpr UINT kFinePeriodMs = 1;

HANDLE NewHighResolutionTimer() {
  return CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                TIMER_ALL_ACCESS);
}

}  // namespace

std::unique_ptr<TimerSleeper> TimerSleeper::Create() {
  HANDLE first = NewHighResolutionTimer();
  if (first == nullptr) return nullptr;
  return std::unique_ptr<TimerSleeper>(new TimerSleeper(first));
}

TimerSleeper::TimerSleeper(HANDLE first) : idle_{first} {}

TimerSleeper::~TimerSleeper() {
  for (HANDLE timer : idle_) CloseHandle(timer);
}

void TimerSleeper::SleepMs(int milliseconds) {
  if (milliseconds <= 0) return;
  // Never shorter than asked, only coarser.
  if (!WaitOnTimer(milliseconds)) ::Sleep(static_cast<DWORD>(milliseconds));
}

bool TimerSleeper::WaitOnTimer(int milliseconds) {
  HANDLE timer = TakeTimer();
  // Negative: relative to now, in units of 100 ns.
  LARGE_INTEGER due;
  due.QuadPart = -10000LL * milliseconds;
  const bool set =
      timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0;
  if (set) WaitForSingleObject(timer, INFINITE);
  GiveBack(timer);
  return set;
}

HANDLE TimerSleeper::TakeTimer() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      HANDLE timer = idle_.back();
      idle_.pop_back();
      return timer;
    }
  }
  return NewHighResolutionTimer();
}

void TimerSleeper::GiveBack(HANDLE timer) {
  if (timer == nullptr) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(timer);
}

// Sleep itself rather than std::this_thread::sleep_for, whose 1 ms sleeps
// through MinGW's C++ runtime took about 2 ms on average under Wine against
// 1.1 ms for Sleep(1).
void PeriodSleeper::SleepMs(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

void PeriodSleeper::BeginFineWaits() {
  timeBeginPeriod(kFinePeriodMs);
}

void PeriodSleeper::EndFineWaits() {
  timeEndPeriod(kFinePeriodMs);
}

}  // namespace win32

// The high-resolution timer where the system has one, else Sleep with the
// clock made fine around each exchange and capture.
class RealSleeper::Waits {
 public:
  Waits() : chosen_(win32::TimerSleeper::Create()), highResolution_(chosen_ != nullptr) {
    if (!chosen_) chosen_ = std::make_unique<win32::PeriodSleeper>();
  }
  Sleeper& Chosen() { return *chosen_; }
  bool HighResolution() const { return highResolution_; }

 private:
  std::unique_ptr<Sleeper> chosen_;
  bool highResolution_;
};

RealSleeper::RealSleeper() : waits_(std::make_unique<Waits>()) {}
RealSleeper::~RealSleeper() = default;

void RealSleeper::SleepMs(int milliseconds) {
  waits_->Chosen().SleepMs(milliseconds);
}

void RealSleeper::BeginFineWaits() {
  waits_->Chosen().BeginFineWaits();
}

void RealSleeper::EndFineWaits() {
  waits_->Chosen().EndFineWaits();
}

const char* RealSleeper::Method() const {
  return waits_->HighResolution() ? "high-resolution waitable timer"
                                  : "Sleep with timeBeginPeriod(1)";
}

}  // namespace qv
