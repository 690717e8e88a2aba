#include "osc/capture.h"

namespace qv {

std::string DefaultCaptureFolder() {
  return "/tmp/";
}

}  // namespace qv
