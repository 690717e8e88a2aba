#include "ui/display.h"

namespace qv {

void Display::SetClipboardInParts(std::size_t size,
                                  const std::function<std::string_view()>& nextPart) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    const std::string_view part = nextPart();
    if (part.empty()) return;
    text.append(part.substr(0, size - text.size()));
  }
  SetClipboard(text);
}

}  // namespace qv
