// The serial port on Linux and other POSIX systems, over termios.
//
// The descriptor stays non-blocking for its whole life: reads only ever take
// what is already there, and writes wait with poll() up to the link's write
// time-out, so no call can hang on a dead or hung-up line.
//
// Line errors are read from the driver's error counters (TIOCGICOUNT: frame,
// parity, overrun, buffer overrun) compared with their last reading. The other
// way, INPCK with PARMRK, would mark bad bytes inside the data itself (0xFF 0x00
// before them, 0xFF doubled), so every byte of the binary answers would have
// to be unescaped; the counters leave the byte stream exactly as it came.
// Drivers without counters (a pseudo-terminal) report no line errors.

#include <fcntl.h>
#ifdef __linux__
#include <linux/serial.h>
#endif
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "link/serial_port.h"
#include "link/system_console_posix.h"

namespace qv {
namespace {

// Total write time-out: 100 ms per byte plus 10 ms.
constexpr int kWriteMsPerByte = 100;
constexpr int kWriteMsConstant = 10;

// Room for one refill: more than the terminal layer ever hands over in one
// read, so a fast device's burst comes in with one system call.
constexpr size_t kRefillBytes = 64 * 1024;

// Raw 8N1 at 19200 with the receiver on, the modem lines ignored and no flow
// control of either kind; every other flag stays as the driver has it.
bool ApplyLineSettings(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, B19200) != 0 || cfsetospeed(&tio, B19200) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;

  // tcsetattr succeeds when any part of the request took; a driver that
  // dropped the speed or the frame would talk to the device in garbage.
  termios back{};
  if (tcgetattr(fd, &back) != 0) return false;
  return cfgetispeed(&back) == B19200 && cfgetospeed(&back) == B19200 &&
         (back.c_cflag & CSIZE) == CS8 && (back.c_cflag & (PARENB | CSTOPB | CRTSCTS)) == 0 &&
         (back.c_iflag & (IXON | IXOFF)) == 0 && (back.c_lflag & (ICANON | ECHO)) == 0;
}

// The errors a comm call reports when the line has hung up or the device has
// gone; the handle is dead for good then.
bool MeansPortGone(int error) {
  return error == EIO || error == ENODEV || error == ENXIO || error == EBADF;
}

// The driver's running count of line errors; nullopt where it keeps none.
std::optional<long long> LineErrorCount(int fd) {
#if defined(__linux__) && defined(TIOCGICOUNT)
  serial_icounter_struct counts{};
  if (ioctl(fd, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return static_cast<long long>(counts.frame) + counts.parity + counts.overrun + counts.buf_overrun;
#else
  (void)fd;
  return std::nullopt;
#endif
}

// RTS off, as the device expects. (Opening raised it, with DTR, which stays
// up: many USB serial devices stop sending without it.) A pseudo-terminal
// has no modem lines and refuses the call; that is no failure.
bool DropRts(int fd) {
  int rts = TIOCM_RTS;
  if (ioctl(fd, TIOCMBIC, &rts) == 0) return true;
  return errno == ENOTTY || errno == EINVAL;
}

class PosixSerialPort : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd), lineErrors_(LineErrorCount(fd)) {}
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  ~PosixSerialPort() override {
    // A pseudo-terminal keeps its exclusive flag after the last close for as
    // long as its master is open; without this a user who is not root could
    // not open the port again. Only a flag this port set is cleared.
    if (ownsExclusive_) ioctl(fd_, TIOCNXCL);
    close(fd_);
  }

  // Makes the line exclusive unless someone else already has (then the port
  // is theirs: as root the open got through, and their flag must stay).
  bool TakeExclusive() {
    int exclusive = 0;
    if (ioctl(fd_, TIOCGEXCL, &exclusive) != 0 || exclusive != 0) return false;
    if (ioctl(fd_, TIOCEXCL) != 0) return false;
    ownsExclusive_ = true;
    return true;
  }

  bool TakeLineError() override {
    if (failed_ || !lineErrors_) return false;
    const std::optional<long long> now = LineErrorCount(fd_);
    if (!now) return false;
    const bool grew = *now != *lineErrors_;
    lineErrors_ = now;
    return grew;
  }

  bool Failed() const override { return failed_; }

  int BytesWaiting() override {
    int waiting = Buffered() + DriverWaiting();
    if (waiting == 0) {
      // Bytes the driver has taken in may not be in its input queue yet, and
      // the count does not see them; a read waits for them to land, so a fast
      // device is not left to sit out a whole idle pause for nothing.
      Refill();
      if (Buffered() > 0) waiting = Buffered() + DriverWaiting();
    }
    return waiting;
  }

  // Bytes already taken from the driver before a failure are still handed
  // out: they came over the line. Nothing else touches a dead descriptor.
  int ReadBytes(std::uint8_t* buffer, int count) override {
    if (count <= 0) return 0;
    if (Buffered() == 0) Refill();
    const int n = std::min(count, Buffered());
    std::memcpy(buffer, buffer_.data() + next_, static_cast<size_t>(n));
    next_ += static_cast<size_t>(n);
    return n;
  }

  int WriteBytes(const std::uint8_t* bytes, int count) override {
    if (count <= 0 || failed_) return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(kWriteMsPerByte * static_cast<long long>(count) +
                                                 kWriteMsConstant);
    int written = 0;
    while (written < count) {
      const ssize_t n = write(fd_, bytes + written, static_cast<size_t>(count - written));
      if (n > 0) {
        written += static_cast<int>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        NoteError(errno);  // e.g. EIO after a hang-up
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLOUT, 0};
      const int r = poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) NoteError(errno);
      if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) failed_ = true;
      if (r <= 0 || failed_) break;
    }
    return written;
  }

  int Purge() override {
    const int discarded = BytesWaiting();
    next_ = end_ = 0;
    if (!failed_ && tcflush(fd_, TCIFLUSH) != 0) NoteError(errno);
    return discarded;
  }

 private:
  int Buffered() const { return static_cast<int>(end_ - next_); }

  void NoteError(int error) {
    if (MeansPortGone(error)) failed_ = true;
  }

  // What the driver holds; a hung-up line answers with an error, read as 0.
  int DriverWaiting() {
    if (failed_) return 0;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0) {
      NoteError(errno);
      return 0;
    }
    return n < 0 ? 0 : n;
  }

  // One read() of everything that is waiting (the descriptor never blocks).
  // With the line's VMIN and VTIME of 0 an empty read() returns 0, as it does
  // on a hung-up line; poll() tells them apart: a line that reports a hang-up,
  // or that is readable and then gives nothing, is gone.
  void Refill() {
    if (buffer_.empty()) buffer_.resize(kRefillBytes);
    next_ = end_ = 0;
    if (failed_) return;
    pollfd p{fd_, POLLIN, 0};
    int r;
    do {
      r = poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return NoteError(errno);
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      failed_ = true;
      return;
    }
    if ((p.revents & POLLIN) == 0) return;
    ssize_t n;
    do {
      n = read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      end_ = static_cast<size_t>(n);
    } else if (n == 0) {
      failed_ = true;
    } else {
      NoteError(errno);
    }
  }

  int fd_;
  bool ownsExclusive_ = false;
  bool failed_ = false;
  std::optional<long long> lineErrors_;  // the count last seen
  // buffer_[next_, end_) was taken from the driver and not yet handed out.
  std::vector<std::uint8_t> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace

namespace posix {

namespace {

// Linux's device numbers of the consoles: major 5 holds /dev/tty (0) and
// /dev/console (1), major 4 the virtual consoles 0..63 (64 on are ttyS).
constexpr unsigned kTtyAuxMajor = 5;
constexpr unsigned kVirtualConsoleMajor = 4;
constexpr unsigned kVirtualConsoles = 64;

bool IsVirtualConsoleName(const std::string& path) {
  const std::string head = "/dev/tty";
  if (path.compare(0, head.size(), head) != 0 || path.size() == head.size()) return false;
  const std::string number = path.substr(head.size());
  if (number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos)
    return false;
  return std::stoul(number) < kVirtualConsoles;
}

}  // namespace

void AddDeviceNumbers(const struct stat& info, NodeFacts& facts) {
#ifdef __linux__
  if (!S_ISCHR(info.st_mode)) return;
  facts.characterDevice = true;
  facts.major = ::major(info.st_rdev);
  facts.minor = ::minor(info.st_rdev);
#else
  (void)info;
  (void)facts;
#endif
}

bool IsSystemConsole(const NodeFacts& node) {
  if (node.path == "/dev/console" || node.path == "/dev/tty" || IsVirtualConsoleName(node.path))
    return true;
  if (!node.characterDevice) return false;
  return (node.major == kTtyAuxMajor && node.minor <= 1) ||
         (node.major == kVirtualConsoleMajor && node.minor < kVirtualConsoles);
}

NodeFacts NodeFactsOf(const std::string& path) {
  NodeFacts facts;
  char resolved[PATH_MAX];
  facts.path = realpath(path.c_str(), resolved) != nullptr
                   ? std::string(resolved)
                   : std::filesystem::path(path).lexically_normal().string();
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) AddDeviceNumbers(info, facts);
  return facts;
}

}  // namespace posix

namespace {

bool OpenedConsole(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  posix::NodeFacts facts;
  posix::AddDeviceNumbers(info, facts);
  return posix::IsSystemConsole(facts);
}

}  // namespace

PortRefusal RefusalOf(const std::string& name) {
  if (name.empty()) return PortRefusal::None;
  return posix::IsSystemConsole(posix::NodeFactsOf(PortNodePath(name))) ? PortRefusal::SystemConsole
                                                                        : PortRefusal::None;
}

PortHandle OpenPort(const std::string& name, int /*inQueueSize*/, int /*outQueueSize*/) {
  // The driver sizes its own queues here; there is nothing to ask for.
  if (name.empty() || RefusalOf(name) != PortRefusal::None) return nullptr;
  const std::string path = PortNodePath(name);
  // Non-blocking also keeps the open itself from waiting for a carrier.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  // A link changed between the look and the open still does not reach a
  // console's settings.
  if (OpenedConsole(fd)) {
    close(fd);
    return nullptr;
  }

  // The lock comes before anything that changes the line, so a failed second
  // open leaves the holder's settings alone. TIOCEXCL does not stop root, the
  // lock does, also against a second open from this same process.
  if (isatty(fd) != 1 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  // From here on the port object owns the descriptor; the destructor undoes
  // the exclusive flag if this port set it.
  auto port = std::make_unique<PosixSerialPort>(fd);
  if (!port->TakeExclusive() || !ApplyLineSettings(fd) || !DropRts(fd)) return nullptr;
  return port;
}

}  // namespace qv
