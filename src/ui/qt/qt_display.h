#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/display.h"

class QString;

namespace qv {

class MainWindow;

// The Display of the main window. Message boxes and file dialogs are modal to
// the window and return when the user has closed them.
//
// While the program is busy (SetBusy(true) .. SetBusy(false)) the pointer shows
// it, and the texts set meanwhile are painted as they change, at most every
// kRepaintIntervalMs; user input waits until the action has ended.
class QtDisplay : public Display {
 public:
  static constexpr std::int64_t kRepaintIntervalMs = 50;
  static constexpr std::int64_t kInputIntervalMs = 20;

  explicit QtDisplay(MainWindow& window);

  void SetText(int control, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
  std::string AskOpenFileName(const std::string& title, const std::string& filters) override;
  std::string AskSaveFileName(const std::string& title, const std::string& filters) override;
  void SetClipboard(const std::string& text) override;
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override;
  bool OpenUrl(const std::string& url) override;
  void AddPortEntry(const std::string& name) override;
  void ClearPortEntries() override;
  void SelectPortEntry(int index) override;
  std::string SelectedPortEntry() override;
  void SetBusy(bool busy) override;
  // Handles the window's pending input, at most every kInputIntervalMs, and
  // says whether the user asked the running action to stop. Other clicks
  // made meanwhile wait until the action has ended.
  bool StopRequested() override;

  bool busy() const { return busyDepth_ > 0; }

  // The clock (milliseconds, any origin) that paces the repaints while busy;
  // a steady clock unless replaced.
  void SetRepaintClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

 private:
  std::string AskFileName(bool save, const std::string& title, const std::string& filters);
  void RepaintIfDue();

  MainWindow& window_;
  int busyDepth_ = 0;
  std::int64_t lastRepaint_ = 0;
  std::int64_t lastInput_ = 0;
  std::function<std::int64_t()> clock_;
};

// 8-bit Windows-1251 bytes as shown on screen; CR LF and a lone CR end a line
// like LF.
QString ShownText(const std::string& bytes);

}  // namespace qv
