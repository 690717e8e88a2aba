#include "ui/win32/win32_display.h"

// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // before the headers that build on it
#include <commdlg.h>
#include <shellapi.h>
// clang-format on

#include <chrono>
#include <vector>

#include "ui/controls.h"
#include "ui/win32/main_window.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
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
  if (busyDepth_ > 0) RepaintIfDue();
}

void Win32Display::RepaintIfDue() {
  const std::int64_t now = SteadyMs();
  if (now - lastRepaint_ < kRepaintIntervalMs) return;
  lastRepaint_ = now;
  // Paints what changed without taking any input.
  RedrawWindow(window_.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Win32Display::SetBusy(bool busy) {
  if (busy) {
    if (busyDepth_++ > 0) return;
    window_.SetBusyLook(true);
    lastRepaint_ = SteadyMs();
    RedrawWindow(window_.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  } else {
    if (busyDepth_ == 0 || --busyDepth_ > 0) return;
    window_.SetBusyLook(false);
  }
}

bool Win32Display::StopRequested() {
  const std::int64_t now = SteadyMs();
  if (now - lastInputCheck_ >= kInputIntervalMs) {
    lastInputCheck_ = now;
    window_.HandlePendingInput();
  }
  return window_.StopRequested();
}

void Win32Display::ShowMessage(const std::string& title, const std::string& text,
                               MessageIcon icon) {
  const UINT type = MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : 0u);
  MessageBoxW(window_.Handle(), Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(), type);
}

std::string Win32Display::AskOpenFileName(const std::string& title, const std::string& filters) {
  return AskFileName(false, title, filters);
}

std::string Win32Display::AskSaveFileName(const std::string& title, const std::string& filters) {
  return AskFileName(true, title, filters);
}

std::string Win32Display::AskFileName(bool save, const std::string& title,
                                      const std::string& filters) {
  const std::wstring filter = DialogFilter(filters);
  const std::wstring caption = Utf8ToWide(title);
  std::vector<wchar_t> name(kLongestPath, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window_.Handle();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = kLongestPath;
  dialog.lpstrTitle = caption.c_str();
  // The program adds the extension itself and reports a file that cannot be
  // read; the working folder stays where it was.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return {};
  return WideToUtf8(name.data());
}

// The text goes straight into the clipboard's memory as UTF-16, without a
// second copy of a long capture.
void Win32Display::SetClipboard(const std::string& text) {
  const int size = static_cast<int>(text.size());
  const int length = size == 0 ? 0 : MultiByteToWideChar(1251, 0, text.data(), size, nullptr, 0);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t));
  if (!memory) return;
  auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
  if (length > 0) MultiByteToWideChar(1251, 0, text.data(), size, wide, length);
  wide[length] = L'\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(window_.Handle())) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  CloseClipboard();
}

bool Win32Display::OpenUrl(const std::string& url) {
  // ShellExecuteW answers a number above 32 when a handler took the address.
  const HINSTANCE result = ShellExecuteW(window_.Handle(), L"open", Utf8ToWide(url).c_str(),
                                         nullptr, nullptr, SW_SHOWMAXIMIZED);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

void Win32Display::AddPortEntry(const std::string& name) {
  if (HWND combo = window_.Control(ctl::kPortCombo)) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Cp1251ToWide(name).c_str()));
  }
}

void Win32Display::SelectPortEntry(int index) {
  HWND combo = window_.Control(ctl::kPortCombo);
  if (!combo || index < 0 || index >= SendMessageW(combo, CB_GETCOUNT, 0, 0)) return;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);  // raises no event
}

std::string Win32Display::SelectedPortEntry() {
  HWND combo = window_.Control(ctl::kPortCombo);
  if (!combo) return {};
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return {};
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return WideToCp1251(text);
}

void Win32Display::ClearPortEntries() {
  if (HWND combo = window_.Control(ctl::kPortCombo)) SendMessageW(combo, CB_RESETCONTENT, 0, 0);
}

}  // namespace qv
