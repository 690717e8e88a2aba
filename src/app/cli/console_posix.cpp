#include <atomic>
#include <csignal>

#include "app/cli/console.h"

namespace qv::cli {

namespace {

// The one process-wide flag: a signal handler may touch nothing else, and an
// atomic only when it needs no lock.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

}  // namespace

// Ctrl+C, a kill and the terminal going away (SIGHUP) all end the command the
// same way: a capture under way ends with its file complete, the port is
// released, and no temporary file stays behind.
void InstallInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// A signal only raises the flag; nothing waits for the command to end.
void MarkCommandFinished() {}

bool InterruptRequested() {
  return interrupted.load();
}

void SetInterruptRequested(bool requested) {
  interrupted.store(requested);
}

void UseUtf8Console() {}

}  // namespace qv::cli
