#pragma once

#include <functional>
#include <string>

#include "ui/display.h"

class QString;

namespace qv {

class MainWindow;

// The Display of the main window. Message boxes and file dialogs are modal to
// the window and return when the user has closed them; while the window looks
// busy, the pointer over them is the normal one.
class QtDisplay : public Display {
 public:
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
  void AddDescribedPortEntry(const std::string& name, const std::string& description) override;
  void ClearPortEntries() override;
  void SelectPortEntry(int index) override;
  std::string SelectedPortEntry() override;

 private:
  std::string AskFileName(bool save, const std::string& title, const std::string& filters);

  MainWindow& window_;
};

// 8-bit Windows-1251 bytes as shown on screen; CR LF and a lone CR end a line
// like LF.
QString ShownText(const std::string& bytes);

}  // namespace qv
