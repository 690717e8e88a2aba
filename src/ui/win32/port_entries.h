#pragma once

// The entries of the port list: each entry's text is the port's name, then
// (when the system describes the port) " — " and the description, so that
// the open list and assistive technology show both. The entry's item data is
// the length of the name in that text: the closed box, the selection and
// what is opened are the name alone.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace qv {

// The whole text of entry `index` ("" when there is none).
inline std::wstring PortEntryText(HWND combo, LRESULT index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR || length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The port's name in entry `index`.
inline std::wstring PortEntryName(HWND combo, LRESULT index) {
  std::wstring text = PortEntryText(combo, index);
  const LRESULT nameLength = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (nameLength != CB_ERR && nameLength > 0 && static_cast<size_t>(nameLength) < text.size()) {
    text.resize(static_cast<size_t>(nameLength));
  }
  return text;
}

// The name of the entry chosen ("" when none is).
inline std::wstring ChosenPortName(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? std::wstring() : PortEntryName(combo, index);
}

}  // namespace qv
