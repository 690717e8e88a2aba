#pragma once

#include <string>

#include "plot/draw_list.h"

namespace qv::plot {

// The draw list as a standalone SVG document (UTF-8): boxes as <rect>, lines
// as <line>, traces as <polyline>, labels as <text> with their text escaped.
std::string WriteSvg(const DrawList& list);

}  // namespace qv::plot
