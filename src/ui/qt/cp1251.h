#pragma once

#include <string>
#include <string_view>

namespace qv {

// Windows-1251, the code page of every 8-bit text the program shows: texts from
// the device, from parameter files and of the port list.

// Each byte becomes one UTF-16 unit; 0x98, unassigned in the code page, is
// carried as U+0098 so that nothing is lost on the way back.
std::u16string Cp1251ToUtf16(std::string_view bytes);
// The same into `out`, which has room for bytes.size() units.
void Cp1251ToUtf16(std::string_view bytes, char16_t* out);

// The inverse; a character the code page lacks becomes '?'.
std::string Utf16ToCp1251(std::u16string_view text);

}  // namespace qv
