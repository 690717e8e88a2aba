// The serial port on Linux and other POSIX systems, over termios.
//
// The descriptor stays non-blocking for its whole life: reads only ever take
// what is already there, and writes wait with poll() up to the link's write
// time-out, so no call can hang on a dead or hung-up line.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "link/serial_port.h"

namespace qv {
namespace {

// Total write time-out: 100 ms per byte plus 10 ms.
constexpr int kWriteMsPerByte = 100;
constexpr int kWriteMsConstant = 10;

// Room for one refill: more than the terminal layer ever hands over in one
// read, so a fast device's burst comes in with one system call.
constexpr size_t kRefillBytes = 64 * 1024;

std::string DevicePath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return "/dev/" + name;
}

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

class PosixSerialPort : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  ~PosixSerialPort() override {
    // A pseudo-terminal keeps its exclusive flag after the last close for as
    // long as its master is open; without this a user who is not root could
    // not open the port again (the start-up probe opens and closes each one).
    ioctl(fd_, TIOCNXCL);
    close(fd_);
  }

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

  int ReadBytes(std::uint8_t* buffer, int count) override {
    if (count <= 0) return 0;
    if (Buffered() == 0) Refill();
    const int n = std::min(count, Buffered());
    std::memcpy(buffer, buffer_.data() + next_, static_cast<size_t>(n));
    next_ += static_cast<size_t>(n);
    return n;
  }

  int WriteBytes(const std::uint8_t* bytes, int count) override {
    if (count <= 0) return 0;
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
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;  // e.g. EIO after a hang-up
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLOUT, 0};
      const int r = poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
    }
    return written;
  }

  int Purge() override {
    const int discarded = BytesWaiting();
    next_ = end_ = 0;
    tcflush(fd_, TCIFLUSH);
    return discarded;
  }

 private:
  int Buffered() const { return static_cast<int>(end_ - next_); }

  // What the driver holds; a hung-up line answers with an error, read as 0.
  int DriverWaiting() const {
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return n;
  }

  // One read() of everything that is waiting (the descriptor never blocks).
  void Refill() {
    if (buffer_.empty()) buffer_.resize(kRefillBytes);
    next_ = end_ = 0;
    ssize_t n;
    do {
      n = read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) end_ = static_cast<size_t>(n);
  }

  int fd_;
  // buffer_[next_, end_) was taken from the driver and not yet handed out.
  std::vector<std::uint8_t> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace

PortHandle OpenPort(const std::string& name, int /*inQueueSize*/, int /*outQueueSize*/) {
  // The driver sizes its own queues here; there is nothing to ask for.
  if (name.empty()) return nullptr;
  const std::string path = DevicePath(name);
  // Non-blocking also keeps the open itself from waiting for a carrier.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;

  // The lock comes before anything that changes the line, so a failed second
  // open leaves the holder's settings alone. TIOCEXCL does not stop root, the
  // lock does, also against a second open from this same process.
  if (isatty(fd) != 1 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  // From here on the port is ours, and the destructor undoes the exclusive flag.
  auto port = std::make_unique<PosixSerialPort>(fd);
  if (ioctl(fd, TIOCEXCL) != 0 || !ApplyLineSettings(fd)) return nullptr;
  return port;
}

}  // namespace qv
