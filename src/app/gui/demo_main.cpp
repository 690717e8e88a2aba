// The program with the simulated device served on a pseudo-terminal and listed
// first in the port list, for trying everything without a device.
#include <cstdio>

#include "app/gui/command_line.h"
#include "app/gui/program.h"
#include "app/user_guide.h"
#include "sim/pty_device.h"

int main(int argc, char** argv) {
  const qv::StartUp startUp = qv::AnswerCommandLine(
      argc, argv, "du-vozizir-demo",
      "du-vozizir with a simulated qv device listed first in the port list, for training.");
  if (startUp.exitCode) return *startUp.exitCode;
  qv::sim::PtyOptions options;
  options.lineTime = true;  // answers arrive at the pace of the real line
  qv::sim::PtyDevice device(options);
  if (!device.Start()) {
    std::fprintf(stderr, "du-vozizir-demo: no pseudo-terminal for the simulated device\n");
    return 1;
  }
  std::printf("du-vozizir-demo: simulated device on %s\n", device.PortPath().c_str());
  std::fflush(stdout);
  const auto guide = qv::FindUserGuide(qv::ProgramFolder(argv[0]));
  int code = qv::RunProgram({device.PortPath()}, qv::FileUrl(guide), startUp.plotFile);
  device.Stop();
  return code;
}
