#pragma once

#include "plot/plot_request.h"

namespace qv {

// The plot window of a toolkit, as the session opens it.
class PlotViewer {
 public:
  virtual ~PlotViewer() = default;
  // Opens the plot window (or brings it to the front) showing `request`; it
  // never opens by itself, only when asked.
  virtual void ShowPlot(const plot::PlotRequest& request) = 0;
};

}  // namespace qv
