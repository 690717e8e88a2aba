#pragma once

// What assistive technology hears of a control: its name and value, role and
// state, through AccessibleObjectFromWindow as a screen reader asks.

// clang-format off
#include <windows.h>  // before the headers that build on it
#include <oleacc.h>
// clang-format on

#include <string>

#include "ui/win32/accessible_id.h"

namespace qv::test {

// What was heard; `found` is how the object was got.
struct Heard {
  HRESULT found = E_FAIL;
  std::wstring name;
  std::wstring value;
  long role = 0;
  long state = 0;
};

inline std::wstring Taken(BSTR text) {
  std::wstring taken(text ? text : L"");
  SysFreeString(text);
  return taken;
}

inline Heard Hear(HWND control) {
  Heard heard;
  IAccessible* object = nullptr;
  heard.found = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                           kIAccessibleId, reinterpret_cast<void**>(&object));
  if (FAILED(heard.found) || !object) return heard;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK) heard.name = Taken(text);
  text = nullptr;
  if (object->get_accValue(self, &text) == S_OK) heard.value = Taken(text);
  VARIANT number{};
  if (object->get_accRole(self, &number) == S_OK && number.vt == VT_I4) heard.role = number.lVal;
  VariantInit(&number);
  if (object->get_accState(self, &number) == S_OK && number.vt == VT_I4) heard.state = number.lVal;
  object->Release();
  return heard;
}

}  // namespace qv::test
