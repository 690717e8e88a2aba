#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// The window programs read no settings from their command line; they answer
// only "--help" and "--version" (printed on standard output, exit 0). Any
// other argument is refused with the usage on standard error (exit 2), so a
// mistyped option never silently opens the window. Returns the exit code when
// the program is to end without its window, nothing when it is to run.
std::optional<int> AnswerCommandLine(int argc, char** argv, const std::string& program,
                                     const std::string& purpose);

// The folder of the running program (from /proc/self/exe where there is one,
// else from argv[0]).
std::filesystem::path ProgramFolder(const char* argv0);

}  // namespace qv
