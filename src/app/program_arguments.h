#pragma once

#include <string>
#include <vector>

namespace qv {

// The command line of the window programs: nothing, "--help", "--version", or
// "--plot FILE" (the window opens with the plot of FILE). Anything else is
// refused, so a mistyped option never silently opens the window.
struct ProgramArguments {
  enum class Action { Run, Help, Version, WrongUse };
  Action action = Action::Run;
  std::string plotFile;  // with Run: "" = no plot at start-up
  std::string problem;   // with WrongUse: what was wrong, for the usage line
};

// `args` without the program's name; UTF-8.
ProgramArguments ReadProgramArguments(const std::vector<std::string>& args);

}  // namespace qv
