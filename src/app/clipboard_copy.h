#pragma once

#include <cstddef>
#include <string>

#include "ui/display.h"

namespace qv {

// A display that passes everything on to `inner` and keeps a copy of the text
// put on the clipboard, up to `limit` bytes (a larger text is not kept). A
// capture puts its whole text there; it is the only whole copy left when the
// capture's first section takes the capture file's name.
class ClipboardCopy : public Display {
 public:
  ClipboardCopy(Display& inner, std::size_t limit) : inner_(inner), limit_(limit) {}

  // The whole text put on the clipboard last; false when none was, or it was
  // larger than the limit, or the window did not take all of it.
  bool Take(std::string& text);

  void SetText(int control, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
  void ShowFailure(const Failure& failure) override;
  std::string AskOpenFileName(const std::string& title, const std::string& filters) override;
  std::string AskSaveFileName(const std::string& title, const std::string& filters) override;
  void SetClipboard(const std::string& text) override;
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override;
  bool OpenUrl(const std::string& url) override;
  void AddPortEntry(const std::string& name) override;
  void AddDescribedPortEntry(const std::string& name, const std::string& description) override;
  void SelectPortEntry(int index) override;
  std::string SelectedPortEntry() override;
  void ClearPortEntries() override;
  void SetBusy(bool busy) override;
  bool StopRequested() override;

 private:
  Display& inner_;
  std::size_t limit_;
  std::string copy_;
  bool whole_ = false;
};

}  // namespace qv
