/*
 * Default bodies for Display: a failure becomes WindowMessage's box, and clipboard parts are
 * joined before one SetClipboard.
 */
#include "ui/display.h"

#include "ui/failure_text.h"

namespace qv {

void Display::ShowFailure(const Failure& failure) {
  const WindowText box = WindowMessage(failure);
  ShowMessage(box.title, box.text, box.icon);
}

void Display::SetClipboardInParts(std::size_t size,
                                  const std::function<std::string_view()>& nextPart) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    const std::string_view part = nextPart();
    if (part.empty()) return;
    // Cutting each part to the bytes still missing keeps the text at exactly size bytes even when
    // a part runs past it.
    text.append(part.substr(0, size - text.size()));
  }
  SetClipboard(text);
}

}  // namespace qv
