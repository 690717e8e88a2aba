// The controls of the window and their places at its resolution.
#include "ui/win32/main_window.h"  // windows.h before the headers that build on it

#include <commctrl.h>

#include "ui/control_table.h"
#include "ui/win32/control_accessible.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

bool IsFirstOfGroup(int number) {
  for (const auto& group : OptionGroups()) {
    if (!group.empty() && group.front() == number) return true;
  }
  return false;
}

// The height a control's window is given: the port list's reaches down to the
// bottom of its open list.
int WindowHeight(const ControlSpec& spec) {
  return spec.kind == ControlKind::kComboBox ? kComboListReach : spec.height;
}

}  // namespace

ControlClass ClassOf(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::kPushButton:
      return {WC_BUTTONW,
              static_cast<DWORD>(WS_TABSTOP | (spec.Has(style::kDefaultOutline) ? BS_DEFPUSHBUTTON
                                                                                : BS_PUSHBUTTON)),
              0};
    case ControlKind::kFrame:
      return {WC_BUTTONW, BS_GROUPBOX, 0};
    case ControlKind::kOptionButton:
      return {WC_BUTTONW, WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
    case ControlKind::kComboBox:
      // Drawn by the window so that its entries are as high as the layout
      // says on every system (not all honour an entry height otherwise).
      return {WC_COMBOBOXW,
              WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL |
                  WS_BORDER,
              WS_EX_CLIENTEDGE};
    case ControlKind::kHyperlink:
      // Painted by the window; SS_NOTIFY lets it have the mouse.
      return {WC_STATICW, SS_OWNERDRAW | SS_NOTIFY, 0};
    case ControlKind::kStaticText:
      break;
  }
  // SS_NOPREFIX: a "&" from the device is shown, not taken for a mnemonic.
  return {WC_STATICW,
          static_cast<DWORD>((spec.Has(style::kCentred) ? SS_CENTER : SS_LEFT) | SS_NOPREFIX),
          spec.Has(style::kSunken) ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u};
}

void Win32Window::CreateControls() {
  for (const ControlSpec& spec : ControlTable()) {
    HWND child = CreateControl(spec);
    controls_[static_cast<size_t>(spec.number)] = child;
    if (!child) continue;  // a control that cannot be created is simply missing
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(spec.font)), FALSE);
    if (spec.kind == ControlKind::kHyperlink) {
      SetWindowSubclass(child, &Win32Window::LinkProc, kLinkSubclass,
                        reinterpret_cast<DWORD_PTR>(this));
    } else {
      MakeAccessible(child, spec.number);
    }
  }
}

HWND Win32Window::CreateControl(const ControlSpec& spec) {
  const ControlClass kind = ClassOf(spec);
  DWORD style = WS_CHILD | WS_VISIBLE | kind.style;
  if (IsFirstOfGroup(spec.number)) style |= WS_GROUP;
  return CreateWindowExW(kind.exStyle, kind.className, Utf8ToWide(spec.caption).c_str(), style,
                         Scale(spec.x, dpi_), Scale(spec.y, dpi_), Scale(spec.width, dpi_),
                         Scale(WindowHeight(spec), dpi_), hwnd_,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.number)),
                         GetModuleHandleW(nullptr), nullptr);
}

void Win32Window::LayOut() {
  for (const ControlSpec& spec : ControlTable()) {
    HWND child = Control(spec.number);
    if (!child) continue;
    SetWindowPos(child, nullptr, Scale(spec.x, dpi_) - scrollX_, Scale(spec.y, dpi_) - scrollY_,
                 Scale(spec.width, dpi_), Scale(WindowHeight(spec), dpi_),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(spec.font)), TRUE);
    if (spec.kind == ControlKind::kComboBox) SizeComboBox(child);
  }
  FitOpenPortList();
}

// The closed box is as high as the table says, and the open list reaches
// kComboListReach below its top. Systems differ in what the selection field's
// height and the window's height count (edges, padding), so both are set,
// measured and corrected.
void Win32Window::SizeComboBox(HWND combo) {
  const ControlSpec& spec = ControlTable()[ctl::kPortCombo];
  SendMessageW(combo, CB_SETITEMHEIGHT, 0, Scale(kComboItemHeight, dpi_));
  const int closed = Scale(spec.height, dpi_);
  const int reach = Scale(kComboListReach, dpi_);
  LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  int given = reach;
  for (int attempt = 0; attempt < 3 && field != CB_ERR && field > 0; ++attempt) {
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    RECT box{};
    GetWindowRect(combo, &box);
    RECT list{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    const int closedError = closed - static_cast<int>(box.bottom - box.top);
    const int reachError = reach - static_cast<int>(list.bottom - box.top);
    if (closedError == 0 && reachError == 0) break;
    field += closedError;
    if (reachError != 0) {
      given += reachError;
      SetWindowPos(combo, nullptr, 0, 0, Scale(spec.width, dpi_), given,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void Win32Window::PlaceCentred() {
  RECT outer{0, 0, Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_)};
  AdjustWindowRectExForDpi(&outer, kMainWindowStyle, FALSE, 0, dpi_);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The work area: a window reaching under the taskbar hides its lowest
  // controls; one cut to the work area scrolls to them.
  const RECT& screen = monitor.rcWork;
  const int screenHeight = screen.bottom - screen.top;
  int outerWidth = outer.right - outer.left;
  // Cut in height, the window makes room for the vertical scroll bar rather
  // than needing a horizontal one as well.
  if (outer.bottom - outer.top > screenHeight)
    outerWidth += GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
  const WindowPlacement p = CentreOnScreen(screen.right - screen.left, screenHeight, outerWidth,
                                           outer.bottom - outer.top);
  SetWindowPos(hwnd_, nullptr, screen.left + p.left, screen.top + p.top, p.width, p.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::ApplyDpi(UINT dpi, const RECT* suggested) {
  if (dpi == 0) return;
  dpi_ = dpi;
  // Laid out afresh from the top left; the bars then follow the new size.
  scrollX_ = 0;
  scrollY_ = 0;
  // The controls let go of the old fonts before they are deleted.
  std::unique_ptr<Win32Fonts> old = std::move(fonts_);
  fonts_ = std::make_unique<Win32Fonts>(dpi_);
  LayOut();
  old.reset();
  if (suggested) {
    // Windows' own choice keeps the client area's size at the new resolution.
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    FitOuterSize();
  }
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// The outer size that gives the client area the layout's size at the
// resolution, the frame as it is now.
void Win32Window::FitOuterSize() {
  RECT outer{};
  RECT client{};
  GetWindowRect(hwnd_, &outer);
  GetClientRect(hwnd_, &client);
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(hwnd_, nullptr, 0, 0, Scale(kClientWidth, dpi_) + frameWidth,
               Scale(kClientHeight, dpi_) + frameHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qv
