#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace qv {

// What a control tells assistive technology beyond its window text: the
// name it is announced by, whether what it shows is its value (a display, a
// cell, the port list), and whether it is decoration, hidden altogether.
struct AccessibleFacts {
  std::wstring name;
  bool textIsValue = false;
  bool decoration = false;
};

// What assistive technology is told of control `number` of the table.
AccessibleFacts FactsOf(int number);

// Has `control`, control `number` of the table, answer assistive technology
// as FactsOf says, for as long as the control lives.
void MakeAccessible(HWND control, int number);

// The answer to WM_GETOBJECT for a control: for OBJID_CLIENT, the system's
// own object for the control with its name, value and (for decoration)
// invisible state as `facts` say; anything else as the system answers it.
LRESULT AnswerControlAccessibility(HWND control, WPARAM wParam, LPARAM lParam,
                                   const AccessibleFacts& facts);

}  // namespace qv
