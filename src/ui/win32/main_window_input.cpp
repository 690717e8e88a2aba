// The event loop, the keys the window takes itself and the notifications of
// its controls.
#include "ui/win32/main_window.h"  // windows.h before the headers that build on it

#include <commctrl.h>

#include <windowsx.h>

#include "ui/control_table.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/win32/wide_text.h"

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

// Tab and Shift+Tab go through the tab stops in creation order; F7 asks for
// the plot of the last capture; Escape asks a running action to stop. Not IsDialogMessage: in a plain window it takes the
// default-button look away, turns Enter and Escape into commands, and checks
// an option button that the focus reaches.
bool Win32Window::HandleKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  if (msg.wParam == VK_TAB) {
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  if (msg.wParam == VK_F7) {
    if (events_) events_->PlotAsked();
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

namespace {

constexpr UINT kShowPlotCommand = 1;

// The oscillogram buttons and the USB Window (its title and the dump it
// shows) offer the plot in their context menu.
constexpr int kUsbWindowTitle = 42;
constexpr int kOffersPlot[] = {ctl::kOscillogramButton1, ctl::kOscillogramButton1 + 1,
                               ctl::kOscillogramButton1 + 2, ctl::kOscillogramButton1 + 3,
                               ctl::kOscillogramButton1 + 4, ctl::kOscillogramButton6,
                               kUsbWindowTitle, ctl::kDumpDisplay};

}  // namespace

// The control that offers the plot at `at` (screen), or from the keyboard
// (no point) the focused one; nullptr for any other place. Static texts let
// the mouse through to the window, so the place decides, not the target.
HWND Win32Window::PlotOfferAt(POINT at, bool fromKeyboard) const {
  HWND focus = GetFocus();
  for (int number : kOffersPlot) {
    HWND control = Control(number);
    RECT place{};
    if (!control || !GetWindowRect(control, &place)) continue;
    if (fromKeyboard ? control == focus : PtInRect(&place, at) != 0) return control;
  }
  return nullptr;
}

// The context menu of the controls that offer the plot, with its one entry.
bool Win32Window::OnContextMenu(LPARAM lParam) {
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const bool fromKeyboard = lParam == -1;
  HWND control = PlotOfferAt(at, fromKeyboard);
  if (!control) return false;
  if (fromKeyboard) {
    RECT place{};
    GetWindowRect(control, &place);
    at = {place.left, place.bottom};
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return false;
  AppendMenuW(menu, MF_STRING, kShowPlotCommand, Utf8ToWide(text::kShowPlotMenuEntry).c_str());
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  if (chosen == kShowPlotCommand && events_) events_->PlotAsked();
  return true;
}

}  // namespace qv
