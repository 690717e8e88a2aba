#pragma once

#include <string>

#include "app/cli/commands.h"

namespace qv::cli {

// After `qvctl osc PORT N --svg`: one SVG of each section of the capture
// `text` beside its section file in `folder`, named as it is with ".svg" for
// ".txt" (qv_1.svg, qv_1(1).svg, ...), or qv_N.svg for a capture without
// sections. Each file is listed on the session's output; a file that cannot
// be written is reported and ends the writing.
void WriteSectionSvgs(Session& s, int n, const std::string& folder, std::string text,
                      bool hasSections);

}  // namespace qv::cli
