#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// What the command line asks of a window program.
struct StartUp {
  // Set when the program is to end without its window: 0 after "--help" or
  // "--version" (printed on standard output), 2 after anything else it does
  // not take (refused with the usage on standard error).
  std::optional<int> exitCode;
  std::string plotFile;  // "--plot FILE": opened in the plot window at start
};

// Reads the command line (see ReadProgramArguments).
StartUp AnswerCommandLine(int argc, char** argv, const std::string& program,
                          const std::string& purpose);

// The folder of the running program (from /proc/self/exe where there is one,
// else from argv[0]).
std::filesystem::path ProgramFolder(const char* argv0);

}  // namespace qv
