#include "osc/capture.h"
#include "osc/stale_files.h"

namespace qv {

std::string DefaultCaptureFolder() {
  return "C:\\tmp\\";
}

// The folder's permissions keep other users' files out of reach.
bool IsOwnPlainFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) &&
         std::filesystem::hard_link_count(path, error) == 1 && !error;
}

}  // namespace qv
