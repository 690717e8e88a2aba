#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace qv {

// Has `control`, control `number` of the table, answer assistive technology
// (WM_GETOBJECT for its client area) with the system's own object for it,
// but named and valued as the table says: a display or a grid cell by its
// label or its column and row, with what it shows as its value; the port
// list as "Com", with the chosen port as its value; a row option by its
// row. Decorations ("|", dashes) are nameless and invisible. For as long as
// the control lives.
void MakeAccessible(HWND control, int number);

// The same for a control outside the table (the plot window's): named
// `name` (UTF-8); when `textIsValue`, what it shows is its value; described
// by `description` when one is given (how to work it).
void MakeAccessibleAs(HWND control, const std::string& name, bool textIsValue,
                      const std::string& description = "");

}  // namespace qv
