#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "ui/controls.h"
#include "ui/win32/win32_display.h"
#include "ui/win32/win_fonts.h"

namespace qv {

// The program's one window, native Win32: every control of the control table
// as a standard window at its fixed place, scaled from 96 DPI to the window's
// resolution. Every click on a push button, option button or the link, and
// every choice in the port list, reaches the control handler as the control's
// number; the close box reaches the close handler and leaves the window open,
// so the program decides when to end.
//
// Events raised while a handler runs (while a capture lets the window handle
// its input) are queued and handed over, in order, when it has returned; the
// same control again, "Exit", the close box and Escape ask the running action
// to stop (Display::StopRequested). Handlers must not destroy the window.
class Win32Window {
 public:
  using ControlHandler = std::function<void(int control)>;
  using CloseHandler = std::function<void()>;

  // Posted to the window when assistive technology does the link's default
  // action; raises the link's event.
  static constexpr UINT kLinkActivate = WM_APP + 2;

  ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void SetControlHandler(ControlHandler handler) { controlHandler_ = std::move(handler); }
  void SetCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }
  // Called as the user opens the port list, before it shows, so that the
  // handler can fill it afresh; not while an action runs.
  void SetPortListHandler(std::function<void()> handler) { portListHandler_ = std::move(handler); }

  HWND Handle() const { return hwnd_; }
  // The window of control `number`, or nullptr.
  HWND Control(int number) const;
  Win32Display& display() { return display_; }

  // The resolution the layout is scaled to.
  UINT Dpi() const { return dpi_; }
  // What WM_DPICHANGED does: fonts, controls and the outer size for the new
  // resolution; the window moves to `suggested` when given.
  void ApplyDpi(UINT dpi, const RECT* suggested);

  // Runs the event loop until EndLoop().
  void RunLoop();
  void EndLoop();

  // Handles the input waiting now (during a long action); returns whether the
  // user asked the running action to stop.
  bool HandlePendingInput();
  bool StopRequested() const { return stopRequested_; }

  bool Busy() const { return busy_; }
  void SetBusyLook(bool busy);

 private:
  friend std::unique_ptr<Win32Window> BuildMainWindow();
  static constexpr int kCloseRequest = -1;
  static constexpr int kNoEvent = -2;

  Win32Window();
  bool Open();
  void CreateControls();
  void LayOut();
  void PlaceCentred();
  void SizeComboBox(HWND combo);
  void Deliver(MSG& msg);
  bool HandleKey(const MSG& msg);
  void MoveFocus(bool backwards);
  void OnCommand(int id, int code, HWND from);
  void DrawLink(const DRAWITEMSTRUCT& item) const;
  void DrawPortEntry(const DRAWITEMSTRUCT& item) const;
  void Raise(int event);
  void Dispatch(int event);

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleLink(HWND link, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  std::unique_ptr<Win32Fonts> fonts_;
  std::array<HWND, ctl::kControlCount> controls_{};
  HWND lastFocus_ = nullptr;
  bool linkHovered_ = false;
  bool busy_ = false;
  bool loopEnded_ = false;
  bool dispatching_ = false;
  bool stopRequested_ = false;
  int current_ = kNoEvent;  // the event whose handler runs
  bool portChoicePending_ = false;
  std::deque<int> pending_;
  ControlHandler controlHandler_;
  CloseHandler closeHandler_;
  std::function<void()> portListHandler_;
  Win32Display display_;
};

// Creates the window with all its controls and shows it, centred, in the
// normal state. nullptr when the window cannot be opened.
std::unique_ptr<Win32Window> BuildMainWindow();

// A position or size of the 96-DPI layout at a resolution.
inline int Scale(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), 96);
}

// The window class and style of each kind of control, as created.
struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};
ControlClass ClassOf(const ControlSpec& spec);

inline constexpr DWORD kMainWindowStyle =
    WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;

}  // namespace qv
