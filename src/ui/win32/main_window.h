#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <memory>

#include "ui/controls.h"
#include "ui/event_source.h"
#include "ui/win32/win32_display.h"
#include "ui/win32/win_fonts.h"

namespace qv {

// The program's one window, native Win32: every control of the control table
// as a standard window at its fixed place, scaled from 96 DPI to the window's
// resolution. Every click on a push button, option button or the link, and
// every choice in the port list, reaches the WindowEvents as the control's
// number; the close box reaches them too and leaves the window open, so the
// program decides when to end (without WindowEvents it ends the loop).
//
// The code is split by role: main_window.cpp (the window and its messages),
// main_window_layout.cpp (the controls and their places at a resolution),
// main_window_input.cpp (the loop, the keys and the controls' notifications),
// main_window_drawn.cpp (the controls the window draws itself: the link,
// the port list's entries), main_window_scroll.cpp (the client area scrolling
// when the window is smaller than the layout).
class Win32Window : public EventSource {
 public:
  // Posted to the window when assistive technology does the link's default
  // action; raises the link's event.
  static constexpr UINT kLinkActivate = WM_APP + 2;

  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void SetEvents(WindowEvents* events) override { events_ = events; }
  // The messages of every window of the thread, until EndLoop() or WM_QUIT.
  void RunLoop() override;
  void EndLoop() override;
  void HandlePendingInput() override;
  void PaintPending() override;
  void SetBusyLook(bool busy) override;

  HWND Handle() const { return hwnd_; }
  // The window of control `number`, or nullptr.
  HWND Control(int number) const;
  Win32Display& display() { return display_; }

  // The resolution the layout is scaled to.
  UINT Dpi() const { return dpi_; }
  // What WM_DPICHANGED does: fonts, controls and the outer size for the new
  // resolution; the window moves to `suggested` when given.
  void ApplyDpi(UINT dpi, const RECT* suggested);

  // Widens the open port list to its widest entry (the closed box keeps its
  // width); after the entries changed.
  void FitOpenPortList();

  // How far the client area is scrolled: {0, 0} unless the window is smaller
  // than the layout.
  POINT ScrollOffset() const { return {scrollX_, scrollY_}; }

 private:
  friend std::unique_ptr<Win32Window> BuildMainWindow();
  // Posted when the port list reports a choice; the notifications of one
  // choice (selection end, selection change) come before it and make one event.
  static constexpr UINT kPortChoice = WM_APP + 1;
  static constexpr UINT_PTR kLinkSubclass = 1;

  Win32Window();
  bool Open();
  void CreateControls();
  HWND CreateControl(const ControlSpec& spec);
  void LayOut();
  void PlaceCentred();
  void FitOuterSize();
  void SizeComboBox(HWND combo);
  void UpdateScrollBars();
  void ScrollTo(int x, int y);
  void OnScroll(int bar, WORD request);
  void OnWheel(int bar, int delta);
  void ScrollIntoView(HWND control);
  int ScrollLimit(int bar) const;
  void Deliver(MSG& msg);
  bool HandleKey(const MSG& msg);
  void MoveFocus(bool backwards);
  void OnCommand(int id, int code, HWND from);
  void OnPortListNotice(int code, HWND combo);
  HWND PlotOfferAt(POINT at, bool fromKeyboard) const;
  bool OnContextMenu(LPARAM lParam);
  bool OnOwnerDraw(UINT message, LPARAM lParam);
  bool OnActivate(WPARAM wParam);
  bool OnSetCursor() const;
  void DrawLink(const DRAWITEMSTRUCT& item) const;
  void DrawPortEntry(const DRAWITEMSTRUCT& item) const;
  void Chosen(int control);
  void CloseAsked();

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
  bool busyLook_ = false;
  bool loopEnded_ = false;
  bool portChoicePending_ = false;
  int scrollX_ = 0;  // client pixels scrolled, each bar
  int scrollY_ = 0;
  bool fittingScrollBars_ = false;
  WindowEvents* events_ = nullptr;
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
