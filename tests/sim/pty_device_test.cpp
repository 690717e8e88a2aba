#include "sim/pty_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "sim/quiet_line.h"

namespace qv::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: only there so a broken build fails instead of hanging.
constexpr int kPatienceMs = 10000;

// The host's end, opened with no settings of its own: whatever passes here
// passes because the device side is raw.
class Host {
 public:
  explicit Host(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~Host() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // Everything that comes until the line has been quiet for 100 ms.
  Bytes Drain() const {
    Bytes out;
    std::uint8_t buf[4096];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  void Write(const Bytes& bytes) const {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `count` bytes came, the line hung up, or patience ran out.
  Bytes Read(size_t count) const {
    Bytes out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    std::uint8_t buf[4096];
    while (out.size() < count && Clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(fd_, buf, std::min(sizeof buf, count - out.size()));
      if (n <= 0) break;  // 0 or EIO: hung up
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  // Bytes that arrived and are not read yet.
  int Waiting() const {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
  }

 private:
  int fd_;
};

TEST(PtyDeviceTest, EveryByteValuePassesUnchangedBothWays) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  Host host(dev.PortPath());
  ASSERT_TRUE(host.ok());

  // Device to host: all 256 values, twice, including CR, LF, ^C, XON/XOFF, ^D.
  Bytes all(512);
  std::iota(all.begin(), all.begin() + 256, 0);
  std::iota(all.begin() + 256, all.end(), 0);
  dev.engine().SetOscillogram(5, all);
  host.Write({0x05});
  EXPECT_EQ(host.Read(all.size()), all);

  // Host to device: the blocks of a "T" made of the awkward values.
  Blocks blocks{};
  const Bytes awkward{0x00, 0x03, 0x04, 0x0A, 0x0D, 0x11, 0x13, 0x15, 0x16, 0x17, 0x1A, 0x1C,
                      0x7F, 0x80, 0xFF, 0xFF, 0x0D, 0x0A, 0x0A, 0x0D, 0x08, 0x12, 0x0F, 0x19};
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = awkward[i % awkward.size()];
  Bytes command{kWriteCommand};
  command.insert(command.end(), blocks.begin(), blocks.end());
  host.Write(command);
  EXPECT_EQ(host.Read(5).size(), 5u);
  ASSERT_TRUE(dev.WaitForAnswers(2, kPatienceMs));
  EXPECT_EQ(dev.engine().AcceptedWrites(), std::vector<Blocks>{blocks});
  EXPECT_EQ(dev.engine().BytesReceived(), 1 + 53);
  EXPECT_EQ(dev.BytesSent(), 512 + 5);
}

// Lower bounds only: a busy machine makes the answer later, never earlier.
TEST(PtyDeviceTest, UsbAdapterHoldsAnswersBackForItsTimerAndDeliversThemWhole) {
  PtyDevice dev({.usbAdapter = true});
  ASSERT_TRUE(dev.Start());
  Host host(dev.PortPath());
  ASSERT_TRUE(host.ok());
  // More than the adapter holds at once: it goes out over three ticks.
  Bytes answer(10000);
  for (size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<std::uint8_t>(i * 7);
  dev.engine().SetOscillogram(2, answer);

  const auto sent = Clock::now();
  host.Write({0x02});
  const Bytes first = host.Read(1);
  const auto firstAt = Clock::now();
  Bytes got = first;
  const Bytes rest = host.Read(answer.size() - 1);
  const auto lastAt = Clock::now();
  got.insert(got.end(), rest.begin(), rest.end());

  EXPECT_EQ(got, answer);
  EXPECT_GE(firstAt - sent, std::chrono::milliseconds(1));  // a USB frame at least
  EXPECT_GE(lastAt - sent, std::chrono::milliseconds(2 * 16 + 1));
  ASSERT_TRUE(dev.WaitForAnswers(1, kPatienceMs));
  EXPECT_EQ(dev.BytesSent(), static_cast<long long>(answer.size()));
}

// The quiet line answers a question only once the device is quiet: an
// adapter's timer holds the answer to "R" back, and all of it is waiting for
// the host when the quiet line answers. The link goes with the line.
TEST(QuietLineTest, AnswersOnceTheDeviceHasSentWhatItMay) {
  const std::string link =
      (std::filesystem::temp_directory_path() / ("qv-quiet-" + std::to_string(getpid()))).string();
  {
    PtyDevice dev({.usbAdapter = true});
    ASSERT_TRUE(dev.Start());
    QuietLine quiet(dev);
    ASSERT_TRUE(quiet.Start(link)) << quiet.Failure();
    Host host(dev.PortPath());
    Host asker(link);
    ASSERT_TRUE(host.ok() && asker.ok());
    for (int round = 0; round < 3; ++round) {
      host.Write({0x52});
      asker.Write({'?'});
      EXPECT_EQ(asker.Read(1).size(), 1u);
      EXPECT_EQ(host.Waiting(), 57) << round;
      EXPECT_EQ(host.Read(57).size(), 57u);
    }
  }
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(PtyDeviceTest, FaultsReachTheLine) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  Host host(dev.PortPath());
  ASSERT_TRUE(host.ok());
  dev.engine().SetRecord({0, 1, 2, 3, 4});
  const Blocks blocks = dev.engine().GetBlocks();

  dev.engine().SetNextFaults({.cutAfter = 13, .extra = {0xAA}, .zeroAt = {0}});
  host.Write({kReadCommand});
  ASSERT_TRUE(dev.WaitForAnswers(1, kPatienceMs));
  Bytes expected(blocks.begin(), blocks.begin() + 13);
  expected[0] = 0;
  expected.push_back(0xAA);
  EXPECT_EQ(host.Read(expected.size()), expected);

  // A pause can only make the answer later, never earlier: a lower bound
  // holds on any machine.
  dev.engine().SetNextFaults({.delayMs = 100, .pauses = {{10, 150}}});
  const auto start = Clock::now();
  host.Write({kReadCommand});
  EXPECT_EQ(host.Read(57).size(), 57u);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
}

TEST(PtyDeviceTest, HangUpInTheMiddleOfAnAnswer) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  Host host(dev.PortPath());
  ASSERT_TRUE(host.ok());
  const Blocks blocks = dev.engine().GetBlocks();
  dev.engine().SetNextFaults({.hangUpAfter = 20});
  host.Write({kReadCommand});
  const Bytes got = host.Read(57);  // ends at the hang-up
  ASSERT_TRUE(dev.WaitForAnswers(1, kPatienceMs));
  EXPECT_TRUE(dev.HungUp());
  EXPECT_LE(got.size(), 20u);
  EXPECT_EQ(got, Bytes(blocks.begin(), blocks.begin() + static_cast<long>(got.size())));
  // The host's side now reads as hung up, at once.
  EXPECT_TRUE(host.Read(1).empty());
  EXPECT_FALSE(dev.Start());
}

TEST(PtyDeviceTest, StopDoesNotWaitForAHostThatDoesNotRead) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  Host host(dev.PortPath());
  ASSERT_TRUE(host.ok());
  dev.engine().SetOscillogram(1, Bytes(1 << 20, 'x'));
  host.Write({0x01});
  EXPECT_GT(host.Read(10).size(), 0u);
  dev.Stop();  // most of the answer is still to go
  EXPECT_LT(dev.BytesSent(), 1 << 20);
  EXPECT_TRUE(dev.PortPath().size() > 0);
}

TEST(PtyDeviceTest, HostMayCloseAndOpenAgain) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  for (int round = 0; round < 3; ++round) {
    Host host(dev.PortPath());
    ASSERT_TRUE(host.ok());
    host.Write({kReadCommand});
    EXPECT_EQ(host.Read(57).size(), 57u);
  }
  EXPECT_TRUE(dev.WaitForAnswers(3, kPatienceMs));
  EXPECT_FALSE(dev.HungUp());
}

// Whether the line is exclusive now: as root a second open still succeeds
// and the flag is asked; else the open is refused.
bool LineExclusive(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == EBUSY;
  int exclusive = 0;
  ioctl(fd, TIOCGEXCL, &exclusive);
  close(fd);
  return exclusive != 0;
}

// Waits until LineExclusive(path) is `wanted`; false when patience ran out.
bool WaitForExclusive(const std::string& path, bool wanted) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (LineExclusive(path) != wanted) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A host killed while it held the line exclusively: as with a real port, the
// flag goes with it, and the next host can open the line.
TEST(PtyDeviceTest, ExclusiveFlagGoesWithTheHostThatSetIt) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  const std::string path = dev.PortPath();
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) ioctl(fd, TIOCEXCL);
    pause();
    _exit(0);
  }
  ASSERT_TRUE(WaitForExclusive(path, true));
  // While that host lives the flag stays (the device looks several times).
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(LineExclusive(path));

  kill(host, SIGKILL);
  waitpid(host, nullptr, 0);
  EXPECT_TRUE(WaitForExclusive(path, false));
  Host next(path);
  ASSERT_TRUE(next.ok());
  next.Write({kReadCommand});
  EXPECT_EQ(next.Read(57).size(), 57u);
}

// Where a test keeps its links; removed with everything in it.
class LinkFolder {
 public:
  LinkFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("qv-sim-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_))) {
    std::filesystem::create_directories(path_);
  }
  ~LinkFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int count_ = 0;
  std::filesystem::path path_;
};

std::string LinkTarget(const std::string& link) {
  std::error_code error;
  return std::filesystem::read_symlink(link, error).string();
}

TEST(PtyDeviceTest, ComesBackOnANewLineUnderTheSameLinkAtOnce) {
  LinkFolder folder;
  const std::string link = folder / "ttyQV0";
  PtyDevice dev({.link = link, .comeBackAfterMs = 0});
  ASSERT_TRUE(dev.Start());
  const std::string first = dev.PortPath();
  EXPECT_EQ(LinkTarget(link), first);
  {
    Host host(link);
    ASSERT_TRUE(host.ok());
    host.Write({kReadCommand});
    EXPECT_EQ(host.Read(57).size(), 57u);
    ASSERT_TRUE(dev.WaitForAnswers(1, kPatienceMs));
    dev.HangUp();  // between two reads
    ASSERT_TRUE(dev.WaitForComeBack(1, kPatienceMs));
    EXPECT_TRUE(host.Read(1).empty());  // the old line stays dead
  }
  EXPECT_NE(dev.PortPath(), first);
  EXPECT_EQ(LinkTarget(link), dev.PortPath());
  Host again(link);
  ASSERT_TRUE(again.ok());
  again.Write({kReadCommand});
  EXPECT_EQ(again.Read(57).size(), 57u);
  dev.Stop();
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(PtyDeviceTest, NameIsGoneWhileTheDeviceIsAway) {
  LinkFolder folder;
  const std::string link = folder / "ttyQV0";
  PtyDevice dev({.link = link, .comeBackAfterMs = 300, .hangUpAfterAnswers = 2});
  ASSERT_TRUE(dev.Start());
  {
    Host host(link);
    ASSERT_TRUE(host.ok());
    for (int i = 0; i < 2; ++i) {
      host.Write({kReadCommand});
      EXPECT_EQ(host.Read(57).size(), 57u);
    }
    // The second whole answer ends the line, as an unplugged device does.
    EXPECT_TRUE(host.Read(1).empty());
  }
  const auto away = Clock::now();
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  ASSERT_TRUE(dev.WaitForComeBack(1, kPatienceMs));
  EXPECT_GE(Clock::now() - away, std::chrono::milliseconds(200));
  EXPECT_EQ(LinkTarget(link), dev.PortPath());
  Host again(link);
  ASSERT_TRUE(again.ok());
  again.Write({kReadCommand});
  EXPECT_EQ(again.Read(57).size(), 57u);
}

TEST(PtyDeviceTest, LinkNeverReplacesAnotherFile) {
  LinkFolder folder;
  const std::string file = folder / "ttyQV0";
  { std::ofstream(file) << "keep"; }
  PtyDevice dev({.link = file});
  EXPECT_FALSE(dev.Start());
  EXPECT_NE(dev.Failure().find(file), std::string::npos);
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

TEST(PtyDeviceTest, EndlessAnswerRunsUntilTheNextCommand) {
  PtyDevice dev;
  ASSERT_TRUE(dev.Start());
  Host host(dev.PortPath());
  ASSERT_TRUE(host.ok());
  dev.engine().SetOscillogram(1, Bytes{'a', 'b', 'c', '\n'});
  dev.engine().SetNextFaults({.endless = true});
  host.Write({0x01});
  const Bytes stream = host.Read(4000);
  ASSERT_EQ(stream.size(), 4000u);
  for (size_t i = 0; i < stream.size(); ++i) ASSERT_EQ(stream[i], "abc\n"[i % 4]) << i;
  // A new command ends the stream after the text it is in; its answer follows.
  dev.engine().SetRecord({1, 2, 3, 4, 5});
  host.Write({kReadCommand});
  Bytes rest;
  do {
    const Bytes got = host.Drain();
    rest.insert(rest.end(), got.begin(), got.end());
  } while (!dev.WaitForAnswers(2, 0));
  const Bytes last = host.Drain();
  rest.insert(rest.end(), last.begin(), last.end());
  ASSERT_GE(rest.size(), 57u);
  EXPECT_EQ(Bytes(rest.end() - 5, rest.end()), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ((rest.size() - 57) % 4, 0u);
}

}  // namespace
}  // namespace qv::sim
