#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qv::cli {

// Runs qvctl with its arguments (without the program name); prints results on
// `out` and failures on `err`; returns the exit status (see Status).
int RunQvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The parameter file of one port when -o FILE serves several: "-" and the
// port's last path component (letters, digits and "_" kept, anything else
// "_") go before the extension; ".ini" is appended as "SaveDisk" appends it.
std::string OutputFileFor(const std::string& file, const std::string& port, bool severalPorts);

}  // namespace qv::cli
