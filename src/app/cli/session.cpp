/*
 * Carries one port's part of a qvctl command. The constructor routes the link's journal entries to
 * the session's journal, tagged with the port and "qvctl". OpenSessionPort opens the port and
 * KeepSessionPort reopens it, both retrying until a deadline. ReadDevice reads and decodes the
 * blocks and, when the answer is not exact, chooses the English explanation. Every failure goes
 * through Fail, which writes to the session's own err stream, keeps the first English line and
 * only ever raises the status. SamePort compares port names once both are brought to one path
 * form.
 */
#include "app/cli/session.h"

#include <chrono>
#include <functional>
#include <thread>

#include "app/cli/console.h"
#include "app/port_candidates.h"
#include "blocks/block_model.h"
#include "blocks/decode.h"
#include "blocks/edit_cycle.h"
#include "link/device_port.h"

namespace qv::cli {

namespace {

constexpr int kAnswerBytes = kReadAnswerBytes;
// The pause between two attempts at opening a port.
constexpr auto kRetryPause = std::chrono::milliseconds(200);

}  // namespace

Session::Session(std::string portName, FileJournal* journalFile, Sleeper& linkSleeper)
    : port(std::move(portName)), journal(journalFile), sleeper(linkSleeper) {
  link.journal.journal = journal;
  link.journal.port = port;
  link.journal.source = "qvctl";
}

// Only the first English line is kept, and Raise keeps the highest status seen, so a later, milder
// failure does not lower the exit status.
void Session::Fail(int failStatus, const std::string& english, const std::string& window) {
  if (firstFailure.empty()) firstFailure = english;
  err << "qvctl: " << port << ": " << english << "\n";
  if (!window.empty()) err << "  (the window says: \"" << window << "\")\n";
  Raise(failStatus);
}

void Session::Report(const Failure& failure) {
  // ExplainFailure gives the status, the English line and the window's text for a failure of the
  // core's.
  const FailureLine line = ExplainFailure(failure);
  Fail(line.status, line.english, line.window);
}

void Session::ReportFailures() {
  // Each failure the display collected is reported, in the order it was shown.
  for (const Failure& failure : display.TakeFailures()) Report(failure);
}

namespace {

// Runs `attempt` until it succeeds, Ctrl+C, or `waitSeconds` have passed.
bool Retry(double waitSeconds, const std::function<bool()>& attempt) {
  // The deadline is fixed once, in whole milliseconds: 0.25 s gives 250 ms. With 0 s the attempt
  // runs once and the loop ends, since the deadline has already passed.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(waitSeconds * 1000));
  for (;;) {
    if (attempt()) return true;
    if (InterruptRequested() || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
}

// Always returns false, so callers can return it directly. After Ctrl+C only the status is raised,
// with no failure line.
bool OpenFailed(Session& session) {
  if (InterruptRequested()) {
    session.Raise(kInterrupted);
  } else {
    session.Report({FailureKind::PortOpenFailed, session.port});
  }
  return false;
}

}  // namespace

bool OpenSessionPort(Session& session, double waitSeconds) {
  LinkState& link = session.link;
  // A console does not turn into a port by waiting.
  if (RefusalOf(session.port) != PortRefusal::None) return OpenFailed(session);
  if (!Retry(waitSeconds, [&] {
        // The identities are taken anew on each attempt, so a device plugged in during the wait is
        // seen.
        return OpenDevicePort(link, session.port, OpenPort, SystemIdentities(SystemPorts));
      })) {
    return OpenFailed(session);
  }
  // Connected is set only once the port is open.
  link.Connected = 1;
  return true;
}

bool KeepSessionPort(Session& session, double waitSeconds) {
  LinkState& link = session.link;
  if (Retry(waitSeconds, [&] {
        // Reopens by the link's DeviceName, not by the name given on the command line.
        return EnsurePortOpen(link, link.DeviceName, OpenPort, SystemIdentities(SystemPorts));
      })) {
    return true;
  }
  return OpenFailed(session);
}

bool ReadDevice(Session& session) {
  LinkState& link = session.link;
  // Decoding and the displays run even after an inexact read, so the blocks hold whatever came.
  ReadBlocksFromDevice(session.blocks, link, session.display, session.sleeper);
  DecodeAndShow(session.blocks, link, session.display);
  RefreshValueDisplays(session.blocks, session.display);
  if (link.LastReadExact) return true;

  // The causes are tried in order: the port gone, too few bytes (e.g. "40 of 57"), bytes left over
  // after a full count, and anything else.
  const int got = link.LastAnswerCount;
  if (link.DevicePort->Failed()) {
    session.Fail(kNoDevice,
                 "the port went away during the read (unplugged?); plug the device back in and run "
                 "the command again (--wait S waits for it)");
  } else if (got < kAnswerBytes) {
    session.Fail(kNoDevice, "the device did not answer in full: " + std::to_string(got) + " of " +
                                std::to_string(kAnswerBytes) +
                                " bytes came; check the cable and that the device is on");
  } else if (link.DevicePort->BytesWaiting() > 0) {
    session.Fail(kNoDevice,
                 "the device sent more than the " + std::to_string(kAnswerBytes) +
                     " bytes of an answer, so the answer is not trusted; run the command again");
  } else {
    session.Fail(kNoDevice,
                 "the answer is not trusted: the line reported an error, or the command did not "
                 "go out whole; check the cable and run the command again");
  }
  return false;
}

std::string PortShortName(const std::string& name) {
  std::size_t slash = name.find_last_of("/\\");
  // "/dev/ttyUSB0" gives "ttyUSB0", "COM12" stays as it is, and a name ending in a separator gives
  // "".
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

namespace {

// A port's name as a path: "\\.\" dropped, a bare name put in /dev, and
// empty and "." components left out.
std::string PortPath(const std::string& name) {
  // "\\.\COM3" becomes "COM3", which has no separator and so is passed to PortNodePath.
  std::string rest = name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
  if (rest.find_first_of("/\\") == std::string::npos) rest = PortNodePath(rest);
  // A leading separator keeps the path absolute as "/"; otherwise it starts empty.
  std::string path = rest[0] == '/' || rest[0] == '\\' ? "/" : "", part;
  // The appended "/" flushes the last component.
  for (char c : rest + "/") {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    // Empty and "." components are dropped, ".." is kept, and backslashes become "/":
    // "/dev/./pts//4" gives "/dev/pts/4".
    if (!part.empty() && part != ".") path += (path.empty() || path == "/" ? "" : "/") + part;
    part.clear();
  }
  return path;
}

}  // namespace

bool SamePort(const std::string& a, const std::string& b) {
  return PortPath(a) == PortPath(b);
}

}  // namespace qv::cli
