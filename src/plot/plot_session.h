#pragma once

// The plot window's whole behaviour without a toolkit: what is loaded, which
// page and channels are shown, the visible span, the cursors, the overlay; and
// what the window shows (a draw list, texts for the user and screen readers)
// and exports. Both windows and qvctl drive it; they only paint the draw list
// and pass on the user's input.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot/draw_list.h"

namespace qv::plot {

// How a comma inside a data field is read. Automatic: ";" or tab separated
// data reads "870,5" as 870.5, while a line of only commas and digits holds
// several fields. The window's switch gives "the other reading".
enum class CommaReading { Automatic, DecimalComma, FieldSeparator };

// One entry of the legend and the channel toggles.
struct ChannelEntry {
  std::string name;  // UTF-8
  Rgb color;
  bool shown = true;
};

// Keys the plot window passes on (arrows pan, +/- zoom, Home fits all, Page
// Up/Down change page, ",", "." move the cursor); the window maps its own.
enum class PlotKey {
  PanLeft,
  PanRight,
  ZoomIn,
  ZoomOut,
  FitAll,
  PreviousPage,
  NextPage,
  CursorLeft,
  CursorRight,
};

class PlotSession {
 public:
  PlotSession();
  ~PlotSession();
  PlotSession(PlotSession&&) noexcept;
  PlotSession& operator=(PlotSession&&) noexcept;

  // Shows a capture or section file: `text` its bytes as read (Windows-1251),
  // `path` its UTF-8 path (named in FilesText). Sections of a capture become
  // pages; section files are named as the capture's export names them, in
  // the capture's folder. Resets page, span, cursors and toggles.
  void Open(std::string text, std::string path);
  // The lighter lines drawn behind (a previous capture of the same
  // oscillogram, or a file the user picked); the same page number of it is
  // drawn. An empty path removes it.
  void SetOverlay(std::string text, std::string path);
  void SetOverlayShown(bool shown);
  bool HasOverlay() const;
  bool OverlayShown() const;

  void SetCommaReading(CommaReading reading);
  CommaReading Reading() const;

  // Pages: one per section, or one for a capture without sections.
  std::size_t PageCount() const;
  std::size_t Page() const;
  void ShowPage(std::size_t page);
  // For the page selector: "1: Correct 1 of 3" ... (UTF-8).
  std::vector<std::string> PageNames() const;

  std::vector<ChannelEntry> Channels() const;
  void SetChannelShown(std::size_t channel, bool shown);

  // The picture at this size in pixels. Traces are decimated to the pixel
  // columns (each column's minimum and maximum), so a one-sample spike is
  // drawn however many samples there are.
  DrawList Frame(double width, double height) const;

  // Input, in the pixels of the last Frame's size. A wheel step zooms about
  // the pointer (factor < 1 zooms in); a drag pans.
  void ZoomAt(double x, double factor);
  void PanBy(double dx);
  void FitAll();
  void Key(PlotKey key);
  // Cursor 0 follows a click, cursor 1 a click with the modifier; a cursor
  // snaps to the nearest sample.
  void SetCursor(int which, double x);

  // Texts the window shows, readable by screen readers (UTF-8):
  // the capture file and the section file of the page shown;
  std::string FilesText() const;
  // the time and every shown channel's value at each cursor, and Δt, 1/Δt
  // and each channel's difference between them;
  std::string CursorText() const;
  // min, max, mean, RMS and peak-to-peak of each shown channel over the
  // visible span;
  std::string MeasurementsText() const;
  // the skipped lines, or that the capture holds no number at all ("" when
  // there is nothing to say).
  std::string StatusText() const;
  bool HasNumbers() const;

  // Exports: the page as CSV (",", "." decimal point, a header row of channel
  // names, then the measurements), and what is shown as SVG.
  std::string Csv() const;
  std::string Svg(double width, double height) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qv::plot
