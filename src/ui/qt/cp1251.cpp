/*
 * Converts between Windows-1251 bytes and UTF-16, one unit per byte each way: decoding goes
 * through Cp1251Unit, encoding through ToByte.
 */
#include "ui/qt/cp1251.h"

#include "ui/cp1251_table.h"

namespace qv {
namespace {

char ToByte(char16_t unit) {
  if (unit < 0x80) return static_cast<char>(unit);
  // U+0410..U+044F map in order onto 0xC0..0xFF, e.g. U+0411 gives 0xC0 + 1 = 0xC1.
  if (unit >= 0x0410 && unit <= 0x044F) return static_cast<char>(0xC0 + (unit - 0x0410));
  // Any other unit is looked up in kCp1251High, whose index i stands for byte 0x80 + i; a unit not
  // found becomes '?'.
  for (size_t i = 0; i < kCp1251High.size(); ++i) {
    if (kCp1251High[i] == unit) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::u16string Cp1251ToUtf16(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  Cp1251ToUtf16(bytes, text.data());
  return text;
}

void Cp1251ToUtf16(std::string_view bytes, char16_t* out) {
  for (char c : bytes) *out++ = Cp1251Unit(static_cast<unsigned char>(c));
}

std::string Utf16ToCp1251(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t unit : text) bytes.push_back(ToByte(unit));
  return bytes;
}

}  // namespace qv
