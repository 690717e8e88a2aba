/*
 * Runs qvctl. RunQvctl parses the options, answers --version, --help and "help", and hands every
 * other command name to its function through a table. RunOnPorts opens one Session per port, each
 * on its own thread. After all threads are joined, it prints each session's buffered output in
 * port order and returns the highest status. OutputFilesFor gives each port its own output file
 * name, tagged with trailing parts of the port's path that are lengthened until no two tags match.
 */
#include "app/cli/qvctl.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <thread>

#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/help.h"
#include "app/cli/json.h"
#include "files/param_file.h"
#include "qv_version.h"

namespace qv::cli {

namespace {

using Command = int (*)(const Run&);

struct Entry {
  const char* name;
  Command command;
};

// "help" is absent here because RunQvctl handles it before searching this table.
constexpr Entry kCommands[] = {
    {"ports", Ports},         {"read", Read},       {"verify", Verify}, {"write", Write},
    {"step", Step},           {"flash", Flash},     {"osc", Osc},       {"watch", Watch},
    {"journal", ShowJournal}, {"restore", Restore},   {"plot", Plot},
};

// `qvctl help [COMMAND]`.
int Help(const Run& run) {
  const std::vector<std::string>& operands = run.options.operands;
  if (operands.empty()) {
    run.out << Usage();
    return kDone;
  }
  if (operands.size() > 1) return WrongUse(run, "help takes one COMMAND");
  const std::string help = CommandHelp(operands[0]);
  if (help.empty()) return WrongUse(run, "unknown command \"" + operands[0] + "\"");
  run.out << help;
  return kDone;
}

}  // namespace

int WrongUse(const Run& run, const std::string& what) {
  // The pointer line depends on the command parsed so far. The function always returns status 2,
  // so callers can return its result directly.
  run.err << "qvctl: " << what << "\n" << HelpPointer(run.options.command);
  return kWrongUse;
}

bool RepeatedPort(const Run& run, const std::vector<std::string>& ports) {
  // Compares each port with the ones before it, by exact text. ["A","B","A"] is refused at the
  // third port.
  for (std::size_t k = 0; k < ports.size(); ++k) {
    // Two threads on one port would interleave their commands on the line.
    if (std::find(ports.begin(), ports.begin() + static_cast<long>(k), ports[k]) !=
        ports.begin() + static_cast<long>(k)) {
      WrongUse(run, ports[k] + " is given twice");
      return true;
    }
  }
  return false;
}

int RunOnPorts(const Run& run, const std::vector<std::string>& ports, const PortWork& work) {
  if (RepeatedPort(run, ports)) return kWrongUse;
  std::vector<std::unique_ptr<Session>> sessions;
  for (const std::string& port : ports)
    sessions.push_back(std::make_unique<Session>(port, &run.journal, run.sleeper));
  std::vector<std::thread> threads;
  for (auto& session : sessions) {
    threads.emplace_back([&run, &work, s = session.get()] {
      // The work runs only when the port opened. Reporting failures and closing the port happen
      // either way.
      if (OpenSessionPort(*s, run.options.waitSeconds)) work(*s);
      s->ReportFailures();
      ClosePort(s->link.DevicePort);  // released before anything is printed
      // Checked after the port is closed, so the message can truthfully say it was released.
      if (InterruptRequested()) {
        s->Fail(kInterrupted, "interrupted; the port was released");
      }
      // A script reading --json gets one line for every port, also a failed one.
      if (run.options.json && s->out.str().empty() && s->status != kDone) {
        s->out << JsonObject().Text("port", s->port).Text("error", s->firstFailure).Str() << "\n";
      }
    });
  }
  // Every thread is joined before anything is printed, so the output of different ports never
  // interleaves.
  for (std::thread& thread : threads) thread.join();
  int status = kDone;
  for (auto& session : sessions) {
    run.out << session->out.str();
    run.err << session->err.str();
    // The highest status wins. One port at 1 and another at 3 make the command end with 3, and 130
    // outranks all.
    status = session->status > status ? session->status : status;
  }
  run.out.flush();
  return status;
}

namespace {

std::vector<std::string> NameComponents(const std::string& port) {
  // Splits on '/' and '\\' and drops empty parts. The appended "/" flushes the last part.
  // "/dev/ttyUSB0" gives {"dev","ttyUSB0"}, and "COM3" gives {"COM3"}.
  std::vector<std::string> parts;
  std::string part;
  for (char c : port + "/") {
    if (c != '/' && c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// The last `depth` components, each kept to letters, digits and "_".
std::string PortTag(const std::vector<std::string>& parts, std::size_t depth) {
  std::string tag;
  // The depth is capped at the number of parts. With depth 1, "usb-A" becomes "usb_A".
  for (std::size_t k = parts.size() - std::min(depth, parts.size()); k < parts.size(); ++k) {
    if (!tag.empty()) tag += '_';
    for (char c : parts[k]) {
      const bool keep =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      tag += keep ? c : '_';
    }
  }
  return tag;
}

// Tags compared as a file system that ignores case would compare them.
bool SameTag(std::string a, std::string b) {
  for (std::string* t : {&a, &b}) {
    // Lowercases ASCII letters only, so "COM3" and "com3" clash.
    for (char& c : *t) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return a == b;
}

std::string WithTag(const std::string& name, const std::string& tag) {
  const std::size_t separator = name.find_last_of("\\/");
  std::size_t dot = name.find_last_of('.');
  // A dot counts only after the last separator. With tag "COM3", "out.ini" becomes "out-COM3.ini"
  // and "dir.v2/out" becomes "dir.v2/out-COM3".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    dot = name.size();
  return name.substr(0, dot) + "-" + tag + name.substr(dot);
}

// Lengthens the tags of ports that share one; false when none could grow.
bool LengthenSharedTags(const std::vector<std::vector<std::string>>& parts,
                        std::vector<std::size_t>& depth, OutputFiles& result) {
  std::vector<bool> grow(parts.size(), false);
  // The clash flag is reset on each pass. It is true at the end only if a clash remained on the
  // pass where nothing could grow.
  result.clash = false;
  for (std::size_t a = 0; a < parts.size(); ++a) {
    for (std::size_t b = a + 1; b < parts.size(); ++b) {
      if (!SameTag(PortTag(parts[a], depth[a]), PortTag(parts[b], depth[b]))) continue;
      if (!result.clash) result = {{}, true, a, b};
      // Both ports of every clashing pair grow. Only the first pair found is kept in `result` for
      // the report.
      grow[a] = grow[b] = true;
    }
  }
  bool grew = false;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A tag can grow only while it uses fewer parts than the port has. "/dev/a/ttyS0" and
    // "/dev/b/ttyS0" clash as "ttyS0", then part as "a_ttyS0" and "b_ttyS0".
    if (grow[k] && depth[k] < parts[k].size()) {
      ++depth[k];
      grew = true;
    }
  }
  return grew;
}

}  // namespace

OutputFiles OutputFilesFor(const std::string& file, const std::vector<std::string>& ports) {
  const std::string name = WithIniExtension(file);
  OutputFiles result;
  // A single port keeps the name untagged.
  if (ports.size() == 1) {
    result.files = {name};
    return result;
  }
  std::vector<std::vector<std::string>> parts;
  for (const std::string& port : ports) parts.push_back(NameComponents(port));
  std::vector<std::size_t> depth(ports.size(), 1);
  // Repeats until no clashing tag can grow. Each pass adds a part to some tag, so the loop ends.
  while (LengthenSharedTags(parts, depth, result)) {
  }
  // On a clash no file names are returned; the clashing pair is recorded for the caller.
  if (result.clash) return result;
  for (std::size_t k = 0; k < ports.size(); ++k)
    result.files.push_back(WithTag(name, PortTag(parts[k], depth[k])));
  return result;
}

int RunQvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RealSleeper sleeper;
  // Uses the real sleeper. The overload below lets a caller supply another one.
  return RunQvctl(args, out, err, sleeper);
}

int RunQvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             Sleeper& sleeper) {
  Options options;
  std::string error;
  FileJournal journal(DefaultJournalPath());
  // `run` refers to `options`, so the fields parsing fills in are what WrongUse sees.
  const Run run{options, journal, out, err, sleeper};
  if (!ParseOptions(args, options, error)) return WrongUse(run, error);
  // --version is answered before --help. --help with no command or an unknown one prints the whole
  // usage.
  if (options.version) {
    out << "qvctl " << QV_VERSION << "\n";
    return kDone;
  }
  if (options.help) {
    const std::string help = CommandHelp(options.command);
    out << (help.empty() ? Usage() : help);
    return kDone;
  }
  if (options.command.empty()) return WrongUse(run, "no command given");
  if (options.command == "help") return Help(run);
  for (const Entry& entry : kCommands) {
    if (options.command == entry.name) return entry.command(run);
  }
  return WrongUse(run, "unknown command \"" + options.command + "\"");
}

}  // namespace qv::cli
