/*
 * Builds each test name with one POSIX call and reports success only when that call returns zero.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "osc/links.h"

namespace qv::test {

bool MakeLinkTo(const std::string& target, const std::string& name) {
  return ::symlink(target.c_str(), name.c_str()) == 0;
}

bool MakeDanglingLink(const std::string& target, const std::string& name) {
  return ::symlink(target.c_str(), name.c_str()) == 0;
}

// The FIFO gets read and write permission for its owner only.
bool MakeSpecialFile(const std::string& name) {
  return ::mkfifo(name.c_str(), 0600) == 0;
}

}  // namespace qv::test
