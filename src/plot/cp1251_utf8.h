#pragma once

#include <string>
#include <string_view>

namespace qv::plot {

// Windows-1251 bytes (the device's and the capture files' code page) as UTF-8,
// for labels and texts; 0x98, unassigned there, becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

}  // namespace qv::plot
