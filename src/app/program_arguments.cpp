/*
 * Turns the argument list, program name excluded, into one action: help or version only as the
 * sole argument, and --plot with exactly one non-empty file; anything else is WrongUse with a
 * problem text.
 */
#include "app/program_arguments.h"

namespace qv {

ProgramArguments ReadProgramArguments(const std::vector<std::string>& args) {
  using Action = ProgramArguments::Action;
  ProgramArguments result;
  if (args.empty()) return result;
  const std::string& first = args[0];
  if (args.size() == 1 && (first == "--help" || first == "-h")) {
    result.action = Action::Help;
  } else if (args.size() == 1 && first == "--version") {
    result.action = Action::Version;
  } else if (first == "--plot" && args.size() == 2 && !args[1].empty()) {
    result.plotFile = args[1];
  } else if (first == "--plot" && args.size() < 3) {
    result.action = Action::WrongUse;
    result.problem = "--plot needs FILE";
  } else {
    result.action = Action::WrongUse;
    // With "--plot a b" the surplus third argument is named; otherwise the first, so "-x" gives
    // "unknown argument '-x'".
    const std::string& refused = first == "--plot" ? args[2] : first;
    result.problem = "unknown argument '" + refused + "'";
  }
  return result;
}

}  // namespace qv
