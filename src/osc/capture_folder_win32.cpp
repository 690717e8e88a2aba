#include "osc/capture.h"

namespace qv {

std::string DefaultCaptureFolder() {
  return "C:\\tmp\\";
}

}  // namespace qv
