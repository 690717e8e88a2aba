#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "link/sleeper.h"
#include "sim/pty_device.h"

namespace qv::test {

// The host's sleeper for sessions against simulated devices on
// pseudo-terminals. The receive routines give up after a number of empty polls
// in a row; with real sleeps, a loaded machine that keeps a device's thread
// waiting lets those polls run out before the device could answer. This one
// first waits until every device is quiet (it took in what the host wrote and
// sent all it may send now), so an empty poll is only ever counted while the
// devices are silent: they have nothing more to say, or pause on purpose.
// Then it returns without sleeping: the limits count polls, and while a device
// pauses, polls run out long before the pause ends, however slow the machine.
// Sessions on several threads may share it.
class QuietSleeper : public Sleeper {
 public:
  explicit QuietSleeper(std::vector<sim::PtyDevice*> devices) : devices_(std::move(devices)) {}

  void SleepMs(int /*milliseconds*/) override {
    ++sleeps;
    for (sim::PtyDevice* device : Devices()) AwaitQuiet(*device);
  }

  // A device started later (plugged in while the session runs).
  void Also(sim::PtyDevice& device) {
    std::lock_guard lock(mutex_);
    devices_.push_back(&device);
  }

  std::atomic<int> sleeps{0};
  // Waits that ran into the safety limit instead of seeing a device quiet.
  std::atomic<int> unsettled{0};

 private:
  using Clock = std::chrono::steady_clock;

  void AwaitQuiet(sim::PtyDevice& device) {
    if (Clock::now() < PauseEnd(device)) return;  // nothing comes before its pause ends
    const std::optional<Clock::time_point> until = device.WaitUntilQuiet();
    if (!until) {
      ++unsettled;
      return;
    }
    // Only a pause holds whatever the host sends next; "never" ends with it.
    if (*until != Clock::time_point::max()) SetPauseEnd(device, *until);
  }
  std::vector<sim::PtyDevice*> Devices() {
    std::lock_guard lock(mutex_);
    return devices_;
  }
  Clock::time_point PauseEnd(sim::PtyDevice& device) {
    std::lock_guard lock(mutex_);
    return pauseEnds_[&device];
  }
  void SetPauseEnd(sim::PtyDevice& device, Clock::time_point end) {
    std::lock_guard lock(mutex_);
    pauseEnds_[&device] = end;
  }

  std::vector<sim::PtyDevice*> devices_;
  std::mutex mutex_;
  std::map<const sim::PtyDevice*, Clock::time_point> pauseEnds_;
};

}  // namespace qv::test
