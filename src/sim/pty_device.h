#pragma once

// Serves the simulated device (engine.h) on a pseudo-terminal from a
// background thread, so the program's own port layer can open it like a real
// port:
//
//   qv::sim::PtyDevice dev;
//   dev.Start();                        // false when no pseudo-terminal can be had
//   auto port = qv::OpenPort(dev.PortPath(), 256, 256);
//   dev.engine().SetNextFaults({.cutAfter = 7});
//   ...
//   dev.Stop();                         // or let the destructor do it
//
// The line is raw on the device side from the start: no byte is translated or
// echoed in either direction (CR, LF, 0x03, 0x11, 0x13, 0x00, 0xFF all pass).
// Answers go out as fast as the pseudo-terminal takes them, unless lineTime
// paces them like the real 19200-baud line. With usbAdapter they reach the
// host the way a USB-serial adapter passes them on: held back and released in
// chunks when its 16 ms latency timer runs out, each chunk 1-2 ms late for its
// USB frame.
//
// A hang-up (the engine's hangUpAfter fault, HangUp(), or hangUpAfterAnswers)
// closes the device side: the port then reads as hung up. By default that is
// for good, and this object only waits for Stop(). With comeBackAfterMs >= 0
// the device behaves like a USB device unplugged and plugged in again: the
// link (options.link) disappears at the hang-up and, after that many
// milliseconds, a new pseudo-terminal is served and the link points at it.
// The engine (blocks, faults, logs) carries over.
//
// As on a real port, the exclusive flag (TIOCEXCL) that a host set goes when
// no host holds the line any more, also when the host was killed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/engine.h"

namespace qv::sim {

struct PtyOptions {
  EngineOptions engine{};
  // Pace answers like a 19200-baud line (about 0.52 ms a byte).
  bool lineTime = false;
  // Deliver like a USB-serial adapter: in chunks every 16 ms, 1-2 ms late.
  bool usbAdapter = false;
  // Longest wait, before a hang-up, for the host to take the bytes already sent.
  int hangUpDrainLimitMs = 2000;
  // A symbolic link kept pointing at the current port ("" for none). Only a
  // symbolic link is ever replaced or removed there, never another file.
  std::string link{};
  // After a hang-up: < 0 stay hung up; else serve a new pseudo-terminal after
  // this many milliseconds (0: at once, the link is re-pointed in one step).
  int comeBackAfterMs = -1;
  // > 0: hang up once this many answers of one line have gone out in full.
  int hangUpAfterAnswers = 0;
  // Called on the serving thread when an answer starts to go out (qvsim's log).
  std::function<void(const Answer&)> onAnswer{};
  // Called on the serving thread with the new port's path when the device
  // comes back.
  std::function<void(const std::string&)> onComeBack{};
};

class PtyDevice {
 public:
  explicit PtyDevice(PtyOptions options = {});
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  // Creates the pseudo-terminal (and the link) and starts serving; false if
  // that fails or it was started before. Failure() then says why.
  bool Start();
  // Stops serving, closes the line and removes the link; the port then reads
  // as hung up.
  void Stop();
  // Hangs up now, on demand (from any thread), as the hang-up fault would;
  // returns once the line is down.
  void HangUp();

  // The path to open, e.g. "/dev/pts/3"; empty before Start(). It changes
  // when the device comes back.
  std::string PortPath() const;
  const std::string& Failure() const { return failure_; }

  Engine& engine() { return engine_; }

  // Waits until the engine has heard at least `commands` commands and every
  // answer due has gone out (or the line hung up). False after `timeoutMs`:
  // a safety net against a test that would hang, not a timing check.
  bool WaitForAnswers(int commands, int timeoutMs = 10000);
  // Waits until the device has come back `times` times in all (and is
  // serving); false after `timeoutMs`.
  bool WaitForComeBack(int times, int timeoutMs = 10000);

  // For a host's test sleeper, so that it counts an empty poll only while the
  // device is truly silent: waits until the serving thread has taken in every
  // byte the host wrote and sent every byte that may go out now (bytes a USB
  // adapter holds back go out within its timer: not quiet). Returns when
  // nothing goes out before: now when the host has bytes to read, the end of
  // a pause or delay the device is in, or never (time_point::max) when it has
  // nothing to send or is hung up or stopped. std::nullopt after `timeoutMs`
  // (a safety net, not a timing check), e.g. while an endless answer is kept
  // from the host.
  std::optional<std::chrono::steady_clock::time_point> WaitUntilQuiet(int timeoutMs = 10000);

  bool HungUp() const { return hungUp_; }
  int ComeBacks() const { return comeBacks_; }
  // Bytes written to the line so far.
  long long BytesSent() const { return bytesSent_; }

 private:
  // An answer on its way out.
  struct Outgoing {
    Answer answer;
    size_t pos = 0;    // bytes sent
    size_t pause = 0;  // pauses taken
    bool started = false;
  };
  using Clock = std::chrono::steady_clock;

  bool OpenLine();
  bool PointLink();
  void RemoveLink();
  void Serve();
  bool ServeLine();
  void TakeCommands();
  bool Pump();
  bool SendSome(Outgoing& o, Clock::time_point now);
  void Answered();
  size_t Hold(const std::uint8_t* bytes, size_t count, Clock::time_point now);
  bool Release();
  short PollEvents(Clock::time_point now) const;
  int PollTimeoutMs(Clock::time_point now, int longest) const;
  void CloseLine();
  bool HostHasUnread() const;
  bool WaitAway(int ms);
  void DrainWake();
  void ForgetExclusiveOfClosedHosts();
  void AnswerQuietQuestion();
  std::optional<Clock::time_point> QuietUntil();
  void Wake();

  PtyOptions options_;
  Engine engine_;
  mutable std::mutex pathMutex_;
  std::string path_;  // guarded by pathMutex_
  std::string failure_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line never sees a last close of the host's side
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hangUpWanted_{false};
  std::atomic<bool> hungUp_{false};
  std::atomic<int> comeBacks_{0};
  std::atomic<long long> bytesSent_{0};

  // The serving thread's own: what is queued to go out, and its timing.
  std::deque<Outgoing> queue_;
  Clock::time_point resumeAt_{};  // nothing goes out before this
  bool pausing_ = false;          // resumeAt_ is a pause or delay of the answer, not line time
  Clock::time_point lineDue_{};   // with line pacing: when the line is free again
  int answersOnLine_ = 0;         // answers sent in full on the current line
  // With usbAdapter: what the adapter holds back, when it goes to the host,
  // how many answers end in it, and the adapter's timer and USB frame delays.
  std::vector<std::uint8_t> held_;
  Clock::time_point releaseAt_{};
  int heldAnswers_ = 0;
  Clock::time_point tickOrigin_{};
  std::minstd_rand frameDelays_{19};
  Clock::time_point nextExclusiveCheck_{};
  std::vector<std::uint8_t> input_;

  std::mutex waitMutex_;
  std::condition_variable progress_;
  int pendingAnswers_ = 0;  // answers not fully sent; guarded by waitMutex_
  int hangUps_ = 0;         // guarded by waitMutex_
  bool serving_ = false;    // between Start() and Stop(); guarded by waitMutex_
  // WaitUntilQuiet's questions and the serving thread's answers, numbered;
  // guarded by waitMutex_.
  long long quietAsked_ = 0;
  long long quietTold_ = 0;
  Clock::time_point quietUntil_{};
};

}  // namespace qv::sim
