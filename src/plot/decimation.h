#pragma once

// A channel's samples over the visible span as polylines in pixels. Where
// there are more samples than pixel columns, each column gets its first,
// minimum, maximum and last sample (so a one-sample spike is drawn and a
// polyline never has more than 4 points per column); otherwise every sample
// is drawn where it is.

#include <cstddef>
#include <utility>
#include <vector>

#include "plot/capture_parser.h"
#include "plot/draw_list.h"

namespace qv::plot {

// The rows whose x lies in [x0, x1], as [first, last).
std::pair<std::size_t, std::size_t> VisibleRows(const ParsedPage& page, double x0, double x1);

struct TraceView {
  double x0 = 0, x1 = 1;       // the visible span
  double yLow = 0, yHigh = 1;  // the axis the channel is drawn against
  Rect area;                   // where, in pixels
};

// Whether the visible samples are more than the pixel columns can show one
// by one, so that a trace is drawn from each column's extremes.
bool DrawnPerColumn(const ParsedPage& page, const TraceView& view);

// The polylines of `values` (a channel of `page`); a run of missing values
// (NaN) breaks the line.
std::vector<std::vector<Point>> TracePolylines(const ParsedPage& page,
                                               const std::vector<float>& values,
                                               const TraceView& view);

}  // namespace qv::plot
