#pragma once

#include <string>

namespace qv::plot {

// What a plot window is opened with.
struct PlotRequest {
  std::string text;  // the capture or section file's bytes as read
  std::string path;  // UTF-8
  // The previous capture of the same oscillogram in this session (kept in
  // memory: each capture replaces qv_N.txt), drawn in lighter lines; both ""
  // when there is none.
  std::string overlayText;
  std::string overlayPath;
};

}  // namespace qv::plot
