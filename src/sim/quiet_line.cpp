/*
 * Serves a second raw pseudo-terminal that answers each byte a host writes with one zero byte,
 * sent only once the device is quiet. Start opens the line, keeps its host side open, points the
 * link at it and starts Serve on a thread. Serve loops: it reads up to 64 bytes, waits on
 * PtyDevice::WaitUntilQuiet, then writes back as many zeros. The destructor sets stop_, joins that
 * thread, then closes both ends and removes the link.
 */
#include "sim/quiet_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::sim {
namespace {

// Each poll gives up after this long, so that Serve sees stop_ soon even when the line is idle.
constexpr int kStopCheckMs = 100;

bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Only a symbolic link is ever replaced, never another file.
bool PointLink(const std::string& link, const char* target) {
  struct stat st {};
  // A missing path is simply created. An existing file that is not a symbolic link makes Start
  // fail with errno set to EEXIST.
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      errno = EEXIST;
      return false;
    }
    unlink(link.c_str());
  }
  return symlink(target, link.c_str()) == 0;
}

}  // namespace

QuietLine::~QuietLine() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (int fd : {master_, slave_}) {
    if (fd >= 0) close(fd);
  }
  if (!link_.empty()) unlink(link_.c_str());
}

bool QuietLine::Start(const std::string& link) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  const bool ok = master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0 &&
                  ptsname_r(master_, name, sizeof name) == 0 && MakeRaw(master_) &&
                  (slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) >= 0 &&
                  PointLink(link, name);
  if (!ok) {
    failure_ = std::string("cannot serve the quiet line: ") + std::strerror(errno);
    return false;
  }
  link_ = link;
  thread_ = std::thread(&QuietLine::Serve, this);
  return true;
}

void QuietLine::Serve() {
  while (!stop_) {
    pollfd line{master_, POLLIN, 0};
    if (poll(&line, 1, kStopCheckMs) <= 0 || (line.revents & POLLIN) == 0) continue;
    unsigned char asked[64];
    const ssize_t n = read(master_, asked, sizeof asked);
    if (n <= 0) continue;
    // Questions that came together have one answer each, all once quiet.
    device_.WaitUntilQuiet();
    // The answer goes out whatever WaitUntilQuiet returned, even after its timeout. n is at most
    // 64, so these zeros always cover whatever remains to be written.
    const unsigned char quiet[64] = {};
    for (ssize_t written = 0; written < n && !stop_;) {
      const ssize_t w = write(master_, quiet, static_cast<size_t>(n - written));
      if (w > 0) written += w;
    }
  }
}

}  // namespace qv::sim
