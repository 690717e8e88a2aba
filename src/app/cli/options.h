#pragma once

#include <string>
#include <vector>

namespace qv::cli {

// The command line, taken apart.
struct Options {
  std::string command;
  std::vector<std::string> operands;
  bool json = false;
  std::string outFile;      // -o
  double waitSeconds = 0;   // --wait
  double everySeconds = 1;  // --every
  long long count = -1;     // --count; -1: until interrupted
  std::string dir;          // --dir
  bool otherPort = false;   // --other-port: restore an entry recorded for another port
  // --svg: after "plot" it takes OUT (svgFile); elsewhere ("osc") it is a switch.
  bool svg = false;
  std::string svgFile;
  std::string csvFile;    // --csv OUT
  long long section = 0;  // --section K; 0: not given
  bool help = false;
  bool version = false;
};

// False with `error` set when the arguments cannot be understood. "--" ends
// the options: every word after it is the command or an operand. "--svg"
// takes a value only after the command "plot".
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

}  // namespace qv::cli
