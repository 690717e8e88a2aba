/*
 * Records every call the core makes on a Display into public fields a test can read, and answers
 * the file dialogs from the fileAnswers queue, front first. Texts are kept twice: the latest per
 * control in texts, and every call in order in textHistory. Port entries and their descriptions
 * live in two parallel vectors that the add and clear calls keep the same length, with
 * selectedPort indexing them or holding -1. ShowFailure and SetClipboardInParts record what they
 * see and then run Display's own behaviour.
 */
#include "ui/recording_display.h"

#include <algorithm>

namespace qv {

void RecordingDisplay::SetText(int control, const std::string& text) {
  // texts keeps only the newest text per control, while textHistory keeps each call, so setting
  // control 3 twice leaves one map entry and two history pairs.
  texts[control] = text;
  textHistory.emplace_back(control, text);
}

void RecordingDisplay::ShowMessage(const std::string& title, const std::string& text,
                                   MessageIcon icon) {
  messages.push_back({title, text, icon});
}

void RecordingDisplay::ShowFailure(const Failure& failure) {
  failures.push_back(failure);
  Display::ShowFailure(failure);
}

namespace {
std::string NextAnswer(std::deque<std::string>& answers) {
  // An empty queue answers "", the same as a cancelled dialog, so a test that queues nothing sees
  // every dialog cancelled.
  if (answers.empty()) return {};
  std::string answer = answers.front();
  answers.pop_front();
  return answer;
}
}  // namespace

std::string RecordingDisplay::AskOpenFileName(const std::string& title,
                                              const std::string& filters) {
  dialogTitles.push_back(title);
  dialogFilters.push_back(filters);
  return NextAnswer(fileAnswers);
}

std::string RecordingDisplay::AskSaveFileName(const std::string& title,
                                              const std::string& filters) {
  dialogTitles.push_back(title);
  dialogFilters.push_back(filters);
  return NextAnswer(fileAnswers);
}

void RecordingDisplay::SetClipboard(const std::string& text) {
  clipboardHistory.push_back(text);
}

void RecordingDisplay::SetClipboardInParts(std::size_t size,
                                           const std::function<std::string_view()>& nextPart) {
  // The wrapper passes each part on unchanged and only notes its length: parts of 4, 10 and 6
  // characters leave largestClipboardPart at 10.
  Display::SetClipboardInParts(size, [&] {
    const std::string_view part = nextPart();
    largestClipboardPart = std::max(largestClipboardPart, part.size());
    return part;
  });
}

bool RecordingDisplay::OpenUrl(const std::string& url) {
  urls.push_back(url);
  return openUrlWorks;
}

void RecordingDisplay::AddPortEntry(const std::string& name) {
  AddDescribedPortEntry(name, "");
}

void RecordingDisplay::AddDescribedPortEntry(const std::string& name,
                                             const std::string& description) {
  portEntries.push_back(name);
  portDescriptions.push_back(description);
}

void RecordingDisplay::SelectPortEntry(int index) {
  // Indexes out of range, negative ones included, are ignored and leave the earlier selection in
  // place.
  if (index >= 0 && index < static_cast<int>(portEntries.size())) selectedPort = index;
}

void RecordingDisplay::ClearPortEntries() {
  portEntries.clear();
  portDescriptions.clear();
  // -1 means no selection, which SelectedPortEntry answers with "".
  selectedPort = -1;
}

std::string RecordingDisplay::SelectedPortEntry() {
  if (selectedPort < 0) return {};
  return portEntries[static_cast<size_t>(selectedPort)];
}

std::string RecordingDisplay::Text(int control) const {
  auto it = texts.find(control);
  return it == texts.end() ? std::string() : it->second;
}

}  // namespace qv
