#include <csignal>

#include "app/cli/console.h"

namespace qv::cli {

namespace {

// The one process-wide flag: a signal handler may touch nothing else.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
  interrupted = 1;
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
  return interrupted != 0;
}

void SetInterruptRequested(bool requested) {
  interrupted = requested ? 1 : 0;
}

void UseUtf8Console() {}

}  // namespace qv::cli
