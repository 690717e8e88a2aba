#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/options.h"
#include "app/cli/session.h"

namespace qv::cli {

// What one run of qvctl works with.
struct Run {
  const Options& options;
  FileJournal& journal;
  std::ostream& out;
  std::ostream& err;
  Sleeper& sleeper;  // the link's pauses, shared by the ports' threads
};

using PortWork = std::function<void(Session&)>;

// Opens every port and runs `work` on each at once, one thread per port; a
// failure on one port does not stop the others. Prints each port's result in
// the order given and returns the highest status.
int RunOnPorts(const Run& run, const std::vector<std::string>& ports, const PortWork& work);
// Whether a port is given twice; explains it as wrong use when it is.
bool RepeatedPort(const Run& run, const std::vector<std::string>& ports);

int Ports(const Run& run);
int Read(const Run& run);
int Verify(const Run& run);
int Write(const Run& run);
int Step(const Run& run);
int Flash(const Run& run);
int Osc(const Run& run);
int Watch(const Run& run);
int ShowJournal(const Run& run);
int Restore(const Run& run);
int Plot(const Run& run);

// Prints the line of wrong use and returns 2.
int WrongUse(const Run& run, const std::string& what);

}  // namespace qv::cli
