#pragma once

// The picture of one page as a draw list: frame, grid and round ticks, one or
// two y axes, the overlay's traces in lighter colours, the traces, the
// cursors and the legend.

#include <cstddef>
#include <string>
#include <vector>

#include "plot/capture_parser.h"
#include "plot/draw_list.h"

namespace qv::plot {

struct FrameContent {
  const ParsedPage* page = nullptr;
  const ParsedPage* overlay = nullptr;  // drawn behind; nullptr for none
  std::string overlayName;              // its file, for the legend
  std::vector<std::size_t> shown;       // channels of the page to draw
  double x0 = 0, x1 = 1;                // the visible span
  std::vector<std::size_t> cursorRows;  // rows of the page the cursors stand at
  std::string message;                  // shown instead of a plot when not ""
};

// Where the traces go in a frame of this size, with or without a right axis.
Rect PlotAreaOf(double width, double height, bool rightAxis);

DrawList BuildFrame(const FrameContent& content, double width, double height);

}  // namespace qv::plot
