#pragma once

#include <sstream>
#include <string>

#include "app/cli/cli_display.h"
#include "blocks/block_state.h"
#include "files/journal_file.h"
#include "link/link_state.h"
#include "link/sleeper.h"

namespace qv::cli {

// Everything one port's command works with. Each port runs on a thread of
// its own with its own session; what it prints is collected here and printed
// in the order the ports were given.
struct Session {
  Session(std::string portName, FileJournal* journal, Sleeper& sleeper);

  // Notes a failure: the English line on standard error (with the window's
  // Russian text after it, where the window has one) and the exit status.
  void Fail(int failStatus, const std::string& english, const std::string& window = "");
  // Notes a failure of the core's as its English line (ExplainFailure).
  void Report(const Failure& failure);
  // Reports the failures the core showed since the last call.
  void ReportFailures();
  void Raise(int newStatus) { status = newStatus > status ? newStatus : status; }

  std::string port;
  FileJournal* journal;
  CliDisplay display;
  Sleeper& sleeper;
  LinkState link;
  BlockState blocks;
  std::ostringstream out;
  std::ostringstream err;
  int status = kDone;
  std::string firstFailure;  // the English line of the first failure, for --json
};

// Opens the session's port, trying again for up to `waitSeconds` (a device
// being plugged in). On failure explains why and sets status 3.
bool OpenSessionPort(Session& session, double waitSeconds);
// Before the next exchange of a longer command: a port that hung up is
// reopened, by its name or the device's stable identity, as the window
// reopens it, trying for up to `waitSeconds`. On failure as above.
bool KeepSessionPort(Session& session, double waitSeconds);

// Reads the device into session.blocks (decoded and shown as the window does)
// and tells whether the answer can be trusted: exactly the 57 bytes of an
// answer and nothing behind. When not, explains what came (status 3).
bool ReadDevice(Session& session);

// The last component of a port's name ("ttyUSB0", "4" for /dev/pts/4, "COM12").
std::string PortShortName(const std::string& name);

// Whether two names given for ports name the same one: "ttyUSB0" and
// "/dev/ttyUSB0", "COM3" and "\\.\COM3", "/dev/./pts/4" and "/dev/pts/4".
// Other names are other ports, even when their last components are alike.
bool SamePort(const std::string& a, const std::string& b);

}  // namespace qv::cli
