// The plot window's commands: the controls' notifications, the files it
// opens and the exports it writes.
#include "ui/win32/plot_window.h"

#include "files/file_io.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/win32/gdi_painter.h"
#include "ui/win32/png_export.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/win32_display.h"

namespace qv {
namespace {

// Where the extension of the file name in `path` starts (its "."), or the
// path's length when the name has none.
std::size_t ExtensionAt(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path.size();
  return dot;
}

}  // namespace

void Win32PlotWindow::OnCommand(int id, int code, HWND from) {
  if (id >= kPlotFirstChannel) {
    if (code == BN_CLICKED) OnChannelToggled(id);
    return;
  }
  switch (id) {
    case kPlotPageCombo:
      if (code == CBN_SELCHANGE) {
        session_.ShowPage(static_cast<std::size_t>(SendMessageW(from, CB_GETCURSEL, 0, 0)));
        RebuildChannelToggles();
        Refresh();
      }
      break;
    case kPlotCommaCombo:
      if (code == CBN_SELCHANGE) OnCommaReading();
      break;
    case kPlotOverlayCheck:
      if (code == BN_CLICKED) {
        session_.SetOverlayShown(SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
        Refresh();
      }
      break;
    case kPlotFitButton:
      if (code == BN_CLICKED) {
        session_.FitAll();
        Refresh();
      }
      break;
    case kPlotOpenButton:
    case kPlotOverlayButton:
      if (code == BN_CLICKED) OpenFileAsked(id == kPlotOverlayButton);
      break;
    case kPlotPngButton:
    case kPlotSvgButton:
    case kPlotCsvButton:
      if (code == BN_CLICKED) ExportAsked(id);
      break;
    default:
      break;
  }
}

void Win32PlotWindow::OnChannelToggled(int id) {
  HWND toggle = Control(id);
  if (!toggle) return;
  session_.SetChannelShown(static_cast<std::size_t>(id - kPlotFirstChannel),
                           SendMessageW(toggle, BM_GETCHECK, 0, 0) == BST_CHECKED);
  Refresh();
}

// Another reading of the comma reads the whole capture again: the pages and
// channels may change with it.
void Win32PlotWindow::OnCommaReading() {
  const LRESULT chosen = SendMessageW(Control(kPlotCommaCombo), CB_GETCURSEL, 0, 0);
  if (chosen < 0) return;
  session_.SetCommaReading(static_cast<plot::CommaReading>(chosen));
  RebuildChoices();
  Refresh();
}

void Win32PlotWindow::OpenFileAsked(bool overlay) {
  const std::string path =
      AskFileNameFor(hwnd_, false, text::kOpenDialogTitle,
                     text::kPlotOpenFilters, path_);
  if (path.empty() || !read_) return;
  PlotFileRead read = read_(path);
  if (read.failure) {
    ShowFailure(*read.failure);
    return;
  }
  if (!read.request) return;
  if (overlay) {
    session_.SetOverlay(std::move(read.request->text), std::move(read.request->path));
    session_.SetOverlayShown(true);
  } else {
    // A file opened here has no overlay of its own; the one shown stays.
    path_ = read.request->path;
    session_.Open(std::move(read.request->text), std::move(read.request->path));
    SetTitle();
  }
  RebuildChoices();
  Refresh();
}

void Win32PlotWindow::ExportAsked(int id) {
  const char* filters = id == kPlotPngButton   ? text::kPlotPngFilters
                        : id == kPlotSvgButton ? text::kPlotSvgFilters
                                               : text::kPlotCsvFilters;
  const char* extension = id == kPlotPngButton ? ".png" : id == kPlotSvgButton ? ".svg" : ".csv";
  // Offered: the file shown, with the export's extension for its own.
  std::string path = AskFileNameFor(hwnd_, true, text::kSaveDialogTitle, filters,
                                    path_.substr(0, ExtensionAt(path_)) + extension);
  if (path.empty()) return;
  if (ExtensionAt(path) == path.size()) path += extension;
  if (id == kPlotPngButton) {
    ExportPng(path);
  } else if (id == kPlotSvgButton) {
    const SIZE size = CanvasSize();
    ExportText(path, session_.Svg(size.cx, size.cy));
  } else {
    ExportText(path, session_.Csv());
  }
}

// The picture as the canvas shows it, at the canvas's size.
bool Win32PlotWindow::ExportPng(const std::string& path) {
  const SIZE size = CanvasSize();
  if (WritePng(path, RenderDrawList(session_.Frame(size.cx, size.cy)))) return true;
  ShowFailure({FailureKind::WriteFileFailed, path});
  return false;
}

bool Win32PlotWindow::ExportText(const std::string& path, const std::string& bytes) {
  if (fileio::ReplaceWholeFile(path, bytes)) return true;
  ShowFailure({FailureKind::WriteFileFailed, path});
  return false;
}

void Win32PlotWindow::ShowFailure(const Failure& failure) {
  const WindowText message = WindowMessage(failure);
  const UINT type = MB_OK | (message.icon == MessageIcon::Error ? MB_ICONERROR : 0u);
  MessageBoxW(hwnd_, Utf8ToWide(message.text).c_str(), Utf8ToWide(message.title).c_str(), type);
}

}  // namespace qv
