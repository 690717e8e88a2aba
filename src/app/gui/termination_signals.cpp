#include "app/gui/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace qv {

namespace {

// The write end of the pipe, the only thing the handler touches.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnTerminationSignal(int) {
  const int savedErrno = errno;
  const int fd = signalPipe.load();
  const char byte = 1;
  if (fd >= 0) {
    const ssize_t written = ::write(fd, &byte, 1);  // a full pipe already holds a request
    static_cast<void>(written);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep ending it
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  signalPipe.store(pipe_[1]);
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int k = 0; k < 3; ++k) sigaction(kSignals[k], &action, &before_[k]);
}

TerminationSignals::~TerminationSignals() {
  if (pipe_[0] < 0) return;
  for (int k = 0; k < 3; ++k) sigaction(kSignals[k], &before_[k], nullptr);
  signalPipe.store(-1);
  delete notifier_;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

// Several signals before the loop looks are one request.
void TerminationSignals::Drain() {
  char bytes[16];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  if (onSignal_) onSignal_();
}

}  // namespace qv
