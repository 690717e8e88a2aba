#pragma once

#include <string>
#include <utility>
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
// oscillogram must not grow with them. Failures are kept to be printed as
// English lines with the window's own Russian text quoted after them,
// dialogs are answered "cancel", and a stop is asked for by Ctrl+C.
class CliDisplay : public Display {
 public:
  void SetText(int /*control*/, const std::string& /*text*/) override {}
  // Only failures come as boxes here, and they come through ShowFailure.
  void ShowMessage(const std::string& /*title*/, const std::string& /*text*/,
                   MessageIcon /*icon*/) override {}
  void ShowFailure(const Failure& failure) override { failures_.push_back(failure); }
  std::string AskOpenFileName(const std::string&, const std::string&) override { return {}; }
  std::string AskSaveFileName(const std::string&, const std::string&) override { return {}; }
  // Kept only after KeepClipboard.
  void SetClipboard(const std::string& text) override;
  // Takes no part unless asked to keep it: the capture is not read back for
  // a clipboard nobody looks at.
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override;
  bool OpenUrl(const std::string& /*url*/) override { return false; }
  void AddPortEntry(const std::string& /*name*/) override {}
  void SelectPortEntry(int /*index*/) override {}
  std::string SelectedPortEntry() override { return {}; }
  bool StopRequested() override;

  // The failures reported since the last call.
  std::vector<Failure> TakeFailures();

  // From now on the clipboard's text is kept (a capture's whole text, which
  // `osc --svg` plots: the capture file of oscillogram 1 is its first section).
  void KeepClipboard() { keepClipboard_ = true; }
  std::string TakeClipboard() { return std::exchange(clipboard_, {}); }

 private:
  std::vector<Failure> failures_;
  bool keepClipboard_ = false;
  std::string clipboard_;
};

// A failure as qvctl tells it: the English line (also the JSON "error"),
// the window's text for it, and the exit status.
struct FailureLine {
  std::string english;
  std::string window;
  Status status;
};
FailureLine ExplainFailure(const Failure& failure);

}  // namespace qv::cli
