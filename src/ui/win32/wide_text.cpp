/*
 * Converts text between byte encodings and the UTF-16 of the Windows API in two passes: one call
 * measures the output, a second fills a string of exactly that size. The public functions only
 * choose the code page, UTF-8 or Windows-1251, and DialogFilter builds on the UTF-8 conversion to
 * shape a file-dialog filter list.
 */
#include "ui/win32/wide_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qv {
namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // A null buffer and zero room make the call return the needed unit count; a failed conversion
  // gives 0 and so an empty result.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

constexpr UINT kCyrillicCodePage = 1251;

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  return ToWide(CP_UTF8, text);
}

std::string WideToUtf8(std::wstring_view text) {
  return FromWide(CP_UTF8, text);
}

std::wstring Cp1251ToWide(std::string_view bytes) {
  return ToWide(kCyrillicCodePage, bytes);
}

std::string WideToCp1251(std::wstring_view text) {
  return FromWide(kCyrillicCodePage, text);
}

// Each '|' becomes a NUL and two NULs are appended: "A|*.a" becomes "A\0*.a\0\0", the first ending
// the last pattern and the second ending the list.
std::wstring DialogFilter(std::string_view filters) {
  std::wstring list = Utf8ToWide(filters);
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  // Text and pattern alternate; an odd count would leave a text without one.
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

}  // namespace qv
