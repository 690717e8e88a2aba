// The canvas of the plot window: the session's picture painted, and the
// mouse and the keys passed on to the session.
#include "ui/win32/plot_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "ui/win32/gdi_painter.h"

namespace qv {
namespace {

// How far the pointer moves with the button down before a press is a drag
// rather than a click that sets a cursor.
constexpr int kDragThreshold = 3;
// The span shown is this much narrower per notch of the wheel turned away.
constexpr double kZoomPerNotch = 0.8;

std::optional<plot::PlotKey> PlotKeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return plot::PlotKey::PanLeft;
    case VK_RIGHT:
      return plot::PlotKey::PanRight;
    case VK_ADD:
    case VK_OEM_PLUS:
      return plot::PlotKey::ZoomIn;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      return plot::PlotKey::ZoomOut;
    case VK_HOME:
      return plot::PlotKey::FitAll;
    case VK_PRIOR:
      return plot::PlotKey::PreviousPage;
    case VK_NEXT:
      return plot::PlotKey::NextPage;
    case VK_OEM_COMMA:
      return plot::PlotKey::CursorLeft;
    case VK_OEM_PERIOD:
      return plot::PlotKey::CursorRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

LRESULT CALLBACK Win32PlotWindow::CanvasProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32PlotWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || (self->canvas_ && self->canvas_ != hwnd)) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!self->canvas_) self->canvas_ = hwnd;
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return self->HandleCanvas(message, wParam, lParam);
}

LRESULT Win32PlotWindow::HandleCanvas(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintCanvas();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers it all
    case WM_SIZE:
      InvalidateRect(canvas_, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(canvas_, nullptr, FALSE);  // the focus rectangle
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      OnCanvasButton(message, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnCanvasDrag(lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnCanvasWheel(wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (OnCanvasKey(wParam)) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcW(canvas_, message, wParam, lParam);
}

SIZE Win32PlotWindow::CanvasSize() const {
  RECT client{};
  if (canvas_) GetClientRect(canvas_, &client);
  return {std::max(1L, client.right), std::max(1L, client.bottom)};
}

void Win32PlotWindow::PaintCanvas() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(canvas_, &paint);
  const SIZE size = CanvasSize();
  PaintDrawListBuffered(dc, POINT{0, 0}, session_.Frame(size.cx, size.cy));
  if (GetFocus() == canvas_ &&
      (SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
    RECT inside{2, 2, size.cx - 2, size.cy - 2};
    DrawFocusRect(dc, &inside);
  }
  EndPaint(canvas_, &paint);
}

// A press takes the focus and the mouse; a release that did not drag sets
// cursor 0, or cursor 1 with Shift.
void Win32PlotWindow::OnCanvasButton(UINT message, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  if (message == WM_LBUTTONDOWN) {
    SetFocus(canvas_);
    SetCapture(canvas_);
    pressed_ = true;
    dragged_ = false;
    pressX_ = lastX_ = x;
    return;
  }
  if (!pressed_) return;
  pressed_ = false;
  ReleaseCapture();
  if (!dragged_) {
    session_.SetCursor(GetKeyState(VK_SHIFT) < 0 ? 1 : 0, x);
    Refresh();
  }
}

void Win32PlotWindow::OnCanvasDrag(LPARAM lParam) {
  if (!pressed_) return;
  const int x = GET_X_LPARAM(lParam);
  if (!dragged_ && std::abs(x - pressX_) <= kDragThreshold) return;
  dragged_ = true;
  session_.PanBy(x - lastX_);
  lastX_ = x;
  Refresh();
}

// The wheel zooms about the pointer, wherever the focus is, while the pointer
// is over the canvas.
void Win32PlotWindow::OnCanvasWheel(WPARAM wParam, LPARAM lParam) {
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
  ScreenToClient(canvas_, &at);
  const SIZE size = CanvasSize();
  if (at.x < 0 || at.y < 0 || at.x >= size.cx || at.y >= size.cy) return;
  const double notches = static_cast<double>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
  session_.ZoomAt(at.x, std::pow(kZoomPerNotch, notches));
  Refresh();
}

bool Win32PlotWindow::OnCanvasKey(WPARAM key) {
  if (key == VK_TAB) {
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  if (key == VK_ESCAPE) {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return true;
  }
  const std::optional<plot::PlotKey> plotKey = PlotKeyOf(key);
  if (!plotKey) return false;
  const std::size_t page = session_.Page();
  session_.Key(*plotKey);
  if (session_.Page() != page) AfterPageChange();
  Refresh();
  return true;
}

}  // namespace qv
