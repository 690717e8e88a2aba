#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ui/display.h"

namespace qv {

class Win32Window;

// The common file dialog for opening (or, with `save`, saving) a file, modal
// to `owner`; `filters` as the Display interface gives them. It starts in the
// folder of `start` (UTF-8, "" = where the system likes), and a save offers
// `start`'s file name. The chosen path (UTF-8), or "" when the user cancelled.
std::string AskFileNameFor(HWND owner, bool save, const std::string& title,
                           const std::string& filters, const std::string& start = "");

// The Display of the native window. Message boxes and file dialogs are modal
// to the window and return when the user has closed them.
class Win32Display : public Display {
 public:
  explicit Win32Display(Win32Window& window) : window_(window) {}

  void SetText(int control, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
  std::string AskOpenFileName(const std::string& title, const std::string& filters) override;
  std::string AskSaveFileName(const std::string& title, const std::string& filters) override;
  void SetClipboard(const std::string& text) override;
  // Each part goes straight into the clipboard's memory as UTF-16: the text is
  // held once in each form, never joined.
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override;
  bool OpenUrl(const std::string& url) override;
  void AddPortEntry(const std::string& name) override;
  void AddDescribedPortEntry(const std::string& name, const std::string& description) override;
  void SelectPortEntry(int index) override;
  std::string SelectedPortEntry() override;
  void ClearPortEntries() override;

 private:
  Win32Window& window_;
};

}  // namespace qv
