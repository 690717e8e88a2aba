// The Linux port layer against the simulated device on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "link/serial_port.h"
#include "sim/pty_device.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using sim::Bytes;

// Only there so a broken build fails instead of hanging.
constexpr int kPatienceMs = 10000;

// Polls until at least `count` bytes are waiting; returns what was last seen.
int AwaitWaiting(SerialPort& port, int count) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  int waiting = port.BytesWaiting();
  while (waiting < count && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    waiting = port.BytesWaiting();
  }
  return waiting;
}

// One byte per poll, the way the receive routines and the capture read.
Bytes ReadOneByOne(SerialPort& port, int count) {
  Bytes out;
  while (static_cast<int>(out.size()) < count && port.BytesWaiting() > 0) {
    std::uint8_t b = 0;
    if (port.ReadBytes(&b, 1) != 1) break;
    out.push_back(b);
  }
  return out;
}

int Send(SerialPort& port, const Bytes& bytes) {
  return port.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
}

Bytes ReadAnswer(const sim::Blocks& blocks, const sim::Record& record) {
  Bytes out(blocks.begin(), blocks.end());
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dev.Start());
    dev.engine().SetRecord(kRecord);
    port = OpenPort(dev.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
    ASSERT_NE(port, nullptr);
  }

  static constexpr sim::Record kRecord{0x01, 0xC8, 0x64, 0x58, 0x0C};
  sim::PtyDevice dev;
  PortHandle port;
};

TEST_F(PortTest, BytesGoBothWaysAndAreCountedAsTheyGo) {
  ASSERT_EQ(Send(*port, {kReadCommand}), 1);
  EXPECT_EQ(AwaitWaiting(*port, 57), 57);
  EXPECT_EQ(ReadOneByOne(*port, 57), ReadAnswer(dev.engine().GetBlocks(), kRecord));
  EXPECT_EQ(port->BytesWaiting(), 0);

  // A "T" with every awkward value: the raw line passes them untouched.
  sim::Blocks blocks{};
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<std::uint8_t>(i * 5 + 3);
  blocks[0] = 0x11;
  blocks[1] = 0x13;
  blocks[2] = 0x0D;
  blocks[3] = 0x00;
  Bytes command{kWriteCommand};
  command.insert(command.end(), blocks.begin(), blocks.end());
  EXPECT_EQ(Send(*port, command), 53);
  EXPECT_EQ(AwaitWaiting(*port, 5), 5);
  EXPECT_EQ(ReadOneByOne(*port, 5), Bytes(kRecord.begin(), kRecord.end()));
  EXPECT_EQ(dev.engine().AcceptedWrites(), std::vector<sim::Blocks>{blocks});

  // A read of many bytes at once takes what is there and no more.
  Send(*port, {kReadCommand});
  ASSERT_EQ(AwaitWaiting(*port, 57), 57);
  std::uint8_t buffer[100] = {};
  EXPECT_EQ(port->ReadBytes(buffer, 100), 57);
  EXPECT_EQ(port->ReadBytes(buffer, 100), 0);
}

TEST_F(PortTest, LineSettingsReadBack) {
  // A descriptor of our own on the same line; the exclusive flag only stops
  // opens that come after the port's.
  port.reset();
  const int fd = open(dev.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(fd, &before), 0);
  // Make the line as unlike the device's settings as it can be.
  cfsetispeed(&before, B9600);
  cfsetospeed(&before, B9600);
  before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
  before.c_cflag &= ~CLOCAL;
  before.c_iflag |= IXON | IXOFF | ICRNL | INLCR;
  before.c_oflag |= OPOST | ONLCR;
  before.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &before), 0);

  port = OpenPort(dev.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(port, nullptr);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "8N1, no hardware flow control";
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no software flow control";
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  close(fd);
}

TEST_F(PortTest, PurgeDiscardsAndCountsBufferedAndQueuedBytes) {
  Send(*port, {kReadCommand});
  ASSERT_EQ(AwaitWaiting(*port, 57), 57);
  // One byte read pulls the rest into the layer's own buffer.
  EXPECT_EQ(ReadOneByOne(*port, 1).size(), 1u);
  EXPECT_EQ(port->BytesWaiting(), 56);
  // More arrives behind it, still in the driver.
  Send(*port, {kWriteCommand});
  Send(*port, Bytes(52, 0x00));
  ASSERT_EQ(AwaitWaiting(*port, 56 + 5), 56 + 5);

  EXPECT_EQ(port->Purge(), 61);
  EXPECT_EQ(port->BytesWaiting(), 0);
  EXPECT_EQ(port->Purge(), 0);

  // The next answer starts clean.
  Send(*port, {kReadCommand});
  ASSERT_EQ(AwaitWaiting(*port, 57), 57);
  EXPECT_EQ(ReadOneByOne(*port, 57), ReadAnswer(dev.engine().GetBlocks(), kRecord));
}

TEST_F(PortTest, SilentDeviceLeavesNothingWaiting) {
  dev.engine().SetFaults({.silent = true});
  EXPECT_EQ(Send(*port, {kReadCommand}), 1);
  ASSERT_TRUE(dev.WaitForAnswers(1, kPatienceMs));
  EXPECT_EQ(port->BytesWaiting(), 0);
  std::uint8_t b = 0;
  EXPECT_EQ(port->ReadBytes(&b, 1), 0);
  EXPECT_EQ(port->Purge(), 0);
}

TEST_F(PortTest, HangUpInTheMiddleOfAnAnswer) {
  const sim::Blocks blocks = dev.engine().GetBlocks();
  dev.engine().SetNextFaults({.hangUpAfter = 20});
  Send(*port, {kReadCommand});
  Bytes got;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (!dev.HungUp() && Clock::now() < deadline) {
    const Bytes part = ReadOneByOne(*port, 57);
    got.insert(got.end(), part.begin(), part.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(dev.HungUp());
  const Bytes rest = ReadOneByOne(*port, 57);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_LE(got.size(), 20u);
  EXPECT_EQ(got, Bytes(blocks.begin(), blocks.begin() + static_cast<long>(got.size())));

  // Nothing blocks or breaks on the dead line, and the port says it is gone.
  EXPECT_EQ(port->BytesWaiting(), 0);
  EXPECT_TRUE(port->Failed());
  std::uint8_t b = 0;
  EXPECT_EQ(port->ReadBytes(&b, 1), 0);
  EXPECT_EQ(Send(*port, {kReadCommand}), 0);
  EXPECT_EQ(port->Purge(), 0);
  port.reset();
}

TEST_F(PortTest, OpenIsExclusiveUntilClosed) {
  EXPECT_EQ(OpenPort(dev.PortPath(), kProbeQueueSize, kProbeQueueSize), nullptr);

  // The line's exclusive flag goes with the port; otherwise nobody but root
  // could open a pseudo-terminal again after the start-up probe. It is watched
  // through a descriptor opened before the port (the flag stops later opens).
  ClosePort(port);
  const int fd = open(dev.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  port = OpenPort(dev.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(port, nullptr);
  int exclusive = 0;
  ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  EXPECT_EQ(OpenPort(dev.PortPath(), kProbeQueueSize, kProbeQueueSize), nullptr);
  ClosePort(port);
  ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  close(fd);

  port = OpenPort(dev.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(port, nullptr);
  Send(*port, {kReadCommand});
  EXPECT_EQ(AwaitWaiting(*port, 57), 57);
}

// The far end closed (a device unplugged): every call returns at once, and
// the port stays failed. A live line never counts as failed, also when idle.
TEST_F(PortTest, ClosedFarEndFailsThePortForGood) {
  EXPECT_EQ(port->BytesWaiting(), 0);
  std::uint8_t b = 0;
  EXPECT_EQ(port->ReadBytes(&b, 1), 0);
  EXPECT_FALSE(port->Failed());
  EXPECT_FALSE(port->TakeLineError());  // a pseudo-terminal keeps no error counts

  dev.Stop();
  // A write of 100 bytes may wait up to 10 s for the line to take them.
  const Bytes command(100, kReadCommand);
  const auto start = Clock::now();
  EXPECT_EQ(port->BytesWaiting(), 0);
  EXPECT_TRUE(port->Failed());
  EXPECT_EQ(port->ReadBytes(&b, 1), 0);
  EXPECT_EQ(Send(*port, command), 0);
  EXPECT_EQ(port->Purge(), 0);
  EXPECT_FALSE(port->TakeLineError());
  EXPECT_TRUE(port->Failed());
  // Half of what the write alone could wait: no load comes near it.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// Another program's exclusive line stays theirs, also for root (whom the flag
// does not stop): the open fails and their flag is left set.
TEST_F(PortTest, LineMadeExclusiveBySomeoneElseIsNotTaken) {
  port.reset();
  const int fd = open(dev.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
  EXPECT_EQ(OpenPort(dev.PortPath(), kDeviceQueueSize, kDeviceQueueSize), nullptr);
  int exclusive = 0;
  ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  ASSERT_EQ(ioctl(fd, TIOCNXCL), 0);
  close(fd);
  EXPECT_NE(OpenPort(dev.PortPath(), kDeviceQueueSize, kDeviceQueueSize), nullptr);
}

TEST(PortOpenTest, NamesThatDoNotOpen) {
  EXPECT_EQ(OpenPort("", kDeviceQueueSize, kDeviceQueueSize), nullptr);
  EXPECT_EQ(OpenPort("qv-no-such-port", kDeviceQueueSize, kDeviceQueueSize), nullptr);
  EXPECT_EQ(OpenPort("/dev/qv-no-such-port", kDeviceQueueSize, kDeviceQueueSize), nullptr);
  // Exists, but is no serial line.
  EXPECT_EQ(OpenPort("/dev/null", kDeviceQueueSize, kDeviceQueueSize), nullptr);
  EXPECT_EQ(OpenPort("null", kDeviceQueueSize, kDeviceQueueSize), nullptr);
}

TEST(PortOpenTest, NameWithoutSlashIsLookedUpInDev) {
  // "ptmx" is a terminal every Linux has in /dev (each open makes a fresh
  // pseudo-terminal, so this disturbs nothing).
  EXPECT_NE(OpenPort("ptmx", kProbeQueueSize, kProbeQueueSize), nullptr);
  EXPECT_NE(OpenPort("/dev/ptmx", kProbeQueueSize, kProbeQueueSize), nullptr);
}

TEST(PortWriteTest, WriteToALineThatTakesNothingReturnsInsteadOfHanging) {
  // A pseudo-terminal whose far end never reads: its buffer fills up.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char name[128];
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  // Opened before the port: its exclusive flag would refuse it afterwards.
  const int filler = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  PortHandle port = OpenPort(name, kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(port, nullptr);
  // The terminal layer moves bytes between its buffers on its own time, so
  // a line is only full once a pause has freed no more room.
  const Bytes chunk(4096, 'x');
  for (int round = 0; round < 500; ++round) {
    long long took = 0;
    ssize_t n;
    while ((n = write(filler, chunk.data(), chunk.size())) > 0) took += n;
    ASSERT_EQ(errno, EAGAIN);
    if (round > 0 && took == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  const Bytes two{0x52, 0x52};
  EXPECT_EQ(Send(*port, two), 0);
  close(filler);
  port.reset();
  close(master);
}

}  // namespace
}  // namespace qv
