/*
 * Starts the window program with no ports listed first, once the command line has asked for
 * nothing that ends it early, and points Help at the user guide found beside the executable.
 */
#include "app/gui/command_line.h"
#include "app/gui/program.h"
#include "app/user_guide.h"

int main(int argc, char** argv) {
  const qv::StartUp startUp = qv::AnswerCommandLine(
      argc, argv, "du-vozizir",
      "The service tool for qv devices: parameter blocks, measurements, oscillograms.");
  if (startUp.exitCode) return *startUp.exitCode;
  const auto guide = qv::FindUserGuide(qv::ProgramFolder(argv[0]));
  return qv::RunProgram({}, qv::FileUrl(guide), startUp.plotFile);
}
