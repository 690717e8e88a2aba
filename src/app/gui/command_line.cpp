/*
 * Reads the command line of the window programs. AnswerCommandLine passes the arguments after the
 * program name to ReadProgramArguments, then either hands the --plot file to the window or prints
 * help, the version or the problem and sets the exit code. ProgramFolder finds the folder of the
 * running executable.
 */
#include "app/gui/command_line.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "app/program_arguments.h"
#include "qv_version.h"

namespace qv {

namespace {

std::string Usage(const std::string& program, const std::string& purpose) {
  return "usage: " + program + " [--plot FILE | --help | --version]\n" + purpose +
         "\n--plot FILE opens the plot of a capture or section file (qv_1.txt, ...) at start."
         "\nThe window speaks Russian in its messages; the user guide (Help) explains each.\n";
}

}  // namespace

StartUp AnswerCommandLine(int argc, char** argv, const std::string& program,
                          const std::string& purpose) {
  // argv[0] is skipped, so with argc 1 the list is empty.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ProgramArguments read = ReadProgramArguments(args);
  StartUp startUp;
  switch (read.action) {
    // exitCode stays empty, so the caller goes on to the window.
    case ProgramArguments::Action::Run:
      startUp.plotFile = read.plotFile;
      break;
    case ProgramArguments::Action::Help:
      std::fputs(Usage(program, purpose).c_str(), stdout);
      startUp.exitCode = 0;
      break;
    case ProgramArguments::Action::Version:
      std::printf("%s %s\n", program.c_str(), QV_VERSION);
      startUp.exitCode = 0;
      break;
    case ProgramArguments::Action::WrongUse:
      // The problem, then the usage, on standard error, with exit code 2.
      std::fprintf(stderr, "%s: %s\n%s", program.c_str(), read.problem.c_str(),
                   Usage(program, purpose).c_str());
      startUp.exitCode = 2;
      break;
  }
  return startUp;
}

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  // Where /proc/self/exe cannot be read, argv0 is made absolute against the current folder; a null
  // argv0 is taken as "".
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = std::filesystem::absolute(argv0 ? argv0 : "", ec);
  return self.parent_path();
}

}  // namespace qv
