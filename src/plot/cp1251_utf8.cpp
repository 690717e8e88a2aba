#include "plot/cp1251_utf8.h"

#include <cstdint>

#include "ui/cp1251_table.h"

namespace qv::plot {
namespace {

// A label shows the unassigned 0x98 as the replacement character, not as a
// control character.
std::uint16_t CodePoint(unsigned char byte) {
  const char16_t unit = Cp1251Unit(byte);
  return unit == 0x0098 ? 0xFFFD : unit;
}

void AppendUtf8(std::string& out, std::uint16_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace qv::plot
