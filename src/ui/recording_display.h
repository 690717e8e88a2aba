#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ui/display.h"

namespace qv {

// A Display that remembers everything it was asked to show and answers the
// dialogs from a queue. Used by the tests and by headless runs.
class RecordingDisplay : public Display {
 public:
  struct Message {
    std::string title;
    std::string text;
    MessageIcon icon;
  };

  void SetText(int control, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
  // Keeps the failure, then shows its box as the window does.
  void ShowFailure(const Failure& failure) override;
  std::string AskOpenFileName(const std::string& title, const std::string& filters) override;
  std::string AskSaveFileName(const std::string& title, const std::string& filters) override;
  void SetClipboard(const std::string& text) override;
  // Joins the parts as the default does and remembers the largest one.
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override;
  // Records the address; answers openUrlWorks.
  bool OpenUrl(const std::string& url) override;
  void AddPortEntry(const std::string& name) override;
  void AddDescribedPortEntry(const std::string& name, const std::string& description) override;
  void SelectPortEntry(int index) override;
  std::string SelectedPortEntry() override;
  void ClearPortEntries() override;

  // The current text of a control ("" when it was never set).
  std::string Text(int control) const;

  std::map<int, std::string> texts;
  std::vector<std::pair<int, std::string>> textHistory;
  std::vector<Message> messages;
  std::vector<Failure> failures;        // every failure the core reported, in order
  std::deque<std::string> fileAnswers;  // answers to the next dialogs; "" = cancel
  std::vector<std::string> dialogTitles;
  std::vector<std::string> dialogFilters;
  std::vector<std::string> clipboardHistory;
  std::size_t largestClipboardPart = 0;  // 0 while no text came in parts
  std::vector<std::string> urls;
  bool openUrlWorks = true;
  std::vector<std::string> portEntries;
  std::vector<std::string> portDescriptions;  // beside each entry, "" for none
  int selectedPort = -1;
};

}  // namespace qv
