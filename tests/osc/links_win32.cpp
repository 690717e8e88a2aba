/*
 * On Windows only the second-name helper can succeed, through a hard link; the other two always
 * return false.
 */
#include <filesystem>
#include <system_error>

#include "osc/links.h"

namespace qv::test {

bool MakeLinkTo(const std::string& target, const std::string& name) {
  std::error_code error;
  // The error_code overload reports failure through the code instead of throwing.
  std::filesystem::create_hard_link(target, name, error);
  return !error;
}

bool MakeDanglingLink(const std::string&, const std::string&) {
  return false;
}

bool MakeSpecialFile(const std::string&) {
  return false;
}

}  // namespace qv::test
