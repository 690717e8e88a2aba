#pragma once

// POSIX only: whether a port's node is one of the system's own terminals,
// split in the look at the node and a pure decision, so that the decision can
// be checked without any console being opened.

#include <sys/stat.h>

#include <string>

namespace qv::posix {

// What decides: where a name leads, and what the node there is.
struct NodeFacts {
  std::string path;  // symbolic links, "." and ".." resolved (only the dots when it does not exist)
  bool characterDevice = false;
  unsigned major = 0;  // device numbers, meaningful for a character device on Linux
  unsigned minor = 0;
};

// The system console (/dev/console), the controlling terminal (/dev/tty) and
// the virtual consoles (/dev/tty0 ... /dev/tty63), by path or, on Linux, by
// device number (5:1, 5:0, 4:0 ... 4:63) whatever the node is called.
// Pseudo-terminals (/dev/pts/N) and serial ports (/dev/ttyS0 is 4:64) are not.
bool IsSystemConsole(const NodeFacts& node);

// Fills in the device numbers from `info` where it is a character device.
void AddDeviceNumbers(const struct stat& info, NodeFacts& facts);

// Looks at the node `path` leads to without opening it.
NodeFacts NodeFactsOf(const std::string& path);

}  // namespace qv::posix
