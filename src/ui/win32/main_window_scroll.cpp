// The client area scrolls when the window is smaller than the layout (a small
// screen at a high scale): the controls keep their places and sizes and move
// together, so every one of them can be reached.
#include "ui/win32/main_window.h"  // windows.h before the headers that build on it

#include <algorithm>

#include "ui/control_table.h"

namespace qv {
namespace {

// One step of the arrows or one notch of the wheel, in 96-DPI pixels.
constexpr int kScrollLine = 20;
constexpr int kWheelLines = 3;

}  // namespace

// Each bar shows when the layout does not fit that way; a bar that shows
// takes room from the other way. Computed from the area with no bar, so the
// bars appearing or going (which resizes the client area again) change
// nothing.
void Win32Window::UpdateScrollBars() {
  if (!hwnd_ || fittingScrollBars_) return;
  fittingScrollBars_ = true;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  const int barWidth = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
  const int barHeight = GetSystemMetricsForDpi(SM_CYHSCROLL, dpi_);
  const int roomWidth = client.right + ((style & WS_VSCROLL) != 0 ? barWidth : 0);
  const int roomHeight = client.bottom + ((style & WS_HSCROLL) != 0 ? barHeight : 0);
  const int contentWidth = Scale(kClientWidth, dpi_);
  const int contentHeight = Scale(kClientHeight, dpi_);
  bool vertical = contentHeight > roomHeight;
  bool horizontal = contentWidth > roomWidth - (vertical ? barWidth : 0);
  vertical = vertical || contentHeight > roomHeight - (horizontal ? barHeight : 0);

  const int pageWidth = std::max(0, roomWidth - (vertical ? barWidth : 0));
  const int pageHeight = std::max(0, roomHeight - (horizontal ? barHeight : 0));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = contentWidth - 1;
  info.nPage = static_cast<UINT>(pageWidth);
  SetScrollInfo(hwnd_, SB_HORZ, &info, FALSE);
  info.nMax = contentHeight - 1;
  info.nPage = static_cast<UINT>(pageHeight);
  SetScrollInfo(hwnd_, SB_VERT, &info, FALSE);
  ShowScrollBar(hwnd_, SB_HORZ, horizontal);
  ShowScrollBar(hwnd_, SB_VERT, vertical);
  fittingScrollBars_ = false;
  // A larger window shows more: what was scrolled past comes back first.
  ScrollTo(scrollX_, scrollY_);
}

int Win32Window::ScrollLimit(int bar) const {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (!GetScrollInfo(hwnd_, bar, &info)) return 0;
  return std::max(0, info.nMax - info.nMin + 1 - static_cast<int>(info.nPage));
}

// Moves the controls and what is drawn so that the layout's point (x, y) is
// at the client area's top left, within the limits of the bars.
void Win32Window::ScrollTo(int x, int y) {
  x = std::clamp(x, 0, ScrollLimit(SB_HORZ));
  y = std::clamp(y, 0, ScrollLimit(SB_VERT));
  const int dx = scrollX_ - x;
  const int dy = scrollY_ - y;
  scrollX_ = x;
  scrollY_ = y;
  SetScrollPos(hwnd_, SB_HORZ, x, TRUE);
  SetScrollPos(hwnd_, SB_VERT, y, TRUE);
  if (dx == 0 && dy == 0) return;
  ScrollWindowEx(hwnd_, dx, dy, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void Win32Window::OnScroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(hwnd_, bar, &info)) return;
  const int line = Scale(kScrollLine, dpi_);
  const int page = std::max(line, static_cast<int>(info.nPage));
  int to = bar == SB_HORZ ? scrollX_ : scrollY_;
  switch (request) {
    case SB_LINEUP:
      to -= line;
      break;
    case SB_LINEDOWN:
      to += line;
      break;
    case SB_PAGEUP:
      to -= page;
      break;
    case SB_PAGEDOWN:
      to += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      to = info.nTrackPos;
      break;
    case SB_TOP:
      to = 0;
      break;
    case SB_BOTTOM:
      to = info.nMax;
      break;
    default:
      return;
  }
  if (bar == SB_HORZ) {
    ScrollTo(to, scrollY_);
  } else {
    ScrollTo(scrollX_, to);
  }
}

// A notch away from the user scrolls up (or right, for the tilt wheel).
void Win32Window::OnWheel(int bar, int delta) {
  const int step = Scale(kScrollLine * kWheelLines, dpi_) * delta / WHEEL_DELTA;
  if (bar == SB_HORZ) {
    ScrollTo(scrollX_ + step, scrollY_);
  } else {
    ScrollTo(scrollX_, scrollY_ - step);
  }
}

// Scrolls as little as shows the whole control (its top left first, when it
// is larger than the client area).
void Win32Window::ScrollIntoView(HWND control) {
  RECT place{};
  RECT client{};
  if (!control || !GetWindowRect(control, &place) || !GetClientRect(hwnd_, &client)) return;
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&place), 2);
  if (GetDlgCtrlID(control) == ctl::kPortCombo) {
    // The port list's window reaches down to its open list's end.
    place.bottom = place.top + Scale(ControlTable()[ctl::kPortCombo].height, dpi_);
  }
  auto shift = [](LONG low, LONG high, LONG size) {
    if (high > size) return std::min(high - size, low);
    return low < 0 ? low : 0L;
  };
  ScrollTo(scrollX_ + shift(place.left, place.right, client.right),
           scrollY_ + shift(place.top, place.bottom, client.bottom));
}

}  // namespace qv
