#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "link/sleeper.h"

namespace qv {

// Sleep itself rather than std::this_thread::sleep_for, whose 1 ms sleeps
// through MinGW's C++ runtime took about 2 ms on average under Wine against
// 1.1 ms for Sleep(1): the polling loops' idle time nearly doubled.
void RealSleeper::SleepMs(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace qv
