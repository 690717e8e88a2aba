#pragma once

#include <cstdint>
#include <string>

#include "ui/display.h"

namespace qv {

class Win32Window;

// The Display of the native window. Message boxes and file dialogs are modal
// to the window and return when the user has closed them.
//
// While the program is busy (SetBusy(true) .. SetBusy(false)) the pointer shows
// it, and the texts set meanwhile are painted as they change, at most every
// kRepaintIntervalMs; clicks wait until the action has ended, except those
// that ask a capture to stop (StopRequested).
class Win32Display : public Display {
 public:
  static constexpr std::int64_t kRepaintIntervalMs = 50;
  // How often StopRequested looks at the input.
  static constexpr std::int64_t kInputIntervalMs = 10;

  explicit Win32Display(Win32Window& window) : window_(window) {}

  void SetText(int control, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
  std::string AskOpenFileName(const std::string& title, const std::string& filters) override;
  std::string AskSaveFileName(const std::string& title, const std::string& filters) override;
  void SetClipboard(const std::string& text) override;
  bool OpenUrl(const std::string& url) override;
  void AddPortEntry(const std::string& name) override;
  void SelectPortEntry(int index) override;
  std::string SelectedPortEntry() override;
  void ClearPortEntries() override;
  void SetBusy(bool busy) override;
  bool StopRequested() override;

 private:
  std::string AskFileName(bool save, const std::string& title, const std::string& filters);
  void RepaintIfDue();

  Win32Window& window_;
  int busyDepth_ = 0;
  std::int64_t lastRepaint_ = 0;
  std::int64_t lastInputCheck_ = 0;
  bool stop_ = false;
};

}  // namespace qv
