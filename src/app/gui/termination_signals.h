#pragma once

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace qv {

// SIGTERM, SIGHUP and SIGINT, while an object of this class lives, call
// `onSignal` on the thread of the event loop (as the next event), instead of
// ending the process at once: a capture under way must stop with its file
// complete, not leave its temporary file behind. The handlers in place before
// come back when it goes. One at a time.
class TerminationSignals : public QObject {
 public:
  explicit TerminationSignals(std::function<void()> onSignal);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
  std::function<void()> onSignal_;
  int pipe_[2] = {-1, -1};  // the handler writes a byte, the loop reads it
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction before_[3] = {};
};

}  // namespace qv
