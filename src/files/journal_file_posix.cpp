/*
 * Handles the journal's file work on POSIX systems: choosing the default journal path from the
 * environment, appending one line under an exclusive flock, and reading the whole file.
 * AppendLocked creates the parent folders and opens the file without following a final symbolic
 * link. It locks the file and passes the descriptor to AppendUnderLock. AppendUnderLock sizes the
 * file, reads its end through FindJournalEnd over pread, asks compose for the line, then writes
 * and fsyncs it. Error texts come from strerror(errno), so Reason has to run before any later call
 * changes errno.
 */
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

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// mkdir -p for the folders above `path`.
bool MakeFolders(const std::string& path, std::string& error) {
  // The search starts at index 1, so the leading "/" of an absolute path yields no empty folder
  // name; only prefixes that end before a slash are made, never the file itself: "/a/b/journal"
  // makes "/a" and "/a/b".
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    // EEXIST counts as success, so existing folders, or ones another process made just now, pass.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Reason("cannot create the folder", folder);
      return false;
    }
  }
  return true;
}

// pread leaves the file offset alone; reaching the end of the file before `count` bytes (n == 0)
// is a failure, so FindJournalEnd only ever gets whole ranges.
bool ReadAt(int fd, long long from, std::size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, bytes.data() + done, count - done, static_cast<off_t>(from) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The descriptor is in append mode, so each write lands at the file's end; short writes are
// continued, and a zero-byte write fails instead of looping forever.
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

// Appends to the locked journal; on a failed write the file is cut back to
// where it ended, so no part of the line stays behind.
bool AppendUnderLock(int fd, const std::string& path, const journalio::ComposeLine& compose,
                     std::string& error) {
  struct stat info;
  // This size is both where FindJournalEnd reads back from and the length a failed write is cut
  // back to.
  if (fstat(fd, &info) != 0) {
    error = Reason("cannot read", path);
    return false;
  }
  journalio::JournalEnd end;
  const auto readAt = [fd](long long from, std::size_t count, std::string& bytes) {
    return ReadAt(fd, from, count, bytes);
  };
  if (!journalio::FindJournalEnd(info.st_size, readAt, end)) {
    error = Reason("cannot read", path);
    return false;
  }
  std::string line = compose(end.lastId, error);
  // An empty line means compose refused and has already set `error`; nothing is written.
  if (line.empty()) return false;
  // A line cut short by a crash keeps its own line: the record starts afresh.
  line = (end.endsWithLineEnd ? "" : "\n") + line + "\n";
  // Success needs the whole line written and flushed to disk.
  if (WriteAll(fd, line) && fsync(fd) == 0) return true;
  // Taken before ftruncate and fsync can change errno; a failed cut-back leaves this error as it
  // is.
  error = Reason("cannot write", path);
  if (ftruncate(fd, info.st_size) == 0) fsync(fd);
  return false;
}

}  // namespace

std::string DefaultJournalPath() {
  if (!Env("QV_STATE_DIR").empty()) return Env("QV_STATE_DIR") + "/journal";
  std::string state = Env("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is treated as unset and falls back to HOME.
  if (state.empty() || state[0] != '/') {
    if (Env("HOME").empty()) return "";
    state = Env("HOME") + "/.local/state";
  }
  return state + "/du-vozizir/journal";
}

namespace journalio {

bool AppendLocked(const std::string& path, const ComposeLine& compose, std::string& error) {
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
  // flock waits until any other holder of the lock releases it.
  bool ok = flock(fd, LOCK_EX) == 0;
  if (!ok) error = Reason("cannot lock", path);
  if (ok) ok = AppendUnderLock(fd, path, compose, error);
  close(fd);  // also releases the lock
  return ok;
}

bool ReadJournal(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A journal that does not exist yet reads as empty text, not as an error.
    if (errno == ENOENT) return true;
    error = Reason("cannot open", path);
    return false;
  }
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  // read ends the loop at 0 (end of file) or below (failure); only 0 succeeds.
  bool ok = n == 0;
  if (!ok) error = Reason("cannot read", path);
  close(fd);
  return ok;
}

}  // namespace journalio

}  // namespace qv
