#pragma once

#include <string>
#include <vector>

#include "ui/display.h"

namespace qv::cli {

// Exit statuses of qvctl; with several ports the highest one counts.
enum Status : int {
  kDone = 0,
  kDiffers = 1,   // verify found differences, or a read-back is not what was written
  kWrongUse = 2,  // bad arguments, or a file refused, unreadable or unwritable
  kNoDevice = 3,  // a port that does not open, or a device that did not answer in full
  kInterrupted = 130,
};

// The window's display for a command-line run. Nobody looks at the window's
// texts or clipboard, so they are not kept: a long `watch` or a large
// oscillogram must not grow with them. Message boxes are collected to be
// printed as English lines with the window's own Russian text quoted after
// them, dialogs are answered "cancel", and a stop is asked for by Ctrl+C.
class CliDisplay : public Display {
 public:
  void SetText(int /*control*/, const std::string& /*text*/) override {}
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
  std::string AskOpenFileName(const std::string&, const std::string&) override { return {}; }
  std::string AskSaveFileName(const std::string&, const std::string&) override { return {}; }
  void SetClipboard(const std::string& /*text*/) override {}
  // Takes no part: the capture is not read back for a clipboard.
  void SetClipboardInParts(std::size_t /*size*/,
                           const std::function<std::string_view()>& /*nextPart*/) override {}
  bool OpenUrl(const std::string& /*url*/) override { return false; }
  void AddPortEntry(const std::string& /*name*/) override {}
  void SelectPortEntry(int /*index*/) override {}
  std::string SelectedPortEntry() override { return {}; }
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
  std::vector<std::string> shown_;  // texts of the boxes not yet taken
};

// The English line and its status for a message box the core showed.
CliDisplay::Failure ExplainMessage(const std::string& text, const std::string& journalError);

}  // namespace qv::cli
