#pragma once

// Conversions between the program's texts and the UTF-16 of the Windows API,
// written once for the window, the files and the journal: header only, so
// that any part of the Windows build may use them without linking the window.
// The program's own words and file names are UTF-8; the bytes of the device
// and of files are Windows-1251.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

inline constexpr UINT kCyrillicCodePage = 1251;

// `text` of `codePage` into `out`, which has room for `room` units. Returns
// the units written: 0 for an empty text, or when they do not fit.
inline std::size_t CodePageToWideInto(UINT codePage, std::string_view text, wchar_t* out,
                                      std::size_t room) {
  if (text.empty()) return 0;
  return static_cast<std::size_t>(MultiByteToWideChar(
      codePage, 0, text.data(), static_cast<int>(text.size()), out, static_cast<int>(room)));
}

inline std::wstring CodePageToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  CodePageToWideInto(codePage, text, wide.data(), wide.size());
  return wide;
}

inline std::string WideToCodePage(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

inline std::wstring Utf8ToWide(std::string_view text) {
  return CodePageToWide(CP_UTF8, text);
}

inline std::string WideToUtf8(std::wstring_view text) {
  return WideToCodePage(CP_UTF8, text);
}

inline std::wstring Cp1251ToWide(std::string_view bytes) {
  return CodePageToWide(kCyrillicCodePage, bytes);
}

inline std::string WideToCp1251(std::wstring_view text) {
  return WideToCodePage(kCyrillicCodePage, text);
}

}  // namespace qv
