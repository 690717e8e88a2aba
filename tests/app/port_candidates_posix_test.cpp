// Discovery on Linux against real pseudo-terminals held by other processes:
// what it lists, why it leaves the others out, and that it changes nothing.

#include "app/port_candidates_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "link/serial_port.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A pseudo-terminal whose master this process holds, as the simulated device
// of `make run` does.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    char name[128];
    if (ptsname_r(master, name, sizeof name) == 0) slave = name;
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  int master = -1;
  std::string slave;
};

// A process of its own that runs `hold` and then waits, answering each byte
// it is sent with what `report` says, until it is stopped.
class OtherProcess {
 public:
  OtherProcess(const std::function<bool()>& hold, const std::function<std::string()>& report) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      const char ready = hold() ? 'y' : 'n';
      if (write(fromChild[1], &ready, 1) != 1) _exit(1);
      char c;
      while (read(toChild[0], &c, 1) == 1) {
        const std::string text = report() + "\n";
        if (write(fromChild[1], text.data(), text.size()) < 0) _exit(1);
      }
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    to_ = toChild[1];
    from_ = fromChild[0];
    char ready = 'n';
    ready_ = read(from_, &ready, 1) == 1 && ready == 'y';
  }
  ~OtherProcess() { Stop(); }

  bool Ready() const { return pid_ > 0 && ready_; }
  int Pid() const { return pid_; }

  std::string Report() {
    if (write(to_, "?", 1) != 1) return "";
    std::string text;
    char c;
    while (read(from_, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }

  void Stop() {
    if (pid_ <= 0) return;
    close(to_);
    close(from_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  bool ready_ = false;
};

PortSurvey SurveyOne(const std::string& name, const posix::SystemView& view = {}) {
  const std::vector<PortSurvey> surveys = SurveyPorts(
      PortsNamed({name}),
      [&view](const std::vector<std::string>& names) { return posix::CheckPorts(view, names); });
  return surveys.empty() ? PortSurvey{} : surveys.front();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A terminal program at 115200 with echo and its exclusive flag: discovery
// leaves it out, names it, and changes none of its settings.
TEST(PortSurveyTest, PortHeldByAnotherProgramIsLeftAloneAndNamed) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  int fd = -1;
  OtherProcess terminal(
      [&] {
        close(pty.master);  // a holder of the master would count as the device end
        fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        if (fd < 0 || tcgetattr(fd, &t) != 0) return false;
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        t.c_lflag |= ECHO;
        return tcsetattr(fd, TCSANOW, &t) == 0 && ioctl(fd, TIOCEXCL) == 0;
      },
      [&] {
        termios t{};
        int exclusive = -1;
        tcgetattr(fd, &t);
        ioctl(fd, TIOCGEXCL, &exclusive);
        return std::to_string(cfgetospeed(&t) == B115200) +
               std::to_string((t.c_lflag & ECHO) != 0) + std::to_string(exclusive);
      });
  ASSERT_TRUE(terminal.Ready());

  const PortSurvey survey = SurveyOne(pty.slave);
  EXPECT_FALSE(survey.listed);
  EXPECT_TRUE(Contains(survey.reason, "in use by ")) << survey.reason;
  EXPECT_TRUE(Contains(survey.reason, "(pid " + std::to_string(terminal.Pid()) + ")"))
      << survey.reason;
  const std::string why = posix::ExplainPortOpenFailure({}, pty.slave);
  EXPECT_TRUE(Contains(why, "pid " + std::to_string(terminal.Pid()))) << why;
  EXPECT_TRUE(Contains(why, "close that program first")) << why;

  EXPECT_EQ(terminal.Report(), "111");  // speed, echo and exclusive flag as they were
}

// The simulated device: a pseudo-terminal whose master its simulator holds
// (here, or in a process of its own that also holds the slave) is listed, and
// so is the port this program itself has open.
TEST(PortSurveyTest, SimulatedDeviceAndOurOwnPortAreListed) {
  Pty here;
  ASSERT_FALSE(here.slave.empty());
  EXPECT_TRUE(SurveyOne(here.slave).listed) << SurveyOne(here.slave).reason;

  std::string slave;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  OtherProcess simulator(
      [&] {
        close(here.master);
        const Pty* own = new Pty;  // the child's own master, kept until it exits
        const int fd = open(own->slave.c_str(), O_RDWR | O_NOCTTY);
        const std::string name = own->slave + "\n";
        return fd >= 0 && write(pipeFds[1], name.data(), name.size()) > 0;
      },
      [] { return std::string(); });
  ASSERT_TRUE(simulator.Ready());
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') slave += c;
  close(pipeFds[0]);
  close(pipeFds[1]);
  const PortSurvey survey = SurveyOne(slave);
  EXPECT_TRUE(survey.listed) << survey.reason;

  // Open (and locked) by this program, with the master elsewhere.
  PortHandle mine = OpenPort(slave, kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(SurveyOne(slave).listed) << SurveyOne(slave).reason;
}

TEST(PortSurveyTest, LocksOfOtherProcessesLeaveThePortOut) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  {
    OtherProcess locker(
        [&] {
          close(pty.master);
          const int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
          return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        },
        [] { return std::string(); });
    ASSERT_TRUE(locker.Ready());
    const PortSurvey survey = SurveyOne(pty.slave);
    EXPECT_FALSE(survey.listed);
    EXPECT_TRUE(Contains(survey.reason, "locked by ")) << survey.reason;
    EXPECT_TRUE(Contains(survey.reason, "pid " + std::to_string(locker.Pid()))) << survey.reason;
  }

  // A UUCP lock file under the name the port is known by.
  const fs::path dir = fs::temp_directory_path() / ("qv-lock-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path link = dir / "ttyQV0";
  fs::create_symlink(pty.slave, link);
  posix::SystemView view;
  view.lockDirs = {dir.string()};
  OtherProcess holder([] { return true; }, [] { return std::string(); });
  ASSERT_TRUE(holder.Ready());
  std::ofstream(dir / "LCK..ttyQV0")
      << std::string(10 - std::to_string(holder.Pid()).size(), ' ') << holder.Pid() << "\n";
  const PortSurvey locked = SurveyOne(link.string(), view);
  EXPECT_FALSE(locked.listed);
  EXPECT_TRUE(Contains(locked.reason, "pid " + std::to_string(holder.Pid()) + ")"))
      << locked.reason;
  EXPECT_TRUE(Contains(locked.reason, (dir / "LCK..ttyQV0").string())) << locked.reason;

  holder.Stop();  // the lock file now names a process that is gone: stale
  EXPECT_TRUE(SurveyOne(link.string(), view).listed);
  fs::remove_all(dir);
}

// Run as root: a user outside the device's group is told which group it is.
TEST(PortSurveyTest, PermissionDeniedNamesTheGroup) {
  const group* dialout = getgrnam("dialout");
  if (geteuid() != 0 || dialout == nullptr) GTEST_SKIP() << "needs root and a dialout group";
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  ASSERT_EQ(chown(pty.slave.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty.slave.c_str(), 0660), 0);
  std::string reason;
  std::string why;
  OtherProcess user(
      [] { return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0; },
      [&] {
        return SurveyOne(pty.slave).reason + "|" + posix::ExplainPortOpenFailure({}, pty.slave);
      });
  ASSERT_TRUE(user.Ready());
  const std::string report = user.Report();
  EXPECT_EQ(report.substr(0, report.find('|')),
            "permission denied: group dialout, and you are not in it");
  EXPECT_TRUE(Contains(report, "sudo adduser $USER dialout")) << report;
}

TEST(PortSurveyTest, NamesWithoutAUsableNode) {
  EXPECT_EQ(SurveyOne("qv-no-such-port").reason, "no such node");
  EXPECT_EQ(SurveyOne("/dev/qv-no-such-port").reason, "no such node");
  EXPECT_EQ(SurveyOne("/").reason, "not a terminal device");
  EXPECT_FALSE(SurveyOne("/dev/null").listed);
  EXPECT_TRUE(Contains(posix::ExplainPortOpenFailure({}, "qv-no-such-port"),
                       "/dev/qv-no-such-port does not exist"));
}

// What the survey lists a port with and what a failed open says, for each
// obstacle: the survey's reason stands inside the explanation.
TEST(PortSurveyTest, EachObstacleHasItsReasonAndExplanation) {
  using O = posix::Obstacle;
  const std::string p = "/dev/ttyUSB0";
  const struct {
    posix::PortObstacle obstacle;
    std::string reason;
    std::string explanation;
  } cases[] = {
      {{O::Unreachable, "", "", p},
       "permission denied: cannot reach " + p,
       p + ": permission denied: cannot reach " + p},
      {{O::NoNode, "", "", ""},
       "no such node",
       p + " does not exist: check that the device is plugged in and its name is right"},
      {{O::NotTerminal, "", "", ""}, "not a terminal device", p + " is not a serial port"},
      {{O::NotInGroup, "", "dial,out", ""},
       "permission denied: group dial,out, and you are not in it",
       p + ": permission denied: group dial,out, and you are not in it; add yourself (sudo adduser "
           "$USER dial,out) and log in again"},
      {{O::NotPermitted, "root", "", ""},
       "permission denied: only root may use it",
       p + ": permission denied: only root may use it"},
      {{O::NotPermitted, "root", "uucp", ""},
       "permission denied: only root and group uucp may use it",
       p + ": permission denied: only root and group uucp may use it"},
      {{O::NoDevice, "", "", ""},
       "no device behind it",
       p + ": no device behind it; check that the device is plugged in"},
      {{O::UnknownUart, "", "", ""},
       "no device behind it (UART type unknown)",
       p + ": no device behind it (UART type unknown); check that the device is plugged in"},
      {{O::Locked, "", "", ""},
       "locked by another program",
       p + " is locked by another program; close that program first"},
      {{O::Locked, "minicom (pid 7)", "", "/run/lock/LCK..ttyUSB0"},
       "locked by minicom (pid 7): /run/lock/LCK..ttyUSB0",
       p + " is locked by minicom (pid 7): /run/lock/LCK..ttyUSB0; close that program first"},
      {{O::InUse, "pid 7, screen (pid 9)", "", ""},
       "in use by pid 7, screen (pid 9)",
       p + " is in use by pid 7, screen (pid 9); close that program first"},
      {{O::OpenHere, "", "", ""},
       "already open in this program",
       p + " is already open in this program"},
      {{O::SystemConsole, "", "", ""},
       "a system console",
       p + " is a system console, not a serial port: it is never opened (give the device's port, "
           "e.g. ttyUSB0)"},
      {{O::Unexplained, "", "", ""},
       "not opened",
       p + " could not be opened: another program may hold it where this user cannot see, or it "
           "refused the device's line settings (19200 8N1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posix::ReasonText(c.obstacle), c.reason);
    EXPECT_EQ(posix::ExplanationText(p, c.obstacle), c.explanation);
  }
  EXPECT_EQ(posix::ReasonText({}), "");
}

TEST(PortSurveyTest, DeviceBehindATerminalAsSysfsShowsIt) {
  const fs::path sys = fs::temp_directory_path() / ("qv-sys-" + std::to_string(getpid()));
  const struct {
    const char* name;
    bool device;
    const char* type;  // nullptr: no type file
    const char* reason;
  } cases[] = {
      {"ttyUSB0", true, nullptr, ""},
      {"ttyUSB1", false, nullptr, "no device behind it"},
      {"ttyS0", true, "4", ""},
      {"ttyS1", true, "0", "no device behind it (UART type unknown)"},
      {"ttyS2", false, "4", "no device behind it"},
      {"ttyACM0", true, nullptr, ""},
  };
  for (const auto& c : cases) {
    const fs::path node = sys / "class" / "tty" / c.name;
    fs::create_directories(c.device ? node / "device" : node);
    if (c.type) std::ofstream(node / "type") << c.type << "\n";
    EXPECT_EQ(posix::ReasonText({posix::MissingDevice(sys.string(), c.name), "", "", ""}), c.reason)
        << c.name;
  }
  EXPECT_EQ(posix::MissingDevice(sys.string(), "ttyUSB9"), posix::Obstacle::NoDevice);
  fs::remove_all(sys);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A sysfs tree as the kernel shows a USB serial adapter (ttyUSB, on a port of
// an interface), a modem-class device (ttyACM, on the interface itself) and a
// built-in UART, in a folder of our own.
class FakeSysfs : public ::testing::Test {
 protected:
  FakeSysfs() : root(fs::temp_directory_path() / ("qv-sysfs-" + std::to_string(getpid()))) {
    const fs::path usb = root / "sys/devices/pci0000:00/usb1";
    Device(usb / "1-2", {{"idVendor", "0403"},
                         {"idProduct", "6001"},
                         {"serial", "A5XK3RJT"},
                         {"manufacturer", "FTDI"},
                         {"product", "FT232R USB UART"}});
    Terminal("ttyUSB0", usb / "1-2/1-2:1.0/ttyUSB0");
    // No serial; a maker's name with a control byte in it.
    Device(usb / "1-3", {{"idVendor", "2341"},
                         {"idProduct", "0043"},
                         {"manufacturer", "Ard\x1b[2Juino\n"},
                         {"product", "Uno"}});
    Terminal("ttyACM0", usb / "1-3/1-3:1.0");
    Terminal("ttyS0", root / "sys/devices/platform/serial8250");
    // Above the sysfs root nothing counts.
    std::ofstream(root / "idVendor") << "ffff\n";
    view.sys = (root / "sys").string();
  }
  ~FakeSysfs() override { fs::remove_all(root); }

  void Device(const fs::path& folder, const std::map<std::string, std::string>& files) {
    fs::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder / name) << text << "\n";
  }
  void Terminal(const std::string& name, const fs::path& device) {
    fs::create_directories(device);
    fs::create_directories(root / "sys/class/tty" / name);
    fs::create_directory_symlink(device, root / "sys/class/tty" / name / "device");
  }

  fs::path root;
  posix::SystemView view;
};

TEST_F(FakeSysfs, UsbFactsOfEachTerminal) {
  struct Case {
    const char* name;
    const char* vendor;
    const char* product;
    const char* serial;
    const char* description;
    const char* manufacturer;
  };
  const Case cases[] = {
      {"ttyUSB0", "0403", "6001", "A5XK3RJT", "FT232R USB UART", "FTDI"},
      {"ttyACM0", "2341", "0043", "", "Uno", "Ard [2Juino"},
      {"ttyS0", "", "", "", "", ""},
      {"ttyUSB9", "", "", "", "", ""},  // not in sysfs at all
  };
  for (const Case& c : cases) {
    const PortInfo port = posix::DescribePort(view, c.name);
    EXPECT_EQ(port.name, c.name);
    EXPECT_EQ(port.vendorId, c.vendor) << c.name;
    EXPECT_EQ(port.productId, c.product) << c.name;
    EXPECT_EQ(port.serial, c.serial) << c.name;
    EXPECT_EQ(port.description, c.description) << c.name;
    EXPECT_EQ(port.manufacturer, c.manufacturer) << c.name;
    EXPECT_FALSE(port.bluetooth) << c.name;
  }
}

}  // namespace
}  // namespace qv
