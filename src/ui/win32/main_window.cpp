// The window itself: its class, its creation and the messages it answers.
#include "ui/win32/main_window.h"

#include <commctrl.h>
#include <dbt.h>

#include "ui/messages.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

constexpr wchar_t kWindowClass[] = L"du-vozizir main window";

bool RegisterWindowClass(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // COLOR_BTNFACE + 1 is the form in which a window class takes a system colour instead of a brush
  // handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  // A class that is already registered counts as success, so a second Open in the process does not
  // fail here.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A serial port came or went: Windows tells every top-level window.
bool IsPortChange(WPARAM event, LPARAM data) {
  // Only arrivals and completed removals count, and the header is checked for null before its
  // device type is read.
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  return header != nullptr && header->dbch_devicetype == DBT_DEVTYP_PORT;
}

}  // namespace

std::unique_ptr<Win32Window> BuildMainWindow() {
  std::unique_ptr<Win32Window> window(new Win32Window());
  // On failure the unique_ptr deletes the half-built window, whose destructor destroys any HWND
  // already created.
  if (!window->Open()) return nullptr;
  return window;
}

Win32Window::Win32Window() : display_(*this) {}

Win32Window::~Win32Window() {
  if (hwnd_) DestroyWindow(hwnd_);
}

HWND Win32Window::Control(int number) const {
  // Numbers outside the table give null rather than reading past controls_.
  if (number < 0 || number >= ctl::kControlCount) return nullptr;
  return controls_[static_cast<size_t>(number)];
}

bool Win32Window::Open() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, &Win32Window::WindowProc)) return false;
  // this travels as the creation parameter so WindowProc can attach the object at WM_NCCREATE.
  hwnd_ = CreateWindowExW(0, kWindowClass, Utf8ToWide(text::kWindowTitle).c_str(), kMainWindowStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                          nullptr, instance, this);
  if (!hwnd_) return false;
  const UINT dpi = GetDpiForWindow(hwnd_);
  // A zero DPI falls back to 96, the unscaled value, so the fonts and layout still get a usable
  // size.
  dpi_ = dpi != 0 ? dpi : 96;
  fonts_ = std::make_unique<Win32Fonts>(dpi_);
  // Controls need the fonts, and the layout and scroll bars need the controls, so these steps run
  // in this order before the window is shown.
  CreateControls();
  LayOut();
  PlaceCentred();
  UpdateScrollBars();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  return true;
}

void Win32Window::Chosen(int control) {
  if (events_) events_->ControlChosen(control);
}

void Win32Window::CloseAsked() {
  if (events_) {
    events_->CloseAsked();
  } else {
    EndLoop();
  }
}

void Win32Window::SetBusyLook(bool busy) {
  busyLook_ = busy;
  if (busy) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    // Has the window under the pointer choose the pointer again.
    POINT at{};
    // Setting the pointer where it already is makes Windows send WM_SETCURSOR, so the normal
    // pointer returns without waiting for a real move.
    if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
  }
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // hwnd_ is set only after CreateWindowExW returns, so messages sent during creation go to the
  // default procedure, like those before WM_NCCREATE or after WM_NCDESTROY.
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Only commands carrying a control handle are acted on; others are answered with 0.
      if (lParam != 0) {
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      }
      return 0;
    case kPortChoice:
      portChoicePending_ = false;
      Chosen(ctl::kPortCombo);
      return 0;
    case kLinkActivate:
      Chosen(ctl::kHomeLink);
      return 0;
    case WM_CLOSE:
      // DefWindowProc is not reached, so the window is not destroyed here; what happens next is
      // left to CloseAsked.
      CloseAsked();
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if (OnOwnerDraw(message, lParam)) return TRUE;
      break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam != 0) break;  // a scroll bar control's, not the window's
      OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      OnWheel(message == WM_MOUSEHWHEEL ? SB_HORZ : SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_DEVICECHANGE:
      if (IsPortChange(wParam, lParam) && events_) events_->PortsChanged();
      // TRUE is returned for every device event, which also grants any query the system sends.
      return TRUE;
    case WM_CONTEXTMENU:
      if (OnContextMenu(lParam)) return 0;
      break;
    case WM_DPICHANGED:
      ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (OnActivate(wParam)) return 0;
      break;
    case WM_NCDESTROY: {
      HWND gone = hwnd_;
      // User data is cleared and hwnd_ nulled before the default handling, so WindowProc ignores
      // any later message and the destructor does not destroy the window again.
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return DefWindowProcW(gone, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The focus comes back to the control that had it as the window went
// inactive. True when it was given back.
bool Win32Window::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Only focus inside this window is remembered; focus elsewhere leaves the earlier value in
    // place.
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    return false;
  }
  // Returning true skips DefWindowProc's own focus setting, which would otherwise override the
  // restored focus.
  if (!lastFocus_ || !IsWindow(lastFocus_)) return false;
  SetFocus(lastFocus_);
  return true;
}

// While busy the pointer over the window is the hourglass.
bool Win32Window::OnSetCursor() const {
  if (!busyLook_) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

}  // namespace qv
