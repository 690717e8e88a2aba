// qvsim: the simulated qv device on a pseudo-terminal, for trying the program
// by hand. Prints the port path (one line on standard output, and one more
// each time the device comes back) and serves until SIGINT or SIGTERM.
// SIGUSR1 unplugs the device: the line hangs up, and with --come-back it
// returns on a new pseudo-terminal, the --link following it.
//
//   qvsim [--link PATH] [--osc-file N FILE]... [--osc-rows N R]... [--line-time] [--usb-adapter]
//         [--hang-up-after K] [--come-back MS] [--quiet] | --help | --version

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qv_version.h"
#include "sim/pty_device.h"

namespace {

constexpr char kUsage[] =
    "usage: qvsim [--link PATH] [--osc-file N FILE]... [--osc-rows N R]... [--line-time]\n"
    "             [--usb-adapter] [--hang-up-after K] [--come-back MS] [--quiet]\n"
    "  --link PATH        also make PATH a symbolic link to the port (removed on exit)\n"
    "  --osc-file N FILE  answer oscillogram N (1..6) with the bytes of FILE\n"
    "  --osc-rows N R     answer oscillogram N with a first section of R rows (up to\n"
    "                     10000000) holding one single-sample spike of Ud\n"
    "  --line-time        send at the pace of a 19200-baud line\n"
    "  --usb-adapter      deliver as a USB-serial adapter does: in chunks every\n"
    "                     16 ms, each 1-2 ms late\n"
    "  --hang-up-after K  hang up the line after every K answers\n"
    "  --come-back MS     after a hang-up (also SIGUSR1), come back on a new port\n"
    "                     after MS milliseconds; the link is gone meanwhile\n"
    "  --quiet            do not log the commands on standard error\n"
    "  -h, --help         print this and exit\n"
    "  --version          print the version and exit\n";

// About 160 MB of text: far beyond any real capture.
constexpr int kMostOscRows = 10000000;

struct Arguments {
  std::string link;
  std::vector<std::pair<int, std::string>> oscFiles;
  std::vector<std::pair<int, int>> oscRows;
  bool lineTime = false;
  bool usbAdapter = false;
  bool quiet = false;
  int hangUpAfter = 0;
  int comeBackMs = -1;
};

// A whole decimal number from `low` up; false for anything else.
bool ParseCount(const char* text, long low, int& out) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < low || n > 100000000) return false;
  out = static_cast<int>(n);
  return true;
}

bool Parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--link" && i + 1 < argc) {
      args.link = argv[++i];
    } else if (a == "--osc-file" && i + 2 < argc) {
      int n = 0;
      if (!ParseCount(argv[i + 1], 1, n) || n > qv::kOscillograms) return false;
      args.oscFiles.emplace_back(n, argv[i + 2]);
      i += 2;
    } else if (a == "--osc-rows" && i + 2 < argc) {
      int n = 0;
      int rows = 0;
      if (!ParseCount(argv[i + 1], 1, n) || n > qv::kOscillograms) return false;
      if (!ParseCount(argv[i + 2], 1, rows) || rows > kMostOscRows) return false;
      args.oscRows.emplace_back(n, rows);
      i += 2;
    } else if (a == "--hang-up-after" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 1, args.hangUpAfter)) return false;
    } else if (a == "--come-back" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 0, args.comeBackMs)) return false;
    } else if (a == "--line-time") {
      args.lineTime = true;
    } else if (a == "--usb-adapter") {
      args.usbAdapter = true;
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
  if (a.command == qv::kReadCommand) {
    std::snprintf(what, sizeof what, "R");
  } else if (a.command == qv::kWriteCommand) {
    std::snprintf(what, sizeof what, "T");
  } else {
    std::snprintf(what, sizeof what, "0x%02X", static_cast<unsigned>(a.command));
  }
  std::fprintf(stderr, "qvsim: %s -> %zu bytes\n", what, a.bytes->size());
}

// Answers --help and --version; nothing when the command line asks for neither.
std::optional<int> AnswerInfoRequest(int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  const std::string a = argv[1];
  if (a == "--help" || a == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (a == "--version") {
    std::puts("qvsim " QV_VERSION);
    return 0;
  }
  return std::nullopt;
}

// Blocks the signals that stop or unplug the device; every thread started
// afterwards inherits the mask, so they reach only the sigwait of the main
// thread.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

qv::sim::PtyOptions DeviceOptions(const Arguments& args) {
  qv::sim::PtyOptions options;
  options.lineTime = args.lineTime;
  options.usbAdapter = args.usbAdapter;
  options.link = args.link;
  options.hangUpAfterAnswers = args.hangUpAfter;
  options.comeBackAfterMs = args.comeBackMs;
  if (!args.quiet) options.onAnswer = LogAnswer;
  options.onComeBack = [](const std::string& path) {
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
  };
  return options;
}

// The --osc-file answers into the device; false (said on stderr) when a file
// cannot be read.
bool LoadOscillograms(const Arguments& args, qv::sim::PtyDevice& device) {
  for (const auto& [n, file] : args.oscFiles) {
    qv::sim::Bytes bytes;
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "qvsim: cannot read %s\n", file.c_str());
      return false;
    }
    device.engine().SetOscillogram(n, std::move(bytes));
  }
  for (const auto& [n, rows] : args.oscRows)
    device.engine().SetOscillogram(n, qv::sim::LongOscillogram(n, static_cast<std::size_t>(rows)));
  return true;
}

// Serves until SIGINT or SIGTERM; each SIGUSR1 unplugs the device.
void ServeUntilStopped(qv::sim::PtyDevice& device, const sigset_t& signals, bool quiet) {
  int signal = 0;
  while (sigwait(&signals, &signal) == 0 && signal == SIGUSR1) {
    if (!quiet) std::fputs("qvsim: hang-up\n", stderr);
    device.HangUp();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = AnswerInfoRequest(argc, argv)) return *status;
  Arguments args;
  if (!Parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const sigset_t stopSignals = BlockStopSignals();
  qv::sim::PtyDevice device(DeviceOptions(args));
  if (!LoadOscillograms(args, device)) return 1;
  if (!device.Start()) {
    std::fprintf(stderr, "qvsim: %s\n", device.Failure().c_str());
    return 1;
  }
  std::printf("%s\n", device.PortPath().c_str());
  std::fflush(stdout);
  ServeUntilStopped(device, stopSignals, args.quiet);
  device.Stop();  // removes the link
  return 0;
}
