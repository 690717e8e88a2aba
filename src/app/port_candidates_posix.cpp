// Port discovery on Linux. Opening a terminal raises its modem lines, and
// setting it up changes the line for whoever else uses it, so discovery opens
// nothing: it reads what the system shows about each node instead. A process
// of another user is invisible to a user who is not root; what cannot be seen
// is not guessed at.

#include "app/port_candidates_posix.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "link/serial_port.h"

namespace qv {

namespace posix {
namespace {

// Device numbers of the pseudo-terminal multiplexer and of the slaves.
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
constexpr unsigned kPtsFirstMajor = 136;
constexpr unsigned kPtsLastMajor = 143;

// One candidate's node, as stat shows it through any symbolic link.
struct Node {
  std::string name;  // as given
  std::string path;  // what would be opened
  std::string real;  // the node itself, links resolved
  struct stat info {};
};

std::string DevicePath(const std::string& name) {
  return PortNodePath(name);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPtySlave(const struct stat& info) {
  const unsigned major = ::major(info.st_rdev);
  return major >= kPtsFirstMajor && major <= kPtsLastMajor;
}

int PtyIndex(const struct stat& info) {
  return static_cast<int>((::major(info.st_rdev) - kPtsFirstMajor) * 256 + ::minor(info.st_rdev));
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<int> ParseNumber(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno != 0 || value < 0 || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> ParsePid(const std::string& text) {
  const std::optional<int> pid = ParseNumber(text);
  return pid && *pid > 0 ? pid : std::nullopt;
}

// "minicom (pid 1234)", or "pid 1234" when the process hides its name.
std::string DescribeProcess(const SystemView& view, int pid) {
  const std::string name = FirstLine(view.proc + "/" + std::to_string(pid) + "/comm");
  const std::string id = "pid " + std::to_string(pid);
  return name.empty() ? id : name + " (" + id + ")";
}

std::string DescribeProcesses(const SystemView& view, const std::set<int>& pids) {
  std::string text;
  for (int pid : pids) text += (text.empty() ? "" : ", ") + DescribeProcess(view, pid);
  return text;
}

bool ProcessAlive(int pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

// Who holds which terminal open, from one pass over every process's
// descriptors this user may read.
struct Holders {
  std::map<dev_t, std::set<int>> openers;  // terminal device -> processes
  std::map<int, std::set<int>> masters;    // pseudo-terminal index -> processes with its master
};

std::optional<int> MasterIndex(const std::string& fdinfoPath) {
  std::ifstream in(fdinfoPath);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("tty-index:", 0) == 0) return ParseNumber(line.substr(10));
  }
  return std::nullopt;
}

void ScanDescriptors(const SystemView& view, int pid, Holders& holders) {
  const std::string base = view.proc + "/" + std::to_string(pid);
  DIR* dir = opendir((base + "/fd").c_str());
  if (dir == nullptr) return;  // another user's process: not ours to see
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    // Only what lies in /dev is looked at closer: a stat of a file on a
    // network or user-space file system could hang.
    const std::string fd = base + "/fd/" + entry->d_name;
    char target[16] = {};
    if (readlink(fd.c_str(), target, sizeof target - 1) < 5 || std::string(target, 5) != "/dev/") {
      continue;
    }
    struct stat info {};
    if (stat(fd.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) continue;
    if (::major(info.st_rdev) == kPtmxMajor && ::minor(info.st_rdev) == kPtmxMinor) {
      if (auto index = MasterIndex(base + "/fdinfo/" + entry->d_name)) {
        holders.masters[*index].insert(pid);
      }
      continue;
    }
    holders.openers[info.st_rdev].insert(pid);
  }
  closedir(dir);
}

Holders ScanHolders(const SystemView& view) {
  Holders holders;
  DIR* dir = opendir(view.proc.c_str());
  if (dir == nullptr) return holders;
  while (const dirent* entry = readdir(dir)) {
    if (auto pid = ParsePid(entry->d_name); pid && std::to_string(*pid) == entry->d_name) {
      ScanDescriptors(view, *pid, holders);
    }
  }
  closedir(dir);
  return holders;
}

// Other processes that hold the terminal open, not counting the ones that
// hold its pseudo-terminal master: those are its device end.
PortObstacle OpenedBy(const SystemView& view, const Node& node, const Holders& holders) {
  const auto found = holders.openers.find(node.info.st_rdev);
  if (found == holders.openers.end()) return {};
  std::set<int> others = found->second;
  others.erase(getpid());  // the port this program has open is the chosen one
  if (IsPtySlave(node.info)) {
    const auto masters = holders.masters.find(PtyIndex(node.info));
    if (masters != holders.masters.end()) {
      for (int pid : masters->second) others.erase(pid);
    }
  }
  if (others.empty()) return {};
  return {Obstacle::InUse, DescribeProcesses(view, others), "", ""};
}

// An flock on the node (any name that leads to it), from the kernel's lock
// table: "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF", where 00:05:87 is
// the file system's device (hex) and the inode.
PortObstacle LockedBy(const SystemView& view, const Node& node) {
  std::ifstream in(view.proc + "/locks");
  std::string line;
  std::set<int> pids;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, type, mode, access, pid, where;
    fields >> id >> type;
    if (type == "->") continue;  // a waiter, not a holder
    fields >> mode >> access >> pid >> where;
    unsigned fsMajor = 0, fsMinor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &fsMajor, &fsMinor, &inode) != 3) continue;
    if (makedev(fsMajor, fsMinor) != node.info.st_dev || inode != node.info.st_ino) continue;
    const std::optional<int> holder = ParsePid(pid);
    if (!holder) return {Obstacle::Locked, "", "", ""};  // an open file description lock
    if (*holder != getpid()) pids.insert(*holder);
  }
  if (pids.empty()) return {};
  return {Obstacle::Locked, DescribeProcesses(view, pids), "", ""};
}

// The process a UUCP lock file names: ten ASCII digits, or (older tools) a
// binary int.
std::optional<int> LockFilePid(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.size() == sizeof(int)) {
    int pid = 0;
    content.copy(reinterpret_cast<char*>(&pid), sizeof pid);
    if (pid > 0) return pid;
  }
  return ParsePid(content);
}

// A UUCP lock file LCK..NAME naming a live process other than this one.
PortObstacle UucpLockedBy(const SystemView& view, const Node& node) {
  std::set<std::string> names{BaseName(node.path), BaseName(node.real)};
  for (const std::string& dir : view.lockDirs) {
    for (const std::string& name : names) {
      const std::string path = dir + "/LCK.." + name;
      const std::optional<int> pid = LockFilePid(path);
      if (!pid || *pid == getpid() || !ProcessAlive(*pid)) continue;  // none, ours or stale
      return {Obstacle::Locked, DescribeProcess(view, *pid), "", path};
    }
  }
  return {};
}

std::string GroupName(gid_t gid) {
  const group* g = getgrgid(gid);
  return g != nullptr ? g->gr_name : std::to_string(gid);
}

bool InGroup(gid_t gid) {
  if (getegid() == gid) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<size_t>(i)] == gid) return true;
  }
  return false;
}

PortObstacle Permission(const Node& node) {
  if (access(node.path.c_str(), R_OK | W_OK) == 0) return {};
  const gid_t gid = node.info.st_gid;
  const bool groupMayUse = (node.info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (groupMayUse && !InGroup(gid)) return {Obstacle::NotInGroup, "", GroupName(gid), ""};
  const passwd* owner = getpwuid(node.info.st_uid);
  return {Obstacle::NotPermitted,
          owner != nullptr ? std::string(owner->pw_name) : std::to_string(node.info.st_uid),
          groupMayUse ? GroupName(gid) : std::string(), ""};
}

// What stands between the name and an open: None when the node is a
// terminal this user may use; `node` is filled in where it exists.
PortObstacle NodeObstacle(const std::string& name, Node& node) {
  node.name = name;
  node.path = DevicePath(name);
  if (stat(node.path.c_str(), &node.info) != 0) {
    if (errno == EACCES) return {Obstacle::Unreachable, "", "", node.path};
    return {Obstacle::NoNode, "", "", ""};
  }
  if (!S_ISCHR(node.info.st_mode)) return {Obstacle::NotTerminal, "", "", ""};
  char real[PATH_MAX];
  node.real = realpath(node.path.c_str(), real) != nullptr ? real : node.path;
  return Permission(node);
}

// The whole verdict on one candidate; `holders` is the shared scan.
PortObstacle Verdict(const SystemView& view, const std::string& name, const Holders& holders) {
  Node node;
  if (PortObstacle found = NodeObstacle(name, node); found.what != Obstacle::None) return found;
  // A pseudo-terminal's device is whatever holds its master (the simulated
  // device, an emulator); the node only exists while that is open.
  if (!IsPtySlave(node.info)) {
    if (Obstacle missing = MissingDevice(view.sys, BaseName(node.real)); missing != Obstacle::None)
      return {missing, "", "", ""};
  }
  for (auto check : {LockedBy, UucpLockedBy}) {
    if (PortObstacle found = check(view, node); found.what != Obstacle::None) return found;
  }
  return OpenedBy(view, node, holders);
}

// Whether this program holds the port at `path` open.
bool OpenHere(const std::string& path, const Holders& holders) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  const auto found = holders.openers.find(info.st_rdev);
  return found != holders.openers.end() && found->second.count(getpid()) != 0;
}

// A text the device reports about itself, as one line of printable text: it
// is shown in the port list and on terminals.
std::string DeviceText(const std::string& path) {
  std::string text = FirstLine(path);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The USB device a terminal belongs to: the nearest folder above its sysfs
// device that has a vendor id (a ttyUSB sits on a port of an interface, a
// ttyACM on the interface itself); "" for a terminal on no USB device.
std::string UsbDeviceFolder(const std::string& sysRoot, const std::string& kernelName) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(sysRoot, error);
  if (error) return {};
  std::filesystem::path at =
      std::filesystem::canonical(sysRoot + "/class/tty/" + kernelName + "/device", error);
  if (error) return {};
  for (; at.has_relative_path() && at != root; at = at.parent_path()) {
    if (std::filesystem::exists(at / "idVendor", error)) return at.string();
  }
  return {};
}

}  // namespace

Obstacle MissingDevice(const std::string& sysRoot, const std::string& kernelName) {
  const std::string base = sysRoot + "/class/tty/" + kernelName;
  struct stat info {};
  if (stat((base + "/device").c_str(), &info) != 0) return Obstacle::NoDevice;
  // Every ttyS node has a device; an unused one has a UART of unknown type.
  if (kernelName.rfind("ttyS", 0) == 0) {
    const std::string type = FirstLine(base + "/type");
    if (type.empty() || type == "0") return Obstacle::UnknownUart;
  }
  return Obstacle::None;
}

std::string ReasonText(const PortObstacle& o) {
  switch (o.what) {
    case Obstacle::None:
      return "";
    case Obstacle::Unreachable:
      return "permission denied: cannot reach " + o.place;
    case Obstacle::NoNode:
      return "no such node";
    case Obstacle::NotTerminal:
      return "not a terminal device";
    case Obstacle::NotInGroup:
      return "permission denied: group " + o.group + ", and you are not in it";
    case Obstacle::NotPermitted:
      return "permission denied: only " + o.who +
             (o.group.empty() ? std::string() : " and group " + o.group) + " may use it";
    case Obstacle::NoDevice:
      return "no device behind it";
    case Obstacle::UnknownUart:
      return "no device behind it (UART type unknown)";
    case Obstacle::Locked:
      return "locked by " + (o.who.empty() ? "another program" : o.who) +
             (o.place.empty() ? std::string() : ": " + o.place);
    case Obstacle::InUse:
      return "in use by " + o.who;
    case Obstacle::SystemConsole:
      return "a system console";
    case Obstacle::OpenHere:
      return "already open in this program";
    case Obstacle::Unexplained:
      return "not opened";
  }
  return "";
}

std::string ExplanationText(const std::string& path, const PortObstacle& o) {
  const std::string reason = ReasonText(o);
  switch (o.what) {
    case Obstacle::SystemConsole:
      return path +
             " is a system console, not a serial port: it is never opened (give the device's "
             "port, e.g. ttyUSB0)";
    case Obstacle::NoNode:
      return path + " does not exist: check that the device is plugged in and its name is right";
    case Obstacle::NotTerminal:
      return path + " is not a serial port";
    case Obstacle::NotInGroup:
      return path + ": " + reason + "; add yourself (sudo adduser $USER " + o.group +
             ") and log in again";
    case Obstacle::Unreachable:
    case Obstacle::NotPermitted:
      return path + ": " + reason;
    case Obstacle::NoDevice:
    case Obstacle::UnknownUart:
      return path + ": " + reason + "; check that the device is plugged in";
    case Obstacle::Locked:
    case Obstacle::InUse:
      return path + " is " + reason + "; close that program first";
    case Obstacle::OpenHere:
      return path + " is " + reason;
    case Obstacle::None:
    case Obstacle::Unexplained:
      break;
  }
  return path +
         " could not be opened: another program may hold it where this user cannot see, "
         "or it refused the device's line settings (19200 8N1)";
}

std::vector<std::string> CheckPorts(const SystemView& view, const std::vector<std::string>& names) {
  const Holders holders = ScanHolders(view);
  std::vector<std::string> reasons;
  for (const std::string& name : names) reasons.push_back(ReasonText(Verdict(view, name, holders)));
  return reasons;
}

PortInfo DescribePort(const SystemView& view, const std::string& name) {
  PortInfo port;
  port.name = name;
  const std::string usb = UsbDeviceFolder(view.sys, BaseName(name));
  if (!usb.empty()) {
    port.description = DeviceText(usb + "/product");
    port.manufacturer = DeviceText(usb + "/manufacturer");
    port.vendorId = DeviceText(usb + "/idVendor");
    port.productId = DeviceText(usb + "/idProduct");
    port.serial = DeviceText(usb + "/serial");
  }
  port.stableId = StableIdentity(name, view.byId);
  return port;
}

std::string ExplainPortOpenFailure(const SystemView& view, const std::string& name) {
  const std::string path = DevicePath(name);
  if (RefusalOf(name) == PortRefusal::SystemConsole) {
    return ExplanationText(path, {Obstacle::SystemConsole, "", "", ""});
  }
  const Holders holders = ScanHolders(view);
  PortObstacle found = Verdict(view, name, holders);
  if (found.what == Obstacle::None) {
    found.what = OpenHere(path, holders) ? Obstacle::OpenHere : Obstacle::Unexplained;
  }
  return ExplanationText(path, found);
}

}  // namespace posix

std::vector<PortInfo> SystemPorts() {
  const posix::SystemView view;
  std::vector<PortInfo> ports;
  for (const char* family : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (int n = 0; n < 55; ++n) {
      std::string name = family + std::to_string(n);
      struct stat info;
      // stat follows a symbolic link: a link with such a name counts.
      if (stat(PortNodePath(name).c_str(), &info) == 0)
        ports.push_back(posix::DescribePort(view, name));
    }
  }
  return ports;
}

std::vector<PortInfo> DiscoverablePorts() {
  return SystemPorts();
}

std::vector<std::string> CheckPorts(const std::vector<std::string>& names) {
  return posix::CheckPorts(posix::SystemView{}, names);
}

IdentityLookup SystemIdentities(const SystemPortLister& /*ports*/) {
  return ByIdLinks();  // udev's links follow the device; the list is not needed
}

std::string ExplainPortOpenFailure(const std::string& name) {
  return posix::ExplainPortOpenFailure(posix::SystemView{}, name);
}

}  // namespace qv
