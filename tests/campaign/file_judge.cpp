/*
 * Judges a byte string as a parameter file without the program. SplitLines breaks the text at CR,
 * LF or CR LF. JudgeParameterFile then takes the four lines after the first as blocks of 26 hex
 * digits, turning each pair of digits into one byte. Every later line goes into a tail, each ended
 * by CR. A fault in size, line count, line length or digits returns the default verdict: not
 * valid, no blocks, empty tail.
 */
#include "campaign/file_judge.h"

#include <algorithm>

namespace qv::campaign {

namespace {

// Larger files are refused by the program unread; no parameter set is near.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
// 26 digits are 13 bytes per line, so four lines give the 52 bytes of a valid verdict.
constexpr size_t kBlockDigits = 26;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Reached only for a to f, because every caller checks IsHex first.
  return c - 'a' + 10;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.push_back(bytes.substr(pos, end - pos));
    // A CR followed at once by LF is one line end. A lone CR or LF ends its line by itself, so
    // "a\r\rb" splits into "a", "" and "b".
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
        bytes[end + 1] == '\n') {
      ++end;
    }
    // Steps past the line end. A text that ends in a line end gives no extra empty line: "a\n"
    // yields just "a".
    pos = end + 1;
  }
  return lines;
}

FileVerdict JudgeParameterFile(const std::string& bytes) {
  FileVerdict verdict;
  if (bytes.size() > kMaxFileBytes) return verdict;
  const std::vector<std::string> lines = SplitLines(bytes);
  if (lines.size() < 5) return verdict;
  std::vector<std::uint8_t> blocks;
  for (size_t i = 1; i <= 4; ++i) {
    const std::string& line = lines[i];
    if (line.size() != kBlockDigits || !std::all_of(line.begin(), line.end(), IsHex)) {
      return verdict;
    }
    for (size_t k = 0; k < line.size(); k += 2) {
      blocks.push_back(static_cast<std::uint8_t>(HexValue(line[k]) * 16 + HexValue(line[k + 1])));
    }
  }
  verdict.valid = true;
  verdict.blocks = std::move(blocks);
  for (size_t i = 5; i < lines.size(); ++i) verdict.tail += lines[i] + '\r';
  return verdict;
}

}  // namespace qv::campaign
