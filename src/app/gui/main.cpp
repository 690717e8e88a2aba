#include "app/gui/command_line.h"
#include "app/gui/program.h"
#include "app/user_guide.h"

int main(int argc, char** argv) {
  if (auto code = qv::AnswerCommandLine(
          argc, argv, "du-vozizir",
          "The service tool for qv devices: parameter blocks, measurements, oscillograms."))
    return *code;
  const auto guide = qv::FindUserGuide(qv::ProgramFolder(argv[0]));
  return qv::RunProgram({}, qv::FileUrl(guide));
}
