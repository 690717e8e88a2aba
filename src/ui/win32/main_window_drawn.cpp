// The controls the window draws itself: the link (with its pointer, its
// hover and its click) and the entries of the port list.
#include "ui/win32/main_window.h"  // windows.h before the headers that build on it

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "ui/control_table.h"
#include "ui/win32/link_accessible.h"
#include "ui/win32/port_entries.h"

namespace qv {
namespace {

// The link is black, also while the pointer is over it.
constexpr COLORREF kLinkColour = RGB(0, 0, 0);
constexpr COLORREF kLinkHoverColour = RGB(0, 0, 0);

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// WM_MEASUREITEM and WM_DRAWITEM; false for a control the window does not draw.
bool Win32Window::OnOwnerDraw(UINT message, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    // Sent while the port list is being created, before its size is set.
    auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (item.CtlID != ctl::kPortCombo) return false;
    item.itemHeight = static_cast<UINT>(Scale(kComboItemHeight, dpi_));
    return true;
  }
  const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item.CtlID == ctl::kHomeLink) {
    DrawLink(item);
  } else if (item.CtlID == ctl::kPortCombo) {
    DrawPortEntry(item);
  } else {
    return false;
  }
  return true;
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
    // The closed box shows the name alone, the open list the description too.
    const std::wstring text = (item.itemState & ODS_COMBOBOXEDIT) != 0
                                  ? PortEntryName(item.hwndItem, item.itemID)
                                  : PortEntryText(item.hwndItem, item.itemID);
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

// The open list is as wide as its widest entry (a name with its description
// is far wider than the closed box), never narrower than the box.
void Win32Window::FitOpenPortList() {
  HWND combo = Control(ctl::kPortCombo);
  if (!combo) return;
  HDC dc = GetDC(combo);
  if (!dc) return;
  auto font = reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  int widest = 0;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const std::wstring text = PortEntryText(combo, i);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    widest = std::max(widest, static_cast<int>(extent.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  const int margins = Scale(8, dpi_) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) +
                      2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_);
  const int box = Scale(ControlTable()[ctl::kPortCombo].width, dpi_);
  SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max(box, widest + margins)), 0);
}

LRESULT CALLBACK Win32Window::LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self) {
  return reinterpret_cast<Win32Window*>(self)->HandleLink(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::HandleLink(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if (busyLook_) break;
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
      if (PtInRect(&area, at)) Chosen(ctl::kHomeLink);
      return 0;
    }
    case WM_GETOBJECT:
      return AnswerLinkAccessibility(link, wParam, lParam, hwnd_, kLinkActivate);
    case WM_NCDESTROY:
      RemoveWindowSubclass(link, &Win32Window::LinkProc, kLinkSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(link, message, wParam, lParam);
}

}  // namespace qv
