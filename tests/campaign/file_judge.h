#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::campaign {

// What a parameter file must do to the program, judged without it: whether
// the program has to take the file (a first line of any kind, then four lines
// of exactly 26 hex digits, lines ended by CR, LF or CR LF, at most 1 MiB),
// and what it then holds.
struct FileVerdict {
  bool valid = false;
  std::vector<std::uint8_t> blocks;  // 52 bytes when valid
  std::string tail;                  // the lines after the blocks, each ended by CR
};
FileVerdict JudgeParameterFile(const std::string& bytes);

// The lines of a text; a line ends at CR, LF or CR LF, and the end of the text
// ends the last one.
std::vector<std::string> SplitLines(const std::string& bytes);

}  // namespace qv::campaign
