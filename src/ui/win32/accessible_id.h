#pragma once

// clang-format off
#include <windows.h>  // before the headers that build on it
#include <oleacc.h>
// clang-format on

namespace qv {

// IAccessible's interface id, defined here: with oleacc linked before uuid,
// MinGW resolves IID_IAccessible from liboleacc.a, where that symbol is not
// the interface's id, and every client would be told E_NOINTERFACE.
inline constexpr IID kIAccessibleId = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

}  // namespace qv
