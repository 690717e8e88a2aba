/*
 * Switches the console to UTF-8 and installs the interrupt handler. It then runs qvctl on the
 * arguments after the program name and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/console.h"
#include "app/cli/qvctl.h"

int main(int argc, char** argv) {
  qv::cli::UseUtf8Console();
  qv::cli::InstallInterruptHandler();
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = qv::cli::RunQvctl(args, std::cout, std::cerr);
  std::cout.flush();
  // Output is flushed first, because the Windows close handler may end the process once this is
  // set.
  qv::cli::MarkCommandFinished();
  return status;
}
