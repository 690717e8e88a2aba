#pragma once

#include <string>
#include <string_view>

namespace qv {

// Conversions between the program's texts and the UTF-16 of the Windows API.
// The program's own words and file names are UTF-8; the bytes of the device
// and of files are Windows-1251.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
std::wstring Cp1251ToWide(std::string_view bytes);
std::string WideToCp1251(std::wstring_view text);

// The "|"-separated filter list of the Display interface ("*.ini|*.ini|All
// Files|*.*") as the common file dialogs take it: each text and pattern ended
// by a NUL, the list by a second one.
std::wstring DialogFilter(std::string_view filters);

}  // namespace qv
