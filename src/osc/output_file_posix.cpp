#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "osc/capture.h"
#include "osc/output_file.h"

namespace qv {

std::string DefaultCaptureFolder() {
  return "/tmp/";
}

bool OutputFile::Create(const std::string& path) {
  Close();
  // O_NOFOLLOW refuses a symbolic link in the last component; O_NONBLOCK keeps
  // a FIFO planted under the name from blocking the open. The content is only
  // dropped once the file is known to be a plain file with no other name, so
  // a hard link to someone else's file is refused untouched.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = fd;
  return true;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (handle_ == kNone) return false;
  int fd = static_cast<int>(handle_);
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void OutputFile::Close() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace qv
