#pragma once

// Helpers of the tests that create the native window under Wine: reading
// windows back through the Win32 API, clicking, pumping messages, and running
// this test program again at another screen resolution.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/win32/main_window.h"
#include "windows/wine.h"

// Wine 8 needs an X server to create windows; scripts/test-windows.sh starts
// one (Xvfb) and sets DISPLAY.
#define QV_REQUIRE_DESKTOP()                                                         \
  do {                                                                               \
    if (::qv::test::RunningUnderWine() && std::getenv("DISPLAY") == nullptr)         \
      GTEST_SKIP() << "no X server for Wine's windows: run scripts/test-windows.sh"; \
  } while (0)

namespace qv::test {

inline std::wstring ClassName(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

inline std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A child's window rectangle in its parent's client coordinates.
inline RECT PlaceInParent(HWND child) {
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The children in their order among siblings, which is their creation order.
inline std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// Handles every message waiting for this thread's windows.
inline void DrainMessages(HWND) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The clipboard's text, "" when it holds none.
inline std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

inline void Click(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
}

// Tab (or Shift+Tab) pressed where the focus is, taken by the window's loop.
inline void PressTab(Win32Window& window, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  HWND focus = GetFocus();
  PostMessageW(focus ? focus : window.Handle(), WM_KEYDOWN, VK_TAB, 1);
  window.HandlePendingInput();
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

// This program started again with a gtest filter and this one's output and
// environment; nullptr when it cannot be started.
inline HANDLE StartSelf(const std::string& filter) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" +
                         std::wstring(filter.begin(), filter.end());
  STARTUPINFOW start{};
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &child)) {
    return nullptr;
  }
  CloseHandle(child.hThread);
  return child.hProcess;
}

// Waits for a process as `wait` does and returns its exit code (-1 when it
// did not start); the handle is closed.
template <typename Wait>
DWORD WaitFor(HANDLE process, Wait wait) {
  DWORD code = static_cast<DWORD>(-1);
  if (!process) return code;
  wait(process);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// Runs this program again with `filter`, `variable` set and the prefix's
// screen resolution at `dpi`; the resolution is put back afterwards. Returns
// the exit code.
inline int RunSelfAtDpi(DWORD dpi, const std::string& filter, const char* variable) {
  HKEY desktop = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &desktop,
                      nullptr) != ERROR_SUCCESS) {
    return -1;
  }
  DWORD old = 0;
  DWORD size = sizeof(old);
  const bool had = RegQueryValueExW(desktop, L"LogPixels", nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&old), &size) == ERROR_SUCCESS;
  RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                 sizeof(dpi));
  SetEnvironmentVariableA(variable, "1");
  const DWORD code =
      WaitFor(StartSelf(filter), [](HANDLE process) { WaitForSingleObject(process, 300000); });
  SetEnvironmentVariableA(variable, nullptr);
  if (had) {
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old),
                   sizeof(old));
  } else {
    RegDeleteValueW(desktop, L"LogPixels");
  }
  RegCloseKey(desktop);
  return static_cast<int>(code);
}

// Runs this program again with `filter` and `variable` set to `value`, while
// this thread answers its windows' messages (the other process asks them
// questions). Returns the exit code.
inline int RunSelfAnsweringWindows(const std::string& filter, const char* variable,
                                   const std::string& value) {
  SetEnvironmentVariableA(variable, value.c_str());
  const DWORD code = WaitFor(StartSelf(filter), [](HANDLE process) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 300000 &&
           MsgWaitForMultipleObjects(1, &process, FALSE, 1000, QS_ALLINPUT) != WAIT_OBJECT_0) {
      DrainMessages(nullptr);
    }
  });
  SetEnvironmentVariableA(variable, nullptr);
  return static_cast<int>(code);
}

}  // namespace qv::test
