#include "sim/pty_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qv::sim {
namespace {

using Clock = std::chrono::steady_clock;

// One byte at 19200 baud with 8N1 framing: 10 bits.
constexpr auto kLineTimePerByte = std::chrono::microseconds(521);
// With line pacing, bytes go out in groups this large.
constexpr size_t kLineChunk = 8;
// A USB-serial adapter's latency timer, its buffer, and the delay of a USB
// frame carrying what it releases.
constexpr auto kAdapterTick = std::chrono::milliseconds(16);
constexpr size_t kAdapterBuffer = 4096;
constexpr int kFrameDelayMinUs = 1000;
constexpr int kFrameDelayMaxUs = 2000;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

int MsUntil(Clock::time_point t) {
  const auto left = t - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// How often the serving thread looks for an exclusive flag that outlived the
// host that set it.
constexpr auto kExclusiveCheckEvery = std::chrono::milliseconds(250);

bool IsNumber(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

// Whether any descriptor in /proc/<pid>/fd other than `ownFd` of this process
// is the terminal `rdev`. A process whose descriptors cannot be looked at
// counts as holding it: the flag is cleared only when nobody can be using the
// line.
bool ProcessHolds(const std::string& pid, dev_t rdev, int ownFd) {
  const std::string folder = "/proc/" + pid + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (fds == nullptr) return errno != ENOENT;  // ENOENT: the process is gone
  const bool self = pid == std::to_string(getpid());
  bool holds = false;
  while (dirent* entry = readdir(fds)) {
    if (!IsNumber(entry->d_name) || (self && std::atoi(entry->d_name) == ownFd)) continue;
    struct stat st {};
    const std::string fd = folder + "/" + entry->d_name;
    if (stat(fd.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) {
      holds = true;
      break;
    }
  }
  closedir(fds);
  return holds;
}

bool OthersHoldTerminal(dev_t rdev, int ownFd) {
  // Mostly the host is this very process (a test): then one folder tells.
  const std::string self = std::to_string(getpid());
  if (ProcessHolds(self, rdev, ownFd)) return true;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return true;
  bool held = false;
  while (dirent* entry = readdir(proc)) {
    if (IsNumber(entry->d_name) && entry->d_name != self &&
        ProcessHolds(entry->d_name, rdev, ownFd)) {
      held = true;
      break;
    }
  }
  closedir(proc);
  return held;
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

}  // namespace

PtyDevice::PtyDevice(PtyOptions options) : options_(std::move(options)), engine_(options_.engine) {}

PtyDevice::~PtyDevice() {
  Stop();
}

bool PtyDevice::Start() {
  if (master_ >= 0 || hungUp_ || thread_.joinable()) return false;
  int wake[2] = {-1, -1};
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    failure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  if (!OpenLine() || !PointLink()) {
    const int error = errno;
    Stop();
    errno = error;
    return false;
  }
  stop_ = false;
  {
    std::lock_guard lock(waitMutex_);
    serving_ = true;
  }
  thread_ = std::thread(&PtyDevice::Serve, this);
  return true;
}

void PtyDevice::Stop() {
  {
    std::lock_guard lock(waitMutex_);
    serving_ = false;  // before the pipe closes: WaitUntilQuiet wakes the thread through it
    progress_.notify_all();
  }
  if (thread_.joinable()) {
    stop_ = true;
    Wake();
    thread_.join();
  }
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  RemoveLink();
  std::lock_guard lock(waitMutex_);
  pendingAnswers_ = 0;
  progress_.notify_all();
}

void PtyDevice::HangUp() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(waitMutex_);
  if (hungUp_) return;  // away already
  const int before = hangUps_;
  hangUpWanted_ = true;
  Wake();
  // Returns once the line is down, so the caller sees it hung up.
  progress_.wait_for(lock, std::chrono::seconds(10), [&] { return hangUps_ != before; });
}

std::string PtyDevice::PortPath() const {
  std::lock_guard lock(pathMutex_);
  return path_;
}

bool PtyDevice::WaitForAnswers(int commands, int timeoutMs) {
  std::unique_lock lock(waitMutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return hungUp_ || (pendingAnswers_ == 0 && engine_.CommandCount() >= commands);
  });
}

std::optional<Clock::time_point> PtyDevice::WaitUntilQuiet(int timeoutMs) {
  std::unique_lock lock(waitMutex_);
  if (!serving_ || hungUp_) return Clock::time_point::max();
  const long long question = ++quietAsked_;
  Wake();
  const bool told = progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return !serving_ || hungUp_ || quietTold_ >= question;
  });
  if (!told) return std::nullopt;
  if (!serving_ || hungUp_) return Clock::time_point::max();
  return quietUntil_;
}

void PtyDevice::Wake() {
  const char byte = 1;
  while (write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
  }
}

bool PtyDevice::WaitForComeBack(int times, int timeoutMs) {
  std::unique_lock lock(waitMutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return comeBacks_ >= times && !hungUp_; });
}

// A new pseudo-terminal, raw, its slave held open by us.
bool PtyDevice::OpenLine() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    failure_ = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  bool ok = fcntl(master, F_SETFD, FD_CLOEXEC) == 0 &&
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0 &&
            grantpt(master) == 0 && unlockpt(master) == 0 &&
            ptsname_r(master, name, sizeof name) == 0 && MakeRaw(master);
  // Holding the slave open keeps the master from seeing a hang-up each time
  // the host closes its port, and lets a hang-up see what the host has not
  // read yet.
  const int slave = ok ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (!ok || slave < 0) {
    failure_ = std::string("cannot set up a pseudo-terminal: ") + std::strerror(errno);
    close(master);
    return false;
  }
  master_ = master;
  slave_ = slave;
  tickOrigin_ = Clock::now();
  std::lock_guard lock(pathMutex_);
  path_ = name;
  return true;
}

// Makes the link point at the current port in one step (a new link renamed
// over the old one), so that a reader never finds the name missing.
bool PtyDevice::PointLink() {
  if (options_.link.empty()) return true;
  struct stat st {};
  if (lstat(options_.link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    errno = EEXIST;
    failure_ = "cannot make the link " + options_.link + ": a file of that name exists";
    return false;
  }
  const std::string fresh = options_.link + ".new";
  unlink(fresh.c_str());
  if (symlink(PortPath().c_str(), fresh.c_str()) != 0 ||
      rename(fresh.c_str(), options_.link.c_str()) != 0) {
    failure_ = "cannot make the link " + options_.link + ": " + std::strerror(errno);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

void PtyDevice::RemoveLink() {
  if (options_.link.empty()) return;
  struct stat st {};
  if (lstat(options_.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(options_.link.c_str());
}

void PtyDevice::DrainWake() {
  char bytes[64];
  while (read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

// One line after another: a hang-up ends a line, and the device comes back
// on a new one when it is to.
void PtyDevice::Serve() {
  input_.resize(4096);
  while (ServeLine() && options_.comeBackAfterMs >= 0 && WaitAway(options_.comeBackAfterMs)) {
    if (!OpenLine() || !PointLink()) break;
    answersOnLine_ = 0;
    {
      std::lock_guard lock(waitMutex_);
      hungUp_ = false;
      ++comeBacks_;
      progress_.notify_all();
    }
    if (options_.onComeBack) options_.onComeBack(PortPath());
  }
  while (!stop_) WaitAway(-1);
}

// Serves the current line until Stop() (false) or a hang-up (true).
bool PtyDevice::ServeLine() {
  while (!stop_) {
    if (hangUpWanted_.exchange(false)) {
      CloseLine();
      return true;
    }
    AnswerQuietQuestion();
    const auto now = Clock::now();
    pollfd fds[2] = {
        {master_, PollEvents(now), 0},
        {wakeRead_, POLLIN, 0},
    };
    const int r = poll(fds, 2, PollTimeoutMs(now, static_cast<int>(kExclusiveCheckEvery.count())));
    if (r < 0 && errno != EINTR) return false;
    ForgetExclusiveOfClosedHosts();
    if (r > 0 && fds[1].revents != 0) {
      DrainWake();  // Stop() or HangUp(): both are looked at from here
      continue;
    }
    if (r > 0 && (fds[0].revents & POLLIN) != 0) {
      TakeCommands();
    } else if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
      // Not expected while the slave is held; never spin on it.
      pollfd wake{wakeRead_, POLLIN, 0};
      poll(&wake, 1, 10);
    }
    if (!Release() || !Pump()) {
      CloseLine();
      return true;
    }
  }
  return false;
}

// Room on the line is wanted when bytes may go to the host now.
short PtyDevice::PollEvents(Clock::time_point now) const {
  const bool due = options_.usbAdapter ? !held_.empty() && now >= releaseAt_
                                       : !queue_.empty() && now >= resumeAt_;
  return static_cast<short>(POLLIN | (due ? POLLOUT : 0));
}

// Until the next thing due: the end of a pause or line time, an adapter's
// release, or at once while an answer can still fill the adapter.
int PtyDevice::PollTimeoutMs(Clock::time_point now, int longest) const {
  int timeout = longest;
  if (!queue_.empty() && now < resumeAt_) timeout = std::min(timeout, MsUntil(resumeAt_));
  if (!options_.usbAdapter) return timeout;
  if (!queue_.empty() && now >= resumeAt_ && held_.size() < kAdapterBuffer) return 0;
  if (!held_.empty() && now < releaseAt_) timeout = std::min(timeout, MsUntil(releaseAt_));
  return timeout;
}

// A real port forgets its exclusive flag when the last user closes it. Ours
// is held open here, so a host killed while it had the line exclusively would
// leave every later open refused: the flag goes once no one else holds it.
void PtyDevice::ForgetExclusiveOfClosedHosts() {
  const auto now = Clock::now();
  if (now < nextExclusiveCheck_) return;
  nextExclusiveCheck_ = now + kExclusiveCheckEvery;
  int exclusive = 0;
  struct stat st {};
  if (ioctl(slave_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0 || fstat(slave_, &st) != 0)
    return;
  if (!OthersHoldTerminal(st.st_rdev, slave_)) ioctl(slave_, TIOCNXCL);
}

// Answers an open WaitUntilQuiet once nothing is on its way to the host.
void PtyDevice::AnswerQuietQuestion() {
  long long question = 0;
  {
    std::lock_guard lock(waitMutex_);
    if (quietTold_ == quietAsked_) return;
    question = quietAsked_;
  }
  const std::optional<Clock::time_point> until = QuietUntil();
  if (!until) return;
  std::lock_guard lock(waitMutex_);
  quietTold_ = question;
  quietUntil_ = *until;
  progress_.notify_all();
}

// When the next byte can reach the host at the earliest, if every byte the
// host wrote has been taken in and all that may go out now went out: now when
// the host has bytes to read, the end of a pause, or never while nothing is
// queued. std::nullopt while there is something to take in or to send.
std::optional<Clock::time_point> PtyDevice::QuietUntil() {
  int hostWaiting = 0;
  if (ioctl(slave_, FIONREAD, &hostWaiting) == 0 && hostWaiting > 0) return Clock::now();
  // poll() also lands what the terminal layer is still passing on.
  pollfd in{master_, POLLIN, 0};
  if (poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0) return std::nullopt;
  if (!held_.empty()) return std::nullopt;  // on its way: within the adapter's timer
  if (queue_.empty()) return Clock::time_point::max();
  if (pausing_ && Clock::now() < resumeAt_) return resumeAt_;
  return std::nullopt;
}

// Feeds what the host sent to the engine and queues the answers.
void PtyDevice::TakeCommands() {
  const ssize_t n = read(master_, input_.data(), input_.size());
  if (n <= 0) return;
  std::lock_guard lock(waitMutex_);
  auto answers = engine_.Feed(input_.data(), static_cast<size_t>(n), NowMs());
  pendingAnswers_ += static_cast<int>(answers.size());
  // A device that never stops sending stops when it hears a new command.
  if (!answers.empty() && !queue_.empty() && queue_.back().answer.endless) {
    queue_.back().answer.endless = false;
  }
  for (auto& a : answers) queue_.push_back(Outgoing{std::move(a)});
  progress_.notify_all();
}

// Sends what may go out now; false once a hang-up fault is due.
bool PtyDevice::Pump() {
  while (!queue_.empty() && !hangUpWanted_) {
    const auto now = Clock::now();
    if (now < resumeAt_) return true;
    Outgoing& o = queue_.front();
    const Answer& a = o.answer;
    if (!o.started) {
      o.started = true;
      if (options_.onAnswer) options_.onAnswer(a);
      if (a.delayMs > 0) {
        resumeAt_ = now + std::chrono::milliseconds(a.delayMs);
        pausing_ = true;
        continue;
      }
    }
    if (o.pause < a.pauses.size() && static_cast<size_t>(a.pauses[o.pause].before) == o.pos) {
      resumeAt_ = now + std::chrono::milliseconds(a.pauses[o.pause++].ms);
      pausing_ = true;
      continue;
    }
    if (a.hangUpAfter >= 0 && static_cast<size_t>(a.hangUpAfter) == o.pos) return false;
    if (o.pos == a.bytes->size()) {
      if (a.endless) {
        o.pos = o.pause = 0;
      } else {
        Answered();
      }
      continue;
    }
    if (!SendSome(o, now)) return true;  // the host's side is full: wait for room
  }
  return true;
}

// Writes the next stretch of the answer up to its next pause or hang-up;
// false when the host's side takes nothing now.
bool PtyDevice::SendSome(Outgoing& o, Clock::time_point now) {
  const Answer& a = o.answer;
  const Bytes& bytes = *a.bytes;
  size_t end = bytes.size();
  if (o.pause < a.pauses.size()) end = std::min(end, static_cast<size_t>(a.pauses[o.pause].before));
  if (a.hangUpAfter >= 0) end = std::min(end, static_cast<size_t>(a.hangUpAfter));
  if (options_.lineTime) end = std::min(end, o.pos + kLineChunk);
  ssize_t n;
  if (options_.usbAdapter) {
    n = static_cast<ssize_t>(Hold(bytes.data() + o.pos, end - o.pos, now));
  } else {
    do {
      n = write(master_, bytes.data() + o.pos, end - o.pos);
    } while (n < 0 && errno == EINTR);
    if (n > 0) bytesSent_ += n;
  }
  if (n <= 0) return false;
  o.pos += static_cast<size_t>(n);
  if (options_.lineTime) {
    lineDue_ = std::max(lineDue_, now) + kLineTimePerByte * n;
    resumeAt_ = lineDue_;
    pausing_ = false;
  }
  return true;
}

void PtyDevice::Answered() {
  queue_.pop_front();
  if (options_.hangUpAfterAnswers > 0 && ++answersOnLine_ >= options_.hangUpAfterAnswers) {
    hangUpWanted_ = true;
  }
  if (!held_.empty()) {
    ++heldAnswers_;  // gone out once the adapter releases it
    return;
  }
  std::lock_guard lock(waitMutex_);
  --pendingAnswers_;
  progress_.notify_all();
}

// Into the adapter, as much as its buffer takes. The first byte it holds
// leaves at the timer's next tick, one USB frame's delay later.
size_t PtyDevice::Hold(const std::uint8_t* bytes, size_t count, Clock::time_point now) {
  const size_t n = std::min(count, kAdapterBuffer - std::min(kAdapterBuffer, held_.size()));
  if (n == 0) return 0;
  if (held_.empty()) {
    const auto ticks = (now - tickOrigin_) / kAdapterTick + 1;
    std::uniform_int_distribution<int> delayUs(kFrameDelayMinUs, kFrameDelayMaxUs);
    releaseAt_ = tickOrigin_ + kAdapterTick * ticks + std::chrono::microseconds(delayUs(frameDelays_));
  }
  held_.insert(held_.end(), bytes, bytes + n);
  return n;
}

// Passes what the adapter holds to the host once it is due (what the host's
// side cannot take now waits for room); false on a line that is gone.
bool PtyDevice::Release() {
  if (held_.empty() || Clock::now() < releaseAt_) return true;
  ssize_t n;
  do {
    n = write(master_, held_.data(), held_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
  held_.erase(held_.begin(), held_.begin() + n);
  bytesSent_ += n;
  if (!held_.empty() || heldAnswers_ == 0) return true;
  std::lock_guard lock(waitMutex_);
  pendingAnswers_ -= heldAnswers_;
  heldAnswers_ = 0;
  progress_.notify_all();
  return true;
}

// Whether bytes that went out wait in the terminal for the host. A poll of
// the terminal first moves in what the kernel still holds on the way (which
// FIONREAD alone does not count: on a loaded machine that can take longer
// than any fixed pause).
bool PtyDevice::HostHasUnread() const {
  pollfd line{slave_, POLLIN, 0};
  if (poll(&line, 1, 0) > 0 && (line.revents & POLLIN) != 0) return true;
  int waiting = 0;
  return ioctl(slave_, FIONREAD, &waiting) == 0 && waiting > 0;
}

// Ends the current line. The host first gets the chance to take what already
// went out, since a hang-up throws away what it has not read.
void PtyDevice::CloseLine() {
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.hangUpDrainLimitMs);
  // What an adapter held before the hang-up had left the device: it arrives.
  releaseAt_ = {};
  Release();
  pollfd wake{wakeRead_, POLLIN, 0};
  // The pseudo-terminal passes bytes on asynchronously: let them land first.
  poll(&wake, 1, 10);
  for (;;) {
    if (stop_ || !HostHasUnread()) break;
    if (Clock::now() >= deadline) break;
    AnswerQuietQuestion();  // the host has bytes to read
    poll(&wake, 1, 1);
    DrainWake();  // a question asked is answered here; Stop() shows in stop_
  }
  // Away for a while: the name goes with the device, as a USB node does (and
  // before the host can see the hang-up).
  if (options_.comeBackAfterMs != 0) RemoveLink();
  close(master_);
  close(slave_);
  master_ = slave_ = -1;
  queue_.clear();
  held_.clear();
  heldAnswers_ = 0;
  resumeAt_ = lineDue_ = {};
  pausing_ = false;
  hangUpWanted_ = false;
  std::lock_guard lock(waitMutex_);
  hungUp_ = true;
  ++hangUps_;
  pendingAnswers_ = 0;
  progress_.notify_all();
}

// Sleeps `ms` milliseconds (< 0: until Stop()); false once Stop() was asked.
bool PtyDevice::WaitAway(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  while (!stop_) {
    const int left = ms < 0 ? -1 : MsUntil(deadline);
    if (ms >= 0 && left == 0) return true;
    pollfd wake{wakeRead_, POLLIN, 0};
    if (poll(&wake, 1, left) > 0) DrainWake();
    hangUpWanted_ = false;  // nothing to hang up while away
  }
  return false;
}

}  // namespace qv::sim
