#include <chrono>
#include <thread>

#include "link/sleeper.h"

namespace qv {

// Linux's sleeps are as fine as asked: nothing to keep.
class RealSleeper::Waits {};

RealSleeper::RealSleeper() = default;
RealSleeper::~RealSleeper() = default;

void RealSleeper::SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void RealSleeper::BeginFineWaits() {}
void RealSleeper::EndFineWaits() {}

const char* RealSleeper::Method() const {
  return "sleep_for";
}

}  // namespace qv
