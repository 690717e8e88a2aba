/*
 * Turns a "|"-separated list of display texts and patterns into Qt name filters of the form "text
 * (patterns)".
 */
#include "ui/qt/dialog_filters.h"

namespace qv {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    auto end = text.find(separator, start);
    // With no separator left, end is npos and substr takes the rest, so the last part is kept.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> ToQtNameFilters(const std::string& filterList) {
  std::vector<std::string> filters;
  const auto parts = Split(filterList, '|');
  // A last display text without a pattern part is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns;
    for (const auto& pattern : Split(parts[i + 1], ';')) {
      // "*.ini|*.ini;|All Files|*.*" gives "*.ini (*.ini)" and "All Files (*)": the empty pattern
      // after ';' is skipped and "*.*" becomes "*".
      if (pattern.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += pattern == "*.*" ? "*" : pattern;
    }
    if (patterns.empty()) continue;
    filters.push_back(parts[i] + " (" + patterns + ")");
  }
  return filters;
}

}  // namespace qv
