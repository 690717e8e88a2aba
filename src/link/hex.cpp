#include "link/hex.h"

namespace qv {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

int ReadHexNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    int d = HexDigitValue(c);
    if (d < 0 || value > 0x7FFFFF) break;  // pairs never get near; long texts must not overflow
    value = value * 16 + d;
  }
  return value;
}

std::string ByteToHex(std::uint8_t value) {
  return std::string{kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string BytesToHex(const std::uint8_t* bytes, int count) {
  std::string text;
  text.reserve(kBlockDigits);
  for (int k = 0; k < kBlockBytes; ++k) {
    text += (k < count) ? ByteToHex(bytes[k]) : std::string("00");
  }
  return text;
}

RawBlock HexToBytes(std::string_view blockText) {
  RawBlock bytes{};
  for (size_t k = 0; k < bytes.size(); ++k) {
    size_t at = 2 * k;
    std::string_view pair = at < blockText.size() ? blockText.substr(at, 2) : std::string_view();
    bytes[k] = static_cast<std::uint8_t>(ReadHexNumber(pair));
  }
  return bytes;
}

namespace {

// A blank after each complete pair among the first 13; a lone trailing digit
// ends the line without one; anything after the 26th character follows the
// thirteenth blank as it stands.
std::string DumpLine(const std::string& block) {
  std::string line;
  line.reserve(block.size() + kBlockBytes);
  size_t at = 0;
  for (int k = 0; k < kBlockBytes && at < block.size(); ++k, at += 2) {
    line += block.substr(at, 2);
    if (at + 2 <= block.size()) line += ' ';
  }
  if (at < block.size()) line += block.substr(at);
  return line;
}

}  // namespace

std::string FormatDump(const BlockTexts& blocks) {
  std::string dump;
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (b > 0) dump += '\n';
    dump += DumpLine(blocks[b]);
  }
  return dump;
}

std::string UpperCaseDigits(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace qv
