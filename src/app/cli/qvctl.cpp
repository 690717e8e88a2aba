#include "app/cli/qvctl.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <thread>

#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/json.h"
#include "files/param_file.h"

namespace qv::cli {

namespace {

constexpr char kUsage[] =
    "usage: qvctl COMMAND ...\n"
    "  qvctl ports [--json]\n"
    "  qvctl read PORT... [-o FILE] [--json]\n"
    "  qvctl verify PORT... FILE [--json]\n"
    "  qvctl write PORT... FILE\n"
    "  qvctl step PORT ROW FIELD +N|-N\n"
    "  qvctl flash PORT...\n"
    "  qvctl osc PORT N [--dir DIR]\n"
    "  qvctl watch PORT [--every S] [--count K] [--json]\n"
    "  qvctl journal [PORT] [--json]\n"
    "  qvctl restore PORT ENTRY\n"
    "every command that opens a port takes --wait S (try to open it for up to S seconds)\n"
    "exit status: 0 done, 1 differences, 2 wrong use or a file problem, 3 port or device problem,\n"
    "130 interrupted; see `man qvctl`\n";

using Command = int (*)(const Run&);

struct Entry {
  const char* name;
  Command command;
};

constexpr Entry kCommands[] = {
    {"ports", Ports},         {"read", Read},       {"verify", Verify}, {"write", Write},
    {"step", Step},           {"flash", Flash},     {"osc", Osc},       {"watch", Watch},
    {"journal", ShowJournal}, {"restore", Restore},
};

}  // namespace

int WrongUse(const Run& run, const std::string& what) {
  run.err << "qvctl: " << what << "\n" << kUsage;
  return kWrongUse;
}

int RunOnPorts(const Run& run, const std::vector<std::string>& ports, const PortWork& work) {
  for (std::size_t k = 0; k < ports.size(); ++k) {
    // Two threads on one port would interleave their commands on the line.
    if (std::find(ports.begin(), ports.begin() + static_cast<long>(k), ports[k]) !=
        ports.begin() + static_cast<long>(k)) {
      return WrongUse(run, ports[k] + " is given twice");
    }
  }
  std::vector<std::unique_ptr<Session>> sessions;
  for (const std::string& port : ports)
    sessions.push_back(std::make_unique<Session>(port, &run.journal));
  std::vector<std::thread> threads;
  for (auto& session : sessions) {
    threads.emplace_back([&run, &work, s = session.get()] {
      if (OpenSessionPort(*s, run.options.waitSeconds)) work(*s);
      s->ReportMessages();
      ClosePort(s->link.DevicePort);  // released before anything is printed
      if (InterruptRequested()) {
        s->Fail(kInterrupted, "interrupted; the port was released");
      }
      // A script reading --json gets one line for every port, also a failed one.
      if (run.options.json && s->out.str().empty() && s->status != kDone) {
        s->out << JsonObject().Text("port", s->port).Text("error", s->firstFailure).Str() << "\n";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  int status = kDone;
  for (auto& session : sessions) {
    run.out << session->out.str();
    run.err << session->err.str();
    status = session->status > status ? session->status : status;
  }
  run.out.flush();
  return status;
}

std::string OutputFileFor(const std::string& file, const std::string& port, bool severalPorts) {
  std::string name = WithIniExtension(file);
  if (!severalPorts) return name;
  std::string tag;
  for (char c : PortShortName(port)) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    tag += keep ? c : '_';
  }
  const std::size_t separator = name.find_last_of("\\/");
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    dot = name.size();
  return name.substr(0, dot) + "-" + tag + name.substr(dot);
}

int RunQvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  FileJournal journal(DefaultJournalPath());
  const Run run{options, journal, out, err};
  if (!ParseOptions(args, options, error)) return WrongUse(run, error);
  if (options.version) {
    out << "qvctl " << QV_VERSION << "\n";
    return kDone;
  }
  if (options.help) {
    out << kUsage;
    return kDone;
  }
  if (options.command.empty()) return WrongUse(run, "no command given");
  for (const Entry& entry : kCommands) {
    if (options.command == entry.name) return entry.command(run);
  }
  return WrongUse(run, "unknown command \"" + options.command + "\"");
}

}  // namespace qv::cli
