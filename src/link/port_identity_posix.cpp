// Stable identities of serial devices on Linux: the /dev/serial/by-id links
// that udev makes for each USB serial device.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "link/port_identity.h"
#include "link/serial_port.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The node a path finally leads to; "" when it leads nowhere.
std::string RealNode(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? std::string() : real.string();
}

}  // namespace

std::string StableIdentity(const std::string& name, const std::string& byIdFolder) {
  const std::string node = RealNode(PortNodePath(name));
  if (node.empty()) return {};
  std::error_code error;
  std::vector<std::string> links;
  for (fs::directory_iterator it(byIdFolder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    if (it->is_symlink(typeError) && RealNode(it->path().string()) == node)
      links.push_back(it->path().string());
  }
  // One device may have several links (one per interface); take the same one
  // every time.
  if (links.empty()) return {};
  return *std::min_element(links.begin(), links.end());
}

std::string ResolveIdentity(const std::string& identity) {
  if (identity.empty()) return {};
  return RealNode(identity);
}

bool PortNameExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && stat(PortNodePath(name).c_str(), &info) == 0;
}

}  // namespace qv
