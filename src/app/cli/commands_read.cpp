// The commands that only read: ports, read, verify, watch, journal.
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/qvctl.h"
#include "app/cli/report.h"
#include "app/port_candidates.h"
#include "files/file_io.h"
#include "files/param_file.h"

namespace qv::cli {

namespace {

// Reads FILE's blocks as "Open" reads them; explains a refusal (status 2).
bool LoadFile(const Run& run, const std::string& file, BlockTexts& blocks) {
  const ParamFileRead read = ReadParameterFile(file);
  if (read.failure) {
    const FailureLine line = ExplainFailure(*read.failure);
    // The English line comes first, then the window's text in quotes; the caller returns kWrongUse
    // whatever the line's own status is.
    run.err << "qvctl: " << line.english << "\n  (the window says: \"" << line.window << "\")\n";
    return false;
  }
  // Copied only on success, so the caller's blocks are untouched after a refusal.
  blocks = read.blocks;
  return true;
}

// Sleeps `seconds` in short slices, so that Ctrl+C is seen at once.
void PauseUnlessInterrupted(double seconds) {
  // Seconds become whole milliseconds: 2.5 gives 2500 ms; zero or less ends at once.
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  while (!InterruptRequested() && std::chrono::steady_clock::now() < end) {
    // Slices of 20 ms, so an interrupt ends the pause within about that long.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string BlocksLine(const std::vector<std::string>& blocks) {
  if (blocks.empty()) return "none";
  std::string line;
  // Blocks joined by single spaces: {"A1", "B2"} gives "A1 B2".
  for (const std::string& block : blocks) line += (line.empty() ? "" : " ") + block;
  return line;
}

std::size_t PortIndex(const std::vector<std::string>& ports, const std::string& port) {
  // The first match: ports and files share one order, and Read refuses a repeated port beforehand.
  return static_cast<std::size_t>(std::find(ports.begin(), ports.end(), port) - ports.begin());
}

// The columns a text takes on a terminal: one per UTF-8 character.
std::size_t Width(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes (10xxxxxx) are not counted: "é", two bytes C3 A9, counts as 1.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Shown for a journal entry that was begun but has no outcome recorded.
const char kInterruptedWrite[] =
    "INTERRUPTED: no outcome was recorded, the program ended during this write (or is still "
    "writing); the device may hold either state, check it with `qvctl verify`";

}  // namespace

std::string PortsTable(const std::vector<PortSurvey>& survey) {
  if (survey.empty()) return "no serial ports found\n";
  std::vector<std::vector<std::string>> rows{
      {"PORT", "STATE", "DESCRIPTION", "VID:PID", "SERIAL", "BLUETOOTH"}};
  for (const PortSurvey& entry : survey) {
    const PortInfo& port = entry.port;
    // The manufacturer stands in when the port has no description.
    const std::string title = port.description.empty() ? port.manufacturer : port.description;
    // Either id present marks a USB device; else the column shows "-".
    const bool usb = !port.vendorId.empty() || !port.productId.empty();
    rows.push_back({TerminalText(port.name),
                    entry.listed ? "listed" : "left out: " + TerminalText(entry.reason),
                    title.empty() ? "-" : TerminalText(title),
                    usb ? port.vendorId + ":" + port.productId : "-",
                    port.serial.empty() ? "-" : TerminalText(port.serial),
                    port.bluetooth ? "yes" : "no"});
  }
  // Each column is as wide as its widest cell, the header included.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], Width(row[k]));
  }
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) {
      line += row[k];
      // Padding of two spaces past the widest cell, and none after the last column: with widths[0]
      // = 6, "COM3" (width 4) is followed by 4 spaces.
      if (k + 1 < row.size()) line += std::string(widths[k] - Width(row[k]) + 2, ' ');
    }
    table += line + "\n";
  }
  return table;
}

std::string PortsJson(const std::vector<PortSurvey>& survey) {
  // One JSON object per line; an empty survey prints nothing, unlike the table's message.
  std::string lines;
  for (const PortSurvey& entry : survey) {
    const PortInfo& port = entry.port;
    lines += JsonObject()
                 .Text("port", port.name)
                 .Bool("listed", entry.listed)
                 .Text("reason", entry.reason)
                 .Text("description", port.description)
                 .Text("manufacturer", port.manufacturer)
                 .Text("vendor_id", port.vendorId)
                 .Text("product_id", port.productId)
                 .Text("serial", port.serial)
                 .Text("stable_id", port.stableId)
                 .Bool("bluetooth", port.bluetooth)
                 .Str() +
             "\n";
  }
  return lines;
}

int Ports(const Run& run) {
  if (!run.options.operands.empty()) return WrongUse(run, "ports takes no operands");
  // The same survey the window's discovery uses, over every discoverable name.
  const std::vector<PortSurvey> survey = SurveyPorts(DiscoverablePorts());
  run.out << (run.options.json ? PortsJson(survey) : PortsTable(survey));
  return kDone;
}

// The files -o names, one per port, each checked to be one that can be
// written, before any port is opened. Explains a refusal (status 2).
bool OutputFilesReady(const Run& run, const std::vector<std::string>& ports,
                      std::vector<std::string>& files) {
  const OutputFiles planned = OutputFilesFor(run.options.outFile, ports);
  // `first` and `second` index the two ports whose planned files are one.
  if (planned.clash) {
    run.err << "qvctl: " << ports[planned.first] << " and " << ports[planned.second]
            << " would be saved to the same file; read them with an -o each\n";
    return false;
  }
  for (const std::string& file : planned.files) {
    fileio::FileReplacement trial;
    // Only Begin is tried, so a bad folder or file is refused before any device is touched.
    if (!trial.Begin(file, fileio::LinkRule::Follow)) {
      run.err << "qvctl: " << file
              << ": cannot be saved there (the folder must exist and be writable, and a file of "
                 "that name one this user may write); no device was read\n";
      return false;
    }
  }
  // Set only once every file passed; without -o every entry stays empty and nothing is saved.
  files = planned.files;
  return true;
}

int Read(const Run& run) {
  const std::vector<std::string>& ports = run.options.operands;
  if (ports.empty()) return WrongUse(run, "read needs at least one PORT");
  if (RepeatedPort(run, ports)) return kWrongUse;
  // One slot per port; an empty slot means that port is not saved.
  std::vector<std::string> files(ports.size());
  if (!run.options.outFile.empty() && !OutputFilesReady(run, ports, files)) return kWrongUse;
  // The lambda runs on each port's thread; ports and files are only read there.
  return RunOnPorts(run, ports, [&](Session& s) {
    // A read that failed is explained by ReadDevice: no grid of zeros follows.
    if (!ReadDevice(s)) return;
    s.out << (run.options.json ? ReadJson(s).Str() + "\n" : ReadText(s));
    const std::string& file = files[PortIndex(ports, s.port)];
    if (file.empty()) return;
    if (auto failure = WriteParameterFile(file, s.blocks.Blocks, ParamFileState{})) {
      s.Report(*failure);
    } else if (!run.options.json) {
      s.out << "saved to " << file << "\n";
    }
  });
}

int Verify(const Run& run) {
  const std::vector<std::string>& operands = run.options.operands;
  // The last operand is FILE and every operand before it a port, so at least one port is needed.
  if (operands.size() < 2) return WrongUse(run, "verify needs PORT... FILE");
  BlockTexts file;
  // The file is read once, before any port opens, and shared read-only by the threads.
  if (!LoadFile(run, operands.back(), file)) return kWrongUse;
  std::vector<std::string> ports(operands.begin(), operands.end() - 1);
  return RunOnPorts(run, ports, [&](Session& s) {
    if (!ReadDevice(s)) return;  // explained; --json gives the port's "error"
    const std::vector<Difference> differences = CompareBlocks(s.blocks.Blocks, file);
    // RunOnPorts keeps the highest status, so another port's kNoDevice (3) outranks this 1.
    if (!differences.empty()) s.Raise(kDiffers);
    if (run.options.json) {
      s.out << ReadJson(s).Raw("differences", DifferencesJson(differences)).Str() << "\n";
    } else {
      s.out << "port " << s.port << ": " << DifferencesText(differences);
    }
  });
}

int Watch(const Run& run) {
  const Options& options = run.options;
  if (options.operands.size() != 1) return WrongUse(run, "watch takes one PORT");
  // One port only, so the session runs on this thread rather than through RunOnPorts.
  Session s(options.operands[0], &run.journal, run.sleeper);
  if (OpenSessionPort(s, options.waitSeconds)) {
    // A negative count reads until Ctrl+C; a count of 3 gives three reads.
    for (long long k = 0; (options.count < 0 || k < options.count) && !InterruptRequested(); ++k) {
      // No pause before the first read.
      if (k > 0) PauseUnlessInterrupted(options.everySeconds);
      // The loop ends when the port cannot be kept open within waitSeconds.
      if (InterruptRequested() || !KeepSessionPort(s, options.waitSeconds)) break;
      // The time is taken before the read, so it marks when the read began.
      const std::string time = UtcTimeNow();
      // On a read that was not whole nothing is printed on the output; the reason waits in s.err.
      const bool whole = ReadDevice(s);
      if (options.json && whole) {
        const BlockState& b = s.blocks;
        run.out << JsonObject()
                       .Text("time", time)
                       .Number("Ud", b.Ud)
                       .Number("Id", b.Id)
                       .Number("P", b.P)
                       .Number("f", b.f)
                       .Number("M_Index", s.link.ReplyByte1)
                       .Str()
                << "\n";
      } else if (whole) {
        run.out << time << "  " << MeasuredLine(s) << "\n";
      }
      run.out.flush();
      // Each round's messages go out and are cleared, so none is printed twice.
      run.err << s.err.str();
      s.err.str("");
    }
  }
  // Closed even when it never opened.
  ClosePort(s.link.DevicePort);
  // A Ctrl+C ends with status 130.
  if (InterruptRequested()) s.Fail(kInterrupted, "interrupted; the port was released");
  run.err << s.err.str();
  return s.status;
}

// Damaged journal lines are skipped, and said so: one line on stderr and,
// with --json, one object before the entries.
void ReportDamagedLines(const Run& run, const std::vector<std::size_t>& lines) {
  if (lines.empty()) return;
  // At most 20 numbers are named: 25 damaged lines give twenty numbers and " and 5 more".
  constexpr std::size_t kNamed = 20;  // a file of garbage must not flood the terminal
  std::string numbers, json;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k < kNamed) numbers += (k == 0 ? "" : ", ") + std::to_string(lines[k]);
    // The JSON list holds every number, however many.
    json += (k == 0 ? "" : ",") + std::to_string(lines[k]);
  }
  if (lines.size() > kNamed) numbers += " and " + std::to_string(lines.size() - kNamed) + " more";
  run.err << "qvctl: " << lines.size() << (lines.size() == 1 ? " damaged line" : " damaged lines")
          << " skipped: " << (lines.size() == 1 ? "line " : "lines ") << numbers << " of "
          << run.journal.Path() << "\n";
  if (run.options.json) {
    run.out << JsonObject().Raw("damaged_lines", "[" + json + "]").Str() << "\n";
  }
}

int ShowJournal(const Run& run) {
  if (run.options.operands.size() > 1) return WrongUse(run, "journal takes at most one PORT");
  std::string text, error;
  // An unreadable journal is wrong use (2), not a device failure.
  if (!journalio::ReadJournal(run.journal.Path(), text, error)) {
    run.err << "qvctl: the service journal cannot be read: " << error << "\n";
    return kWrongUse;
  }
  const std::string port = run.options.operands.empty() ? "" : run.options.operands[0];
  const JournalContents journal = ReadJournalText(text);
  ReportDamagedLines(run, journal.damagedLines);
  for (const JournalEntry& e : journal.entries) {
    // Entries match the given port by full name or by PortShortName, so either form selects it; no
    // port shows every entry.
    if (!port.empty() && e.port != port && PortShortName(e.port) != PortShortName(port)) continue;
    // An unfinished entry gets the warning text in place of a result.
    const std::string result = e.finished ? e.result : kInterruptedWrite;
    if (run.options.json) {
      run.out << JsonObject()
                     .Number("id", e.id)
                     .Text("time", e.time)
                     .Text("port", e.port)
                     .Text("source", e.source)
                     .Text("action", e.action)
                     .Texts("before", e.before)
                     .Texts("written", e.written)
                     .Texts("after", e.after)
                     .Text("result", result)
                     .Str()
              << "\n";
      continue;
    }
    // Every text as the terminal may show it: the journal holds what devices sent.
    run.out << "#" << e.id << " " << TerminalText(e.time) << " " << TerminalText(e.port) << " "
            << TerminalText(e.source) << " \"" << TerminalText(e.action)
            << "\": " << TerminalText(result) << "\n"
            << "    before  " << TerminalText(BlocksLine(e.before)) << "\n"
            << "    written " << TerminalText(BlocksLine(e.written)) << "\n"
            << "    after   " << TerminalText(BlocksLine(e.after)) << "\n";
  }
  return kDone;
}

// Shared by write and restore: see commands_write.cpp.
bool LoadBlocksFile(const Run& run, const std::string& file, BlockTexts& blocks) {
  // The same reading and explanation as verify's FILE.
  return LoadFile(run, file, blocks);
}

}  // namespace qv::cli
