// The system's own terminals are refused as ports before anything opens
// them. Nothing here opens a console: the decision is checked on facts, and
// the look at real nodes only resolves names and reads their device numbers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "link/serial_port.h"
#include "link/system_console_posix.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(SystemConsole, DecidedByPathOrDeviceNumber) {
  struct Case {
    posix::NodeFacts node;
    bool console;
  } cases[] = {
      {{"/dev/console", true, 5, 1}, true},
      {{"/dev/tty", true, 5, 0}, true},
      {{"/dev/tty0", true, 4, 0}, true},
      {{"/dev/tty63", true, 4, 63}, true},
      // A container's /dev/console may be a pseudo-terminal bound there.
      {{"/dev/console", true, 136, 0}, true},
      // Another name for a virtual console's node.
      {{"/home/u/ttyQV", true, 4, 7}, true},
      {{"/dev/ttyS0", true, 4, 64}, false},
      {{"/dev/tty64", true, 4, 64}, false},
      {{"/dev/ttyUSB0", true, 188, 0}, false},
      {{"/dev/pts/3", true, 136, 3}, false},
      {{"/dev/ptmx", true, 5, 2}, false},
      {{"/dev/ttyUSB9", false, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::IsSystemConsole(c.node), c.console)
        << c.node.path << " " << c.node.major << ":" << c.node.minor;
  }
}

TEST(SystemConsole, NamesAreResolvedBeforeTheyAreJudged) {
  const fs::path folder = fs::temp_directory_path() / ("console-test-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::create_symlink("/dev/tty", folder / "ttyUSB7");
  fs::create_symlink("/dev/./console", folder / "serial0");
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string pty = ptsname(master);

  for (const std::string& name :
       {std::string("/dev/console"), std::string("/dev/./console"), std::string("/dev/../dev/tty"),
        std::string("tty1"), (folder / "ttyUSB7").string(), (folder / "serial0").string()}) {
    EXPECT_EQ(RefusalOf(name), PortRefusal::SystemConsole) << name;
  }
  EXPECT_EQ(RefusalOf(pty), PortRefusal::None) << pty;
  EXPECT_EQ(RefusalOf("ttyS0"), PortRefusal::None);
  EXPECT_NE(OpenPort(pty, kDeviceQueueSize, kDeviceQueueSize), nullptr);  // still a port
  close(master);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qv
