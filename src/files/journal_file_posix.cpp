#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "files/journal_file.h"

namespace qv {

namespace {

constexpr off_t kTailBytes = 64 * 1024;  // holds the last id many times over

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// mkdir -p for the folders above `path`.
bool MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Reason("cannot create the folder", folder);
      return false;
    }
  }
  return true;
}

std::string ReadTail(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return "";
  off_t from = info.st_size > kTailBytes ? info.st_size - kTailBytes : 0;
  std::string tail(static_cast<std::size_t>(info.st_size - from), '\0');
  ssize_t got = pread(fd, tail.data(), tail.size(), from);
  tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return tail;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DefaultJournalPath() {
  if (!Env("QV_STATE_DIR").empty()) return Env("QV_STATE_DIR") + "/journal";
  std::string state = Env("XDG_STATE_HOME");
  if (state.empty() || state[0] != '/') {
    if (Env("HOME").empty()) return "";
    state = Env("HOME") + "/.local/state";
  }
  return state + "/du-vozizir/journal";
}

namespace journalio {

bool AppendLocked(const std::string& path,
                  const std::function<std::string(long long lastId)>& compose, std::string& error) {
  if (path.empty()) {
    error = "no folder for the journal (HOME is not set)";
    return false;
  }
  if (!MakeFolders(path, error)) return false;
  // Never through a symbolic link: the journal is this program's own file.
  int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = Reason("cannot open", path);
    return false;
  }
  bool ok = false;
  if (flock(fd, LOCK_EX) != 0) {
    error = Reason("cannot lock", path);
  } else {
    const std::string line = compose(LastJournalId(ReadTail(fd))) + "\n";
    ok = WriteAll(fd, line) && fsync(fd) == 0;
    if (!ok) error = Reason("cannot write", path);
  }
  close(fd);  // also releases the lock
  return ok;
}

bool ReadJournal(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = Reason("cannot open", path);
    return false;
  }
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  bool ok = n == 0;
  if (!ok) error = Reason("cannot read", path);
  close(fd);
  return ok;
}

}  // namespace journalio

}  // namespace qv
