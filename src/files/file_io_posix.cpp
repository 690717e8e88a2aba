#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_io.h"

namespace qv::fileio {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// The file a save really replaces: a symbolic link is followed, so the link
// keeps pointing where the user set it. Empty when the save must be refused.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
  if (!S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};  // a dangling link: nothing sensible to write to
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// A rename would replace a file the user made read-only, which writing into it
// would not; refuse whatever this process could not open for writing. Under
// LinkRule::Refuse the name itself must be a plain file with no other name.
bool TargetMayBeReplaced(const std::string& target, LinkRule links) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;  // also a link left by a race, or under Refuse
  if (links == LinkRule::Refuse && st.st_nlink > 1) return false;
  FileDescriptor probe(
      ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  return probe.valid();
}

std::string TempNameBeside(const std::string& target, std::uint64_t random) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::size_t slash = target.find_last_of('/');
  std::string name = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  name += ".qv-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(random >> shift) & 0xF];
  name += ".tmp";
  return name;
}

// A new file beside `target` that nobody else can have opened: O_EXCL and
// O_NOFOLLOW, so a name planted in a shared folder is never used. While the
// old file's content may be secret (it exists), only the owner may read the
// new one until Commit gives it the old file's mode.
int CreateTempBeside(const std::string& target, std::string& tempName) {
  struct stat st {};
  const bool replacing = ::lstat(target.c_str(), &st) == 0;
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::uint64_t random = (std::uint64_t{entropy()} << 32) ^ entropy();
    tempName = TempNameBeside(target, random);
    const int fd = ::open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          replacing ? 0600 : 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the new file the mode, owner and group of the file it replaces. The
// owner can only be given away by a privileged process; otherwise the new file
// is this user's, and it does not keep set-user-ID or set-group-ID bits that
// would then be this user's.
bool CarryPermissions(int fd, const std::string& target) {
  struct stat old {};
  if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;  // nothing to keep
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  bool ownerKept = old.st_uid == now.st_uid && old.st_gid == now.st_gid;
  if (!ownerKept) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) {
      ownerKept = true;
    } else if (errno != EPERM) {
      return false;
    }
  }
  const mode_t mode = old.st_mode & (ownerKept ? 07777 : 0777);
  return ::fchmod(fd, mode) == 0;
}

void SyncFolderOf(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());  // best effort: the rename itself has happened
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  // Non-blocking, so that naming a FIFO cannot hang the window.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return ReadStatus::CannotOpen;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::CannotOpen;
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    return ReadStatus::TooLarge;
  }

  // The size may change while we read; read one byte past the limit to see it.
  std::string data(maxBytes + 1, '\0');
  std::size_t total = 0;
  while (total < data.size()) {
    const ssize_t got = ::read(file.get(), data.data() + total, data.size() - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadStatus::CannotOpen;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total > maxBytes) return ReadStatus::TooLarge;
  data.resize(total);
  bytes = std::move(data);
  return ReadStatus::Ok;
}

bool FileReplacement::Begin(const std::string& path, LinkRule links) {
  Discard();
  if (path.empty()) return false;
  const std::string target = links == LinkRule::Follow ? ResolveTarget(path) : path;
  if (target.empty() || !TargetMayBeReplaced(target, links)) return false;
  const int fd = CreateTempBeside(target, temp_);
  if (fd < 0) {
    temp_.clear();
    return false;
  }
  handle_ = fd;
  target_ = target;
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (!IsOpen() || failed_) return false;
  if (!WriteAll(static_cast<int>(handle_), bytes)) failed_ = true;
  return !failed_;
}

bool FileReplacement::ReadBack(std::uint64_t offset, char* out, std::size_t size) {
  if (!IsOpen() || failed_) return false;
  while (size > 0) {
    const ssize_t got = ::pread(static_cast<int>(handle_), out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (!IsOpen() || failed_) {
    Discard();
    return false;
  }
  // fsync before the rename: after a crash the name holds either the old
  // content or the whole new one, never an empty file.
  const int fd = static_cast<int>(handle_);
  const bool ready = ::fsync(fd) == 0 && CarryPermissions(fd, target_);
  handle_ = kNone;
  const bool closed = ::close(fd) == 0;  // a write-back error may only show here
  if (!ready || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Discard();
    return false;
  }
  temp_.clear();
  SyncFolderOf(target_);
  return true;
}

void FileReplacement::Discard() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = kNone;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  failed_ = false;
}

}  // namespace qv::fileio
