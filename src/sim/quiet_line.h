#pragma once

// A second line beside a simulated device, for a host's test sleeper that
// runs in another process (a Windows test under Wine, reaching the device
// through a COM port): every byte written to it is answered with one byte
// once the device is quiet (PtyDevice::WaitUntilQuiet: it took in every byte
// the host wrote and sent every byte that may go out now). A sleeper that
// asks before each empty poll counts polls only while the device is truly
// silent, however long the device's process waits for the processor.

#include <atomic>
#include <string>
#include <thread>

#include "sim/pty_device.h"

namespace qv::sim {

class QuietLine {
 public:
  explicit QuietLine(PtyDevice& device) : device_(device) {}
  ~QuietLine();
  QuietLine(const QuietLine&) = delete;
  QuietLine& operator=(const QuietLine&) = delete;

  // Creates the pseudo-terminal, makes `link` a symbolic link to it (an
  // existing symbolic link there is replaced) and starts answering; false
  // if that fails, Failure() then says why.
  bool Start(const std::string& link);
  const std::string& Failure() const { return failure_; }

 private:
  void Serve();

  PtyDevice& device_;
  int master_ = -1;
  int slave_ = -1;  // held open: no hang-up each time the host closes its port
  std::string link_;
  std::string failure_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qv::sim
