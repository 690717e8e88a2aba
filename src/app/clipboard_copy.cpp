/*
 * Wraps another Display and forwards every call to it unchanged. SetClipboard and
 * SetClipboardInParts also keep the clipboard text in copy_ when it fits within limit_, and whole_
 * tells whether copy_ holds all of it. Take hands the copy over once and resets both, so a second
 * Take with no new clipboard text gives false.
 */
#include "app/clipboard_copy.h"

#include <utility>

namespace qv {

bool ClipboardCopy::Take(std::string& text) {
  // whole_ is reset and copy_ cleared on every Take, so a copy is handed over once at most.
  const bool whole = std::exchange(whole_, false);
  if (whole) text = std::move(copy_);
  copy_.clear();
  return whole;
}

void ClipboardCopy::SetText(int control, const std::string& text) {
  inner_.SetText(control, text);
}

void ClipboardCopy::ShowMessage(const std::string& title, const std::string& text,
                                MessageIcon icon) {
  inner_.ShowMessage(title, text, icon);
}

void ClipboardCopy::ShowFailure(const Failure& failure) {
  inner_.ShowFailure(failure);
}

std::string ClipboardCopy::AskOpenFileName(const std::string& title, const std::string& filters) {
  return inner_.AskOpenFileName(title, filters);
}

std::string ClipboardCopy::AskSaveFileName(const std::string& title, const std::string& filters) {
  return inner_.AskSaveFileName(title, filters);
}

void ClipboardCopy::SetClipboard(const std::string& text) {
  // A text exactly limit_ bytes long is still kept.
  whole_ = text.size() <= limit_;
  copy_ = whole_ ? text : std::string();
  // The inner display gets the whole text whatever the limit.
  inner_.SetClipboard(text);
}

void ClipboardCopy::SetClipboardInParts(std::size_t size,
                                        const std::function<std::string_view()>& nextPart) {
  copy_.clear();
  const bool keep = size <= limit_;
  if (keep) copy_.reserve(size);
  inner_.SetClipboardInParts(size, [&]() -> std::string_view {
    const std::string_view part = nextPart();
    // Each part is cut to what is still missing, so the copy never grows past size: with size 10
    // and 8 bytes kept, a part of 5 adds 2.
    if (keep) copy_.append(part.substr(0, size - copy_.size()));
    return part;
  });
  // The copy counts as whole only when the parts drawn add up to size; if the inner display
  // stopped early, it is dropped.
  whole_ = keep && copy_.size() == size;
  if (!whole_) copy_.clear();
}

bool ClipboardCopy::OpenUrl(const std::string& url) {
  return inner_.OpenUrl(url);
}

void ClipboardCopy::AddPortEntry(const std::string& name) {
  inner_.AddPortEntry(name);
}

void ClipboardCopy::AddDescribedPortEntry(const std::string& name,
                                          const std::string& description) {
  inner_.AddDescribedPortEntry(name, description);
}

void ClipboardCopy::SelectPortEntry(int index) {
  inner_.SelectPortEntry(index);
}

std::string ClipboardCopy::SelectedPortEntry() {
  return inner_.SelectedPortEntry();
}

void ClipboardCopy::ClearPortEntries() {
  inner_.ClearPortEntries();
}

void ClipboardCopy::SetBusy(bool busy) {
  inner_.SetBusy(busy);
}

bool ClipboardCopy::StopRequested() {
  return inner_.StopRequested();
}

}  // namespace qv
