// The event loop, the keys the window takes itself and the notifications of
// its controls.
#include "ui/win32/main_window.h"  // windows.h before the headers that build on it

#include <commctrl.h>

#include "ui/control_table.h"

namespace qv {

void Win32Window::RunLoop() {
  loopEnded_ = false;
  MSG msg;
  while (!loopEnded_) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;  // WM_QUIT, or no window left
    Deliver(msg);
  }
}

void Win32Window::EndLoop() {
  loopEnded_ = true;
  if (hwnd_) PostMessageW(hwnd_, WM_NULL, 0, 0);  // wakes GetMessageW
}

void Win32Window::HandlePendingInput() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that waits for it
      break;
    }
    Deliver(msg);
  }
}

void Win32Window::PaintPending() {
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Win32Window::Deliver(MSG& msg) {
  if (HandleKey(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Tab and Shift+Tab go through the tab stops in creation order; Escape asks a
// running action to stop. Not IsDialogMessage: in a plain window it takes the
// default-button look away, turns Enter and Escape into commands, and checks
// an option button that the focus reaches.
bool Win32Window::HandleKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  if (msg.wParam == VK_TAB) {
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  return msg.wParam == VK_ESCAPE && events_ && events_->StopKeyPressed();
}

void Win32Window::MoveFocus(bool backwards) {
  const int count = ctl::kControlCount;
  HWND focus = GetFocus();
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i) {
    HWND control = Control(i);
    if (control && (control == focus || IsChild(control, focus))) at = i;
  }
  if (at < 0) at = backwards ? 0 : count - 1;
  for (int step = 1; step <= count; ++step) {
    const int i = ((at + (backwards ? -step : step)) % count + count) % count;
    HWND control = Control(i);
    if (control && (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0) {
      SetFocus(control);
      ScrollIntoView(control);
      // Keyboard users see where the focus is.
      SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      return;
    }
  }
}

void Win32Window::OnCommand(int id, int code, HWND from) {
  if (id < 0 || id >= ctl::kControlCount || Control(id) != from) return;
  switch (ControlTable()[static_cast<size_t>(id)].kind) {
    case ControlKind::kPushButton:
      if (code == BN_CLICKED) Chosen(id);
      break;
    case ControlKind::kOptionButton:
      // An option button that merely receives the focus also reports a
      // click, while it is not checked yet; only a checked one was chosen.
      if (code == BN_CLICKED && SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED) Chosen(id);
      break;
    case ControlKind::kComboBox:
      OnPortListNotice(code, from);
      break;
    default:
      break;
  }
}

void Win32Window::OnPortListNotice(int code, HWND combo) {
  if (code == CBN_DROPDOWN) {
    if (events_) events_->PortListOpening();
    return;
  }
  // A choice in the open list, or a change of the closed box by keyboard.
  // Moving through the open list changes the selection without choosing.
  const bool dropped = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  const bool chosen = code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped);
  if (chosen && !portChoicePending_) {
    portChoicePending_ = true;
    PostMessageW(hwnd_, kPortChoice, 0, 0);
  }
}

}  // namespace qv
