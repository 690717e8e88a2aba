#include "link/sleeper.h"

#include <chrono>
#include <thread>

namespace qv {

void RealSleeper::SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace qv
