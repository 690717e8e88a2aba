#include <sys/stat.h>
#include <unistd.h>

#include "osc/capture.h"
#include "osc/stale_files.h"

namespace qv {

std::string DefaultCaptureFolder() {
  return "/tmp/";
}

// In a folder that everyone writes to, a file of another user with such a
// name is not this program's leftover.
bool IsOwnPlainFile(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
         st.st_uid == ::geteuid();
}

}  // namespace qv
