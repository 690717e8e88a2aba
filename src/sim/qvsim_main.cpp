// qvsim: the simulated qv device on a pseudo-terminal, for trying the program
// by hand. Prints the port path (one line on standard output) and serves until
// SIGINT or SIGTERM.
//
//   qvsim [--link PATH] [--osc-file N FILE]... [--line-time] [--quiet] | --help

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sim/pty_device.h"

namespace {

constexpr char kUsage[] =
    "usage: qvsim [--link PATH] [--osc-file N FILE]... [--line-time] [--quiet]\n"
    "  --link PATH        also make PATH a symbolic link to the port (removed on exit)\n"
    "  --osc-file N FILE  answer oscillogram N (1..6) with the bytes of FILE\n"
    "  --line-time        send at the pace of a 19200-baud line\n"
    "  --quiet            do not log the commands on standard error\n";

struct Arguments {
  std::string link;
  std::vector<std::pair<int, std::string>> oscFiles;
  bool lineTime = false;
  bool quiet = false;
};

bool Parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--link" && i + 1 < argc) {
      args.link = argv[++i];
    } else if (a == "--osc-file" && i + 2 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[i + 1], &end, 10);
      if (*end != '\0' || n < 1 || n > 6) return false;
      args.oscFiles.emplace_back(static_cast<int>(n), argv[i + 2]);
      i += 2;
    } else if (a == "--line-time") {
      args.lineTime = true;
    } else if (a == "--quiet") {
      args.quiet = true;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadFile(const std::string& path, qv::sim::Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void LogAnswer(const qv::sim::Answer& a) {
  char what[16];
  if (a.command == qv::sim::kReadCommand) {
    std::snprintf(what, sizeof what, "R");
  } else if (a.command == qv::sim::kWriteCommand) {
    std::snprintf(what, sizeof what, "T");
  } else {
    std::snprintf(what, sizeof what, "0x%02X", static_cast<unsigned>(a.command));
  }
  std::fprintf(stderr, "qvsim: %s -> %zu bytes\n", what, a.bytes->size());
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!Parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // Every thread inherits this mask, so the signals reach only sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  qv::sim::PtyOptions options;
  options.lineTime = args.lineTime;
  if (!args.quiet) options.onAnswer = LogAnswer;
  qv::sim::PtyDevice device(std::move(options));
  for (const auto& [n, file] : args.oscFiles) {
    qv::sim::Bytes bytes;
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "qvsim: cannot read %s\n", file.c_str());
      return 1;
    }
    device.engine().SetOscillogram(n, std::move(bytes));
  }
  if (!device.Start()) {
    std::fprintf(stderr, "qvsim: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }

  if (!args.link.empty()) {
    // Only a link of our own making is ever replaced, never a real file.
    struct stat st {};
    if (lstat(args.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(args.link.c_str());
    if (symlink(device.PortPath().c_str(), args.link.c_str()) != 0) {
      std::fprintf(stderr, "qvsim: cannot make the link %s: %s\n", args.link.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  std::printf("%s\n", device.PortPath().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  device.Stop();
  if (!args.link.empty()) unlink(args.link.c_str());
  return 0;
}
