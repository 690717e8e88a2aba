#include "plot/section_cut.h"

namespace qv::plot {

std::vector<Section> CutSections(std::string_view text) {
  constexpr std::string_view kStart = "Correct", kEnd = "End_Oscillog";
  std::vector<Section> sections;
  std::size_t from = 0;
  for (;;) {
    // The leftmost match starts at the next "Correct"; when no "End_Oscillog"
    // follows it, none follows a later one either.
    const std::size_t start = text.find(kStart, from);
    if (start == std::string_view::npos) break;
    const std::size_t end = text.find(kEnd, start + kStart.size() + 1);
    if (end == std::string_view::npos) break;
    from = end + kEnd.size();
    sections.push_back({start, from - start});
  }
  return sections;
}

}  // namespace qv::plot
