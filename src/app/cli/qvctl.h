#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qv {
class Sleeper;
}

namespace qv::cli {

// Runs qvctl with its arguments (without the program name); prints results on
// `out` and failures on `err`; returns the exit status (see Status).
int RunQvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the pauses of the link taken by `sleeper` (tests hand in one
// that keeps step with a simulated device); it must take calls from several
// threads at once.
int RunQvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             Sleeper& sleeper);

// The parameter files of `ports` for -o FILE: FILE itself for one port
// (".ini" appended as "SaveDisk" appends it); for several, "-" and a tag of
// the port's name go before the extension. The tag is the name's last path
// component (letters, digits and "_" kept, anything else "_"), with as many
// components before it, joined by "_", as it takes to tell the ports apart.
struct OutputFiles {
  std::vector<std::string> files;  // one per port, in order; empty when `clash` is set
  // Two ports whose names give the same file even in full (names that differ
  // only in letters that become "_"), by their index.
  bool clash = false;
  std::size_t first = 0;
  std::size_t second = 0;
};
OutputFiles OutputFilesFor(const std::string& file, const std::vector<std::string>& ports);

}  // namespace qv::cli
