#include <windows.h>

#include <atomic>

#include "app/cli/console.h"

namespace qv::cli {

namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> finished{false};

bool EndsProcessOnReturn(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
         event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  interrupted = true;
  if (EndsProcessOnReturn(event)) {
    // The process ends when this returns: give the command its chance to
    // finish the capture file and release the port first.
    for (int waited = 0; waited < 450 && !finished; ++waited) Sleep(10);
  }
  return TRUE;  // handled: the command ends by itself and releases the port
}

}  // namespace

void InstallInterruptHandler() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void MarkCommandFinished() {
  finished = true;
}

bool InterruptRequested() {
  return interrupted;
}

void SetInterruptRequested(bool requested) {
  interrupted = requested;
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace qv::cli
