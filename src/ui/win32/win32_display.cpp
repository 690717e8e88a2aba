#include "ui/win32/win32_display.h"

// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // before the headers that build on it
#include <commdlg.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "ui/controls.h"
#include "ui/win32/main_window.h"
#include "ui/win32/port_entries.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

// The "|"-separated filter list of the Display interface ("*.ini|*.ini|All
// Files|*.*") as the common file dialogs take it: each text and pattern ended
// by a NUL, the list by a second one.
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

// Gives `memory` (UTF-16, ended by a NUL) to the clipboard, or frees it.
void PlaceOnClipboard(HWND owner, HGLOBAL memory) {
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  CloseClipboard();
}

// Long enough for any path the dialogs can give.
constexpr DWORD kLongestPath = 32768;

}  // namespace

void Win32Display::SetText(int control, const std::string& text) {
  HWND hwnd = window_.Control(control);
  if (!hwnd) return;
  SetWindowTextW(hwnd, Cp1251ToWide(text).c_str());
  // The link paints itself and is not repainted by a new text.
  if (control == ctl::kHomeLink) InvalidateRect(hwnd, nullptr, TRUE);
}

void Win32Display::ShowMessage(const std::string& title, const std::string& text,
                               MessageIcon icon) {
  const UINT type = MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : 0u);
  MessageBoxW(window_.Handle(), Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(), type);
}

std::string Win32Display::AskOpenFileName(const std::string& title, const std::string& filters) {
  return AskFileNameFor(window_.Handle(), false, title, filters);
}

std::string Win32Display::AskSaveFileName(const std::string& title, const std::string& filters) {
  return AskFileNameFor(window_.Handle(), true, title, filters);
}

std::string AskFileNameFor(HWND owner, bool save, const std::string& title,
                           const std::string& filters, const std::string& start) {
  const std::wstring filter = DialogFilter(filters);
  const std::wstring caption = Utf8ToWide(title);
  std::vector<wchar_t> name(kLongestPath, L'\0');
  const std::wstring startPath = Utf8ToWide(start);
  const std::size_t slash = startPath.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : startPath.substr(0, slash);
  if (save) {
    const std::wstring file = startPath.substr(slash == std::wstring::npos ? 0 : slash + 1);
    file.copy(name.data(), std::min<std::size_t>(file.size(), kLongestPath - 1));
  }
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = kLongestPath;
  dialog.lpstrTitle = caption.c_str();
  if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
  // The program adds the extension itself and reports a file that cannot be
  // read; the working folder stays where it was.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return {};
  return WideToUtf8(name.data());
}

void Win32Display::SetClipboard(const std::string& text) {
  bool given = false;
  SetClipboardInParts(text.size(), [&] {
    const std::string_view part = given ? std::string_view() : std::string_view(text);
    given = true;
    return part;
  });
}

// Windows-1251 has one UTF-16 unit for each byte, so the memory is sized
// before the first part comes.
void Win32Display::SetClipboardInParts(std::size_t size,
                                       const std::function<std::string_view()>& nextPart) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (size + 1) * sizeof(wchar_t));
  if (!memory) return;
  auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
  if (!wide) {
    GlobalFree(memory);
    return;
  }
  std::size_t filled = 0;
  while (filled < size) {
    const std::string_view part = nextPart().substr(0, size - filled);
    const std::size_t units =
        CodePageToWideInto(kCyrillicCodePage, part, wide + filled, size - filled);
    if (units != part.size() || part.empty()) break;
    filled += units;
  }
  wide[filled] = L'\0';
  GlobalUnlock(memory);
  if (filled < size) {
    GlobalFree(memory);  // the parts ran out: the clipboard stays as it was
    return;
  }
  PlaceOnClipboard(window_.Handle(), memory);
}

bool Win32Display::OpenUrl(const std::string& url) {
  // ShellExecuteW answers a number above 32 when a handler took the address.
  const HINSTANCE result = ShellExecuteW(window_.Handle(), L"open", Utf8ToWide(url).c_str(),
                                         nullptr, nullptr, SW_SHOWMAXIMIZED);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

void Win32Display::AddPortEntry(const std::string& name) {
  AddDescribedPortEntry(name, {});
}

void Win32Display::AddDescribedPortEntry(const std::string& name, const std::string& description) {
  HWND combo = window_.Control(ctl::kPortCombo);
  if (!combo) return;
  const std::wstring shownName = Cp1251ToWide(name);
  std::wstring text = shownName;
  if (!description.empty()) text += L" \u2014 " + Utf8ToWide(description);
  const LRESULT index =
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index == CB_ERR || index == CB_ERRSPACE) return;
  SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index),
               static_cast<LPARAM>(shownName.size()));
  window_.FitOpenPortList();
}

void Win32Display::SelectPortEntry(int index) {
  HWND combo = window_.Control(ctl::kPortCombo);
  if (!combo || index < 0 || index >= SendMessageW(combo, CB_GETCOUNT, 0, 0)) return;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);  // raises no event
}

std::string Win32Display::SelectedPortEntry() {
  HWND combo = window_.Control(ctl::kPortCombo);
  return combo ? WideToCp1251(ChosenPortName(combo)) : std::string();
}

void Win32Display::ClearPortEntries() {
  HWND combo = window_.Control(ctl::kPortCombo);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  window_.FitOpenPortList();
}

}  // namespace qv
