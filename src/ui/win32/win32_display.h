#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ui/display.h"

namespace qv {

class Win32Window;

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
  std::string AskFileName(bool save, const std::string& title, const std::string& filters);

  Win32Window& window_;
};

}  // namespace qv
