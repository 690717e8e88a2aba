#include "app/gui/command_line.h"

#include <cstdio>
#include <system_error>

#include "qv_version.h"

namespace qv {

namespace {

std::string Usage(const std::string& program, const std::string& purpose) {
  return "usage: " + program + " [--help | --version]\n" + purpose +
         "\nThe window speaks Russian in its messages; the user guide (Help) explains each.\n";
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv, const std::string& program,
                                     const std::string& purpose) {
  if (argc <= 1) return std::nullopt;
  const std::string first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(Usage(program, purpose).c_str(), stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("%s %s\n", program.c_str(), QV_VERSION);
    return 0;
  }
  std::fprintf(stderr, "%s: unknown argument '%s'\n%s", program.c_str(), first.c_str(),
               Usage(program, purpose).c_str());
  return 2;
}

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = std::filesystem::absolute(argv0 ? argv0 : "", ec);
  return self.parent_path();
}

}  // namespace qv
