#pragma once

#include <string>

namespace qv::test {

// Names in the capture folder that the output file must refuse to write
// through, made the way each system allows a test to make them.

// Makes `name` a second name of the existing file `target`: a symbolic link
// where anyone may create one (POSIX); a hard link on Windows, where symbolic
// links need a privilege (and Wine makes a plain copy instead).
bool MakeLinkTo(const std::string& target, const std::string& name);

// Makes `name` a symbolic link to the file `target` that does not exist yet;
// false where a test cannot make one (Windows).
bool MakeDanglingLink(const std::string& target, const std::string& name);

// Makes `name` something that is neither a file nor a folder (a FIFO); false
// where a folder cannot hold one (Windows).
bool MakeSpecialFile(const std::string& name);

}  // namespace qv::test
