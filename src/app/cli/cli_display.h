#pragma once

#include <string>
#include <vector>

#include "ui/recording_display.h"

namespace qv::cli {

// Exit statuses of qvctl; with several ports the highest one counts.
enum Status : int {
  kDone = 0,
  kDiffers = 1,   // verify found differences, or a read-back is not what was written
  kWrongUse = 2,  // bad arguments, or a file refused, unreadable or unwritable
  kNoDevice = 3,  // a port that does not open, or a device that did not answer in full
  kInterrupted = 130,
};

// The window's display for a command-line run: texts are recorded, message
// boxes are collected to be printed as English lines with the window's own
// Russian text quoted after them, and a stop is asked for by Ctrl+C.
class CliDisplay : public RecordingDisplay {
 public:
  bool StopRequested() override;

  // One explained failure: the English line, the window's text, the status.
  struct Failure {
    std::string english;
    std::string window;
    Status status;
  };
  // The message boxes shown since the last call, explained. `journalError`
  // says why the journal could not be written, when it could not.
  std::vector<Failure> TakeFailures(const std::string& journalError);

 private:
  std::size_t taken_ = 0;
};

// The English line and its status for a message box the core showed.
CliDisplay::Failure ExplainMessage(const std::string& text, const std::string& journalError);

}  // namespace qv::cli
