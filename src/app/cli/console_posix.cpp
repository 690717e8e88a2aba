#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/cli/console.h"

namespace qv::cli {

namespace {

// The one process-wide flag a signal handler may touch.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
  interrupted = 1;
}

std::string DevicePath(const std::string& name) {
  return name.find('/') != std::string::npos ? name : "/dev/" + name;
}

bool UserInGroup(gid_t group) {
  if (getegid() == group) return true;
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
  count = getgroups(count, groups.data());
  for (int k = 0; k < count; ++k) {
    if (groups[static_cast<std::size_t>(k)] == group) return true;
  }
  return false;
}

std::string UserName() {
  const passwd* user = getpwuid(geteuid());
  return user != nullptr ? user->pw_name : std::to_string(geteuid());
}

// The processes that have the device open, as "name (id)".
std::string Holders(const struct stat& device) {
  std::string holders;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return holders;
  while (dirent* entry = readdir(proc)) {
    std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string fds = "/proc/" + pid + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (dir == nullptr) continue;
    bool holds = false;
    while (dirent* fd = readdir(dir)) {
      struct stat info;
      if (stat((fds + "/" + fd->d_name).c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
          info.st_rdev == device.st_rdev) {
        holds = true;
        break;
      }
    }
    closedir(dir);
    if (!holds) continue;
    std::string comm;
    std::getline(std::ifstream("/proc/" + pid + "/comm"), comm);
    holders += (holders.empty() ? "" : ", ") + comm + " (process " + pid + ")";
  }
  closedir(proc);
  return holders;
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
  return interrupted != 0;
}

void SetInterruptRequested(bool requested) {
  interrupted = requested ? 1 : 0;
}

void UseUtf8Console() {}

std::string DescribeOpenFailure(const std::string& name) {
  const std::string path = DevicePath(name);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    return "no such port: " + path +
           " does not exist (is the device plugged in? `qvctl ports` lists the ports)";
  }
  if (!S_ISCHR(info.st_mode)) return path + " is not a terminal device";
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    const group* owner = getgrgid(info.st_gid);
    std::string groupName = owner != nullptr ? owner->gr_name : std::to_string(info.st_gid);
    if (!UserInGroup(info.st_gid)) {
      return "permission denied: " + path + " belongs to the group \"" + groupName +
             "\" and user " + UserName() + " is not in it (sudo adduser " + UserName() + " " +
             groupName + ", then log in again)";
    }
    return "permission denied: " + path + " does not let user " + UserName() + " read and write it";
  }
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  if (held) {
    std::string holders = Holders(info);
    return "port busy: " + path + " is held by " +
           (holders.empty() ? std::string("another program") : holders) +
           "; close that program or pick another port";
  }
  return "cannot open " + path +
         " as a serial port at 19200 8N1 (not a serial port, or the driver refused the settings)";
}
}  // namespace qv::cli
