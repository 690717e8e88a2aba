#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ui/failure.h"

namespace qv {

enum class MessageIcon { None, Error };

// Everything the core shows to the user or asks of the user goes through this
// interface; the window implements it with Qt, the tests with a recording fake.
//
// Texts given to SetText, AddPortEntry and SetClipboard are 8-bit bytes as they
// came from the device or a file, read as Windows-1251 when they are shown.
// Titles and texts of message boxes and dialogs are the program's own words,
// UTF-8 (see messages.h). File names are UTF-8 paths.
class Display {
 public:
  virtual ~Display() = default;

  // Replaces the whole text of control `control` (numbers in controls.h).
  virtual void SetText(int control, const std::string& text) = 0;

  // A modal message box with one OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) = 0;
  // How the core tells of a failure. The default shows the window's message
  // box for it (WindowMessage); a display that is no window says it its own way.
  virtual void ShowFailure(const Failure& failure);

  // Standard file dialogs. `filters` is the "|"-separated list of alternating
  // display texts and patterns ("*.ini|*.ini|All Files|*.*"); the first filter
  // is selected. Returns the chosen path, or "" when the user cancelled.
  virtual std::string AskOpenFileName(const std::string& title, const std::string& filters) = 0;
  virtual std::string AskSaveFileName(const std::string& title, const std::string& filters) = 0;

  virtual void SetClipboard(const std::string& text) = 0;
  // The same for a text too large to be held twice: `size` bytes in all, and
  // each call of `nextPart` gives the bytes that follow. A part that comes
  // empty before `size` bytes arrived means they cannot be had: the clipboard
  // is then left as it was. The default joins the parts for SetClipboard; a
  // window that converts the parts as they come never holds the whole text in
  // both forms at once.
  virtual void SetClipboardInParts(std::size_t size,
                                   const std::function<std::string_view()>& nextPart);
  // Opens a web address or file:// URL with the desktop's default handler.
  // False when nothing could take it (no browser, no launcher).
  virtual bool OpenUrl(const std::string& url) = 0;

  // The port list (PortCombo). Selecting by index raises no event.
  virtual void AddPortEntry(const std::string& name) = 0;
  // The same with what the system tells of the port (UTF-8, "" when nothing):
  // the open list shows it beside the name; the selected text, and what is
  // opened, stay the name. The default drops it.
  virtual void AddDescribedPortEntry(const std::string& name, const std::string& /*description*/) {
    AddPortEntry(name);
  }
  virtual void SelectPortEntry(int index) = 0;
  virtual std::string SelectedPortEntry() = 0;
  // Empties the port list before it is filled afresh.
  virtual void ClearPortEntries() {}

  // Brackets an action that may take long (it talks to the device): the
  // window shows that it is busy and lets texts set meanwhile appear.
  virtual void SetBusy(bool /*busy*/) {}

  // Asked again and again while a long action (an oscillogram capture) runs:
  // lets the window handle its input and says whether the user asked to stop
  // the action (Escape, the same button again, "Exit" or the close box).
  virtual bool StopRequested() { return false; }
};

}  // namespace qv
