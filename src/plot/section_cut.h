#pragma once

#include <string_view>
#include <vector>

#include "osc/sections.h"

namespace qv::plot {

// The sections of `text` exactly as FindSections cuts them for the section
// files ("Correct", at least one byte, then the nearest "End_Oscillog"), by
// plain substring search: the regular expression takes longer than all the
// parsing of a capture of some megabytes.
std::vector<Section> CutSections(std::string_view text);

}  // namespace qv::plot
