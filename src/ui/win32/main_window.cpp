#include "ui/win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "ui/control_table.h"
#include "ui/messages.h"
#include "ui/win32/link_accessible.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

constexpr wchar_t kWindowClass[] = L"du-vozizir main window";
constexpr UINT_PTR kLinkSubclass = 1;
// Posted when the port list reports a choice; the notifications of one choice
// (selection end, selection change) come before it and make one event.
constexpr UINT kPortChoice = WM_APP + 1;

// The link is black, also while the pointer is over it.
constexpr COLORREF kLinkColour = RGB(0, 0, 0);
constexpr COLORREF kLinkHoverColour = RGB(0, 0, 0);

bool RegisterWindowClass(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool IsFirstOfGroup(int number) {
  for (const auto& group : OptionGroups()) {
    if (!group.empty() && group.front() == number) return true;
  }
  return false;
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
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

std::unique_ptr<Win32Window> BuildMainWindow() {
  std::unique_ptr<Win32Window> window(new Win32Window());
  if (!window->Open()) return nullptr;
  return window;
}

Win32Window::Win32Window() : display_(*this) {}

Win32Window::~Win32Window() {
  if (hwnd_) DestroyWindow(hwnd_);
}

HWND Win32Window::Control(int number) const {
  if (number < 0 || number >= ctl::kControlCount) return nullptr;
  return controls_[static_cast<size_t>(number)];
}

bool Win32Window::Open() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, &Win32Window::WindowProc)) return false;
  hwnd_ = CreateWindowExW(0, kWindowClass, Utf8ToWide(text::kWindowTitle).c_str(), kMainWindowStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                          nullptr, instance, this);
  if (!hwnd_) return false;
  const UINT dpi = GetDpiForWindow(hwnd_);
  dpi_ = dpi != 0 ? dpi : 96;
  fonts_ = std::make_unique<Win32Fonts>(dpi_);
  CreateControls();
  LayOut();
  PlaceCentred();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  return true;
}

void Win32Window::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const ControlSpec& spec : ControlTable()) {
    const ControlClass kind = ClassOf(spec);
    DWORD style = WS_CHILD | WS_VISIBLE | kind.style;
    if (IsFirstOfGroup(spec.number)) style |= WS_GROUP;
    const int height = spec.kind == ControlKind::kComboBox ? kComboListReach : spec.height;
    HWND child = CreateWindowExW(
        kind.exStyle, kind.className, Utf8ToWide(spec.caption).c_str(), style, Scale(spec.x, dpi_),
        Scale(spec.y, dpi_), Scale(spec.width, dpi_), Scale(height, dpi_), hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.number)), instance, nullptr);
    controls_[static_cast<size_t>(spec.number)] = child;
    if (!child) continue;  // a control that cannot be created is simply missing
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(spec.font)), FALSE);
    if (spec.kind == ControlKind::kHyperlink) {
      SetWindowSubclass(child, &Win32Window::LinkProc, kLinkSubclass,
                        reinterpret_cast<DWORD_PTR>(this));
    }
  }
}

void Win32Window::LayOut() {
  for (const ControlSpec& spec : ControlTable()) {
    HWND child = Control(spec.number);
    if (!child) continue;
    const int height = spec.kind == ControlKind::kComboBox ? kComboListReach : spec.height;
    SetWindowPos(child, nullptr, Scale(spec.x, dpi_), Scale(spec.y, dpi_), Scale(spec.width, dpi_),
                 Scale(height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(spec.font)), TRUE);
    if (spec.kind == ControlKind::kComboBox) SizeComboBox(child);
  }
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
  const RECT& screen = monitor.rcMonitor;
  const WindowPlacement p = CentreOnScreen(screen.right - screen.left, screen.bottom - screen.top,
                                           outer.right - outer.left, outer.bottom - outer.top);
  SetWindowPos(hwnd_, nullptr, screen.left + p.left, screen.top + p.top, p.width, p.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::ApplyDpi(UINT dpi, const RECT* suggested) {
  if (dpi == 0) return;
  dpi_ = dpi;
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
  InvalidateRect(hwnd_, nullptr, TRUE);
}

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

bool Win32Window::HandlePendingInput() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that waits for it
      break;
    }
    Deliver(msg);
  }
  return stopRequested_;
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
  if (msg.wParam == VK_ESCAPE && dispatching_) {
    stopRequested_ = true;
    return true;
  }
  return false;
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
      if (code == BN_CLICKED) Raise(id);
      break;
    case ControlKind::kOptionButton:
      // An option button that merely receives the focus also reports a
      // click, while it is not checked yet; only a checked one was chosen.
      if (code == BN_CLICKED && SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED) Raise(id);
      break;
    case ControlKind::kComboBox: {
      if (code == CBN_DROPDOWN) {
        if (portListHandler_ && !dispatching_) portListHandler_();
        break;
      }
      // A choice in the open list, or a change of the closed box by keyboard.
      // Moving through the open list changes the selection without choosing.
      const bool dropped = SendMessageW(from, CB_GETDROPPEDSTATE, 0, 0) != 0;
      const bool chosen = code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped);
      if (chosen && !portChoicePending_) {
        portChoicePending_ = true;
        PostMessageW(hwnd_, kPortChoice, 0, 0);
      }
      break;
    }
    default:
      break;
  }
}

void Win32Window::Raise(int event) {
  if (dispatching_) {
    const bool stops = event == current_ || event == ctl::kExitButton || event == kCloseRequest;
    if (stops) stopRequested_ = true;
    // The same control again only stops; the others wait their turn.
    if (event != current_) pending_.push_back(event);
    return;
  }
  dispatching_ = true;
  Dispatch(event);
  while (!pending_.empty()) {
    const int next = pending_.front();
    pending_.pop_front();
    Dispatch(next);
  }
  dispatching_ = false;
}

void Win32Window::Dispatch(int event) {
  current_ = event;
  stopRequested_ = false;
  if (event == kCloseRequest) {
    if (closeHandler_) {
      closeHandler_();
    } else {
      EndLoop();
    }
  } else if (controlHandler_) {
    controlHandler_(event);
  }
  current_ = kNoEvent;
}

void Win32Window::SetBusyLook(bool busy) {
  busy_ = busy;
  if (busy) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    // Has the window under the pointer choose the pointer again.
    POINT at{};
    if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
  }
}

void Win32Window::DrawLink(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  const std::wstring text = WindowText(item.hwndItem);
  auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, linkHovered_ ? kLinkHoverColour : kLinkColour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

// An entry of the port list (or the closed box's selection) in the system's
// colours for list entries.
void Win32Window::DrawPortEntry(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (item.itemID != static_cast<UINT>(-1)) {
    const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    std::wstring text(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    if (length > 0) {
      SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<size_t>(length));
    } else {
      text.clear();
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT inner = area;
    inner.left += 2;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    DrawFocusRect(dc, &area);
  }
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) {
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      }
      return 0;
    case kPortChoice:
      portChoicePending_ = false;
      Raise(ctl::kPortCombo);
      return 0;
    case Win32Window::kLinkActivate:
      Raise(ctl::kHomeLink);
      return 0;
    case WM_CLOSE:
      Raise(kCloseRequest);
      return 0;
    case WM_MEASUREITEM: {
      // Sent while the port list is being created, before its size is set.
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item.CtlID != ctl::kPortCombo) break;
      item.itemHeight = static_cast<UINT>(Scale(kComboItemHeight, dpi_));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlID == ctl::kHomeLink) {
        DrawLink(item);
      } else if (item.CtlID == ctl::kPortCombo) {
        DrawPortEntry(item);
      } else {
        break;
      }
      return TRUE;
    }
    case WM_SETCURSOR:
      if (!busy_) break;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return TRUE;
    case WM_DPICHANGED:
      ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_ACTIVATE:
      // The focus comes back to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_NCDESTROY: {
      HWND gone = hwnd_;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return DefWindowProcW(gone, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Win32Window::LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self) {
  return reinterpret_cast<Win32Window*>(self)->HandleLink(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::HandleLink(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if (busy_) break;
      SetCursor(LoadCursorW(nullptr, IDC_HAND) ? LoadCursorW(nullptr, IDC_HAND)
                                               : LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_MOUSEMOVE:
      if (!linkHovered_) {
        linkHovered_ = true;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, link, 0};
        TrackMouseEvent(&track);
        InvalidateRect(link, nullptr, TRUE);
      }
      break;
    case WM_MOUSELEAVE:
      linkHovered_ = false;
      InvalidateRect(link, nullptr, TRUE);
      break;
    case WM_LBUTTONUP: {
      RECT area{};
      GetClientRect(link, &area);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&area, at)) Raise(ctl::kHomeLink);
      return 0;
    }
    case WM_GETOBJECT:
      return AnswerLinkAccessibility(link, wParam, lParam, hwnd_, Win32Window::kLinkActivate);
    case WM_NCDESTROY:
      RemoveWindowSubclass(link, &Win32Window::LinkProc, kLinkSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(link, message, wParam, lParam);
}

}  // namespace qv
