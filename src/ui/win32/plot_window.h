#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/plot_source.h"
#include "plot/plot_session.h"
#include "ui/plot_viewer.h"
#include "ui/win32/win_fonts.h"

namespace qv {

// The plot window's controls, by their window ids. The channel toggles follow
// from kFirstChannel on, one per channel of the page shown.
enum PlotControl : int {
  kPlotFilesText = 1,
  kPlotOpenButton,
  kPlotPageLabel,
  kPlotPageCombo,
  kPlotCommaLabel,
  kPlotCommaCombo,
  kPlotPngButton,
  kPlotSvgButton,
  kPlotCsvButton,
  kPlotFitButton,
  kPlotChannelsLabel,
  kPlotOverlayCheck,
  kPlotOverlayButton,
  kPlotCanvas,
  kPlotNoNumbersText,  // in the canvas's place when there is nothing to draw
  kPlotStatusText,
  kPlotCursorText,
  kPlotMeasurementsText,
  kPlotFirstChannel = 100,
};

// The plot window of the Windows program: a top-level window of its own
// holding a plot session. It opens only when asked (ShowPlot) and hides when
// closed; every control is a standard window named for assistive technology,
// and the plot itself (the canvas) takes the mouse and the keys.
//
// The code is split by role: plot_window.cpp (the window, its controls and
// their places), plot_window_input.cpp (the controls' commands, the files),
// plot_canvas.cpp (the canvas: painting, mouse, keys).
class Win32PlotWindow : public PlotViewer {
 public:
  // Reads a file the user opens (ReadPlotFile in the program).
  using FileReader = std::function<PlotFileRead(const std::string& path)>;

  explicit Win32PlotWindow(FileReader read);
  ~Win32PlotWindow() override;
  Win32PlotWindow(const Win32PlotWindow&) = delete;
  Win32PlotWindow& operator=(const Win32PlotWindow&) = delete;

  void ShowPlot(const plot::PlotRequest& request) override;

  // nullptr until the first ShowPlot.
  HWND Handle() const { return hwnd_; }
  HWND Control(int id) const;
  const plot::PlotSession& session() const { return session_; }

  // What the export buttons do once a file name is chosen; false (and the
  // failure shown) when the file cannot be written.
  bool ExportPng(const std::string& path);
  bool ExportText(const std::string& path, const std::string& bytes);

 private:
  static constexpr UINT_PTR kTabSubclass = 0x7e1;

  bool Open();
  void CreateControls();
  HWND AddControl(int id, const wchar_t* className, DWORD style, const std::string& caption);
  void LayOut();
  void SetTitle();
  void RebuildChoices();
  void RebuildChannelToggles();
  void Refresh();
  void AfterPageChange();

  void OnCommand(int id, int code, HWND from);
  void OnChannelToggled(int id);
  void OnCommaReading();
  void OpenFileAsked(bool overlay);
  void ExportAsked(int id);
  void ShowFailure(const Failure& failure);
  void MoveFocus(bool backwards);
  void OnDpiChanged(UINT dpi, const RECT& suggested);

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleCanvas(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintCanvas();
  void OnCanvasButton(UINT message, LPARAM lParam);
  void OnCanvasDrag(LPARAM lParam);
  void OnCanvasWheel(WPARAM wParam, LPARAM lParam);
  bool OnCanvasKey(WPARAM key);
  SIZE CanvasSize() const;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR self);

  FileReader read_;
  plot::PlotSession session_;
  HWND hwnd_ = nullptr;
  HWND canvas_ = nullptr;
  std::string path_;  // the file shown, named in the title
  UINT dpi_ = 96;
  std::unique_ptr<Win32Fonts> fonts_;
  std::vector<HWND> channelToggles_;
  // A drag on the canvas: where the button went down and where the pointer
  // was last; a press that never moved far is a click that sets a cursor.
  bool pressed_ = false;
  bool dragged_ = false;
  int pressX_ = 0;
  int lastX_ = 0;
};

}  // namespace qv
