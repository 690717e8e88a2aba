#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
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
  // Closes now so that a failing close can be seen; a write-back error may
  // only show up here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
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
// would not; refuse whatever this process could not open for writing.
bool TargetMayBeReplaced(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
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

bool ReplaceWholeFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  const std::string target = ResolveTarget(path);
  if (target.empty() || !TargetMayBeReplaced(target)) return false;

  std::random_device entropy;
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const std::uint64_t random = (std::uint64_t{entropy()} << 32) ^ entropy();
    tempName = TempNameBeside(target, random);
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  FileDescriptor temp(fd);
  const bool written = WriteAll(temp.get(), bytes) && ::fsync(temp.get()) == 0;
  const bool closed = temp.Close();
  if (!written || !closed || ::rename(tempName.c_str(), target.c_str()) != 0) {
    ::unlink(tempName.c_str());
    return false;
  }
  SyncFolderOf(target);
  return true;
}

}  // namespace qv::fileio
