#include "sim/pty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <vector>

namespace qv::sim {
namespace {

using Clock = std::chrono::steady_clock;

// One byte at 19200 baud with 8N1 framing: 10 bits.
constexpr auto kLineTimePerByte = std::chrono::microseconds(521);
// With line pacing, bytes go out in groups this large.
constexpr size_t kLineChunk = 8;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

int MsUntil(Clock::time_point t) {
  const auto left = t - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// No translation, no echo, no signals, no flow control: every byte passes.
bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B19200);
  cfsetospeed(&tio, B19200);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// An answer on its way out.
struct Outgoing {
  Answer answer;
  size_t pos = 0;    // bytes sent
  size_t pause = 0;  // pauses taken
  bool started = false;
};

}  // namespace

PtyDevice::PtyDevice(PtyOptions options) : options_(std::move(options)), engine_(options_.engine) {}

PtyDevice::~PtyDevice() {
  Stop();
}

bool PtyDevice::Start() {
  if (master_ >= 0 || hungUp_) return false;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  char name[128];
  int wake[2] = {-1, -1};
  bool ok = fcntl(master, F_SETFD, FD_CLOEXEC) == 0 &&
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0 &&
            grantpt(master) == 0 && unlockpt(master) == 0 &&
            ptsname_r(master, name, sizeof name) == 0 && MakeRaw(master) &&
            pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0;
  // Holding the slave open keeps the master from seeing a hang-up each time
  // the host closes its port, and lets a hang-up fault see what the host has
  // not read yet.
  const int slave = ok ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (!ok || slave < 0) {
    close(master);
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
    return false;
  }
  master_ = master;
  slave_ = slave;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  path_ = name;
  stop_ = false;
  thread_ = std::thread(&PtyDevice::Serve, this);
  return true;
}

void PtyDevice::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    const char byte = 1;
    while (write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  std::lock_guard lock(waitMutex_);
  pendingAnswers_ = 0;
  progress_.notify_all();
}

bool PtyDevice::WaitForAnswers(int commands, int timeoutMs) {
  std::unique_lock lock(waitMutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return hungUp_ || (pendingAnswers_ == 0 && engine_.CommandCount() >= commands);
  });
}

void PtyDevice::Serve() {
  std::deque<Outgoing> queue;
  Clock::time_point resumeAt{};  // nothing goes out before this
  Clock::time_point lineDue{};   // with line pacing: when the line is free again
  std::vector<std::uint8_t> input(4096);

  auto answered = [&] {
    queue.pop_front();
    std::lock_guard lock(waitMutex_);
    --pendingAnswers_;
    progress_.notify_all();
  };

  // The rest of the line's life after a hang-up fault: the host first gets
  // the chance to take what already went out, since a hang-up throws away
  // what it has not read.
  auto hangUp = [&] {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.hangUpDrainLimitMs);
    pollfd wake{wakeRead_, POLLIN, 0};
    // The pseudo-terminal passes bytes on asynchronously: let them land first.
    poll(&wake, 1, 10);
    for (;;) {
      int waiting = 0;
      if (stop_ || ioctl(slave_, FIONREAD, &waiting) != 0 || waiting == 0) break;
      if (Clock::now() >= deadline) break;
      poll(&wake, 1, 1);
    }
    close(master_);
    close(slave_);
    master_ = slave_ = -1;
    {
      std::lock_guard lock(waitMutex_);
      hungUp_ = true;
      pendingAnswers_ = 0;
      progress_.notify_all();
    }
    while (!stop_) poll(&wake, 1, -1);
  };

  // Sends what may go out now; false once the line is gone.
  auto pump = [&]() -> bool {
    while (!queue.empty()) {
      const auto now = Clock::now();
      if (now < resumeAt) return true;
      Outgoing& o = queue.front();
      const Answer& a = o.answer;
      if (!o.started) {
        o.started = true;
        if (options_.onAnswer) options_.onAnswer(a);
        if (a.delayMs > 0) {
          resumeAt = now + std::chrono::milliseconds(a.delayMs);
          continue;
        }
      }
      if (o.pause < a.pauses.size() && static_cast<size_t>(a.pauses[o.pause].before) == o.pos) {
        resumeAt = now + std::chrono::milliseconds(a.pauses[o.pause++].ms);
        continue;
      }
      if (a.hangUpAfter >= 0 && static_cast<size_t>(a.hangUpAfter) == o.pos) {
        hangUp();
        return false;
      }
      const Bytes& bytes = *a.bytes;
      if (o.pos == bytes.size()) {
        answered();
        continue;
      }
      size_t end = bytes.size();
      if (o.pause < a.pauses.size())
        end = std::min(end, static_cast<size_t>(a.pauses[o.pause].before));
      if (a.hangUpAfter >= 0) end = std::min(end, static_cast<size_t>(a.hangUpAfter));
      if (options_.lineTime) end = std::min(end, o.pos + kLineChunk);
      const ssize_t n = write(master_, bytes.data() + o.pos, end - o.pos);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return true;  // the host's side is full: wait for room
      o.pos += static_cast<size_t>(n);
      bytesSent_ += n;
      if (options_.lineTime) {
        lineDue = std::max(lineDue, now) + kLineTimePerByte * n;
        resumeAt = lineDue;
      }
    }
    return true;
  };

  while (!stop_) {
    const bool waiting = !queue.empty() && Clock::now() < resumeAt;
    const bool sending = !queue.empty() && !waiting;
    pollfd fds[2] = {
        {master_, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0},
        {wakeRead_, POLLIN, 0},
    };
    const int r = poll(fds, 2, waiting ? MsUntil(resumeAt) : -1);
    if (r < 0 && errno != EINTR) break;
    if (stop_ || (r > 0 && fds[1].revents != 0)) break;
    if (r > 0 && (fds[0].revents & POLLIN) != 0) {
      const ssize_t n = read(master_, input.data(), input.size());
      if (n > 0) {
        std::lock_guard lock(waitMutex_);
        auto answers = engine_.Feed(input.data(), static_cast<size_t>(n), NowMs());
        pendingAnswers_ += static_cast<int>(answers.size());
        for (auto& a : answers) queue.push_back(Outgoing{std::move(a)});
        progress_.notify_all();
      }
    } else if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
      // Not expected while the slave is held; never spin on it.
      pollfd wake{wakeRead_, POLLIN, 0};
      poll(&wake, 1, 10);
    }
    if (!pump()) return;
  }
}

}  // namespace qv::sim
