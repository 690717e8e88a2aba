#pragma once

// Files opened for the plot: the last capture of this session, or a capture
// or section file the user names.

#include <optional>
#include <string>

#include "plot/plot_request.h"
#include "ui/failure.h"

namespace qv {

// Reads `path` for the plot. A file that cannot be read is a failure value
// (what failed and the path), never an empty plot.
struct PlotFileRead {
  std::optional<plot::PlotRequest> request;
  std::optional<Failure> failure;
};
PlotFileRead ReadPlotFile(const std::string& path);

}  // namespace qv
