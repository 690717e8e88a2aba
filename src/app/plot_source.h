#pragma once

// Files opened for the plot: the last capture of this session, or a capture
// or section file the user names.

#include <cstddef>
#include <optional>
#include <string>

#include "plot/plot_request.h"
#include "ui/failure.h"

namespace qv {

// The largest file the plot reads, and the largest previous capture kept in
// memory for the overlay: a capture of 16 MiB (about 1.3 million rows) is
// large for the device, and the plot holds about three times a file's size.
inline constexpr std::size_t kPlotFileLimit = std::size_t{64} << 20;

// Reads `path` for the plot. A file that cannot be read is a failure value
// (what failed and the path), never an empty plot.
struct PlotFileRead {
  std::optional<plot::PlotRequest> request;
  std::optional<Failure> failure;
};
PlotFileRead ReadPlotFile(const std::string& path);

}  // namespace qv
