#include "plot/svg_writer.h"

namespace qv::plot {

std::string WriteSvg(const DrawList& list) {
  (void)list;
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
}

}  // namespace qv::plot
