#pragma once

// Linux only: discovery's look at the system, with the places it reads as
// parameters so that tests can stand in for them.

#include <string>
#include <vector>

#include "app/port_candidates.h"

namespace qv::posix {

// Where the system shows what discovery needs to know.
struct SystemView {
  std::string proc = "/proc";  // processes, their descriptors, the lock table
  std::string sys = "/sys";    // the devices behind terminal nodes
  std::vector<std::string> lockDirs{"/var/lock", "/run/lock"};  // UUCP LCK..NAME files
};

std::vector<PortSurvey> SurveyPorts(const SystemView& view,
                                    const std::vector<std::string>& candidates);
std::string ExplainPortOpenFailure(const SystemView& view, const std::string& name);

// Why sysfs shows no device behind the terminal `kernelName` ("ttyUSB0"),
// or "" when it does.
std::string MissingDeviceReason(const std::string& sysRoot, const std::string& kernelName);

}  // namespace qv::posix
