#pragma once

// What a plot session holds, shared by the files that implement it (its
// input and view, its texts and exports).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plot/capture_parser.h"
#include "plot/draw_list.h"
#include "plot/plot_session.h"

namespace qv::plot {

// The file's name without its folder (either separator: paths come from both
// systems).
std::string_view BaseName(std::string_view path);

struct PlotSession::State {
  std::string text, path;
  ParsedCapture capture;
  std::string overlayText, overlayPath;
  ParsedCapture overlay;
  bool overlayShown = true;
  CommaReading reading = CommaReading::Automatic;
  std::size_t page = 0;
  std::vector<bool> shown;                            // by channel of the page
  double x0 = 0, x1 = 1;                              // the visible span
  std::array<std::optional<std::size_t>, 2> cursors;  // rows of the page
  Rect lastArea;  // the last frame's plot area: input comes in its pixels

  State();

  const ParsedPage& Shown() const { return capture.pages[page]; }
  std::vector<std::size_t> ShownChannels() const;
  const ParsedPage* OverlayPage() const;
  // The rows inside the visible span, [first, last).
  std::pair<std::size_t, std::size_t> Visible() const;

  // The page's whole x range (widened when it has fewer than two rows).
  std::pair<double, double> FullSpan() const;
  // All of the page shown, no cursors; toggles kept while the channels are.
  void ResetView();
  // Keeps the span inside the page and a few samples wide.
  void ClampSpan();
  double XAtPixel(double px) const;
  std::size_t NearestRow(double x) const;
  // Cursor 1 a sample on; placed in the middle of the view when not yet set.
  void MoveCursor(int step);

  // The picture at this size (input keeps the pixels of the last Frame).
  DrawList Draw(double width, double height) const;
};

}  // namespace qv::plot
