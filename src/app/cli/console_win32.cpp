#include <windows.h>

#include <atomic>

#include "app/cli/console.h"

namespace qv::cli {

namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD) {
  interrupted = true;
  return TRUE;  // handled: the command ends by itself and releases the port
}

}  // namespace

void InstallInterruptHandler() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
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
