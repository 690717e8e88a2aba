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
// paces them like the real 19200-baud line.
//
// A hang-up fault closes the device side for good: the port then reads as
// hung up, and this object only waits for Stop(). Start a new one to go on.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sim/engine.h"

namespace qv::sim {

struct PtyOptions {
  EngineOptions engine;
  // Pace answers like a 19200-baud line (about 0.52 ms a byte).
  bool lineTime = false;
  // Longest wait, before a hang-up, for the host to take the bytes already sent.
  int hangUpDrainLimitMs = 2000;
  // Called on the serving thread when an answer starts to go out (qvsim's log).
  std::function<void(const Answer&)> onAnswer;
};

class PtyDevice {
 public:
  explicit PtyDevice(PtyOptions options = {});
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  // Creates the pseudo-terminal and starts serving; false if that fails or it
  // was started before.
  bool Start();
  // Stops serving and closes the line; the port then reads as hung up.
  void Stop();

  // The path to open, e.g. "/dev/pts/3"; empty before Start().
  const std::string& PortPath() const { return path_; }

  Engine& engine() { return engine_; }

  // Waits until the engine has heard at least `commands` commands and every
  // answer due has gone out (or the line hung up). False after `timeoutMs`:
  // a safety net against a test that would hang, not a timing check.
  bool WaitForAnswers(int commands, int timeoutMs = 10000);

  bool HungUp() const { return hungUp_; }
  // Bytes written to the line so far.
  long long BytesSent() const { return bytesSent_; }

 private:
  void Serve();

  PtyOptions options_;
  Engine engine_;
  std::string path_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line never sees a last close of the host's side
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hungUp_{false};
  std::atomic<long long> bytesSent_{0};

  std::mutex waitMutex_;
  std::condition_variable progress_;
  int pendingAnswers_ = 0;  // answers not fully sent; guarded by waitMutex_
};

}  // namespace qv::sim
