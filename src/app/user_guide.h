#pragma once

#include <filesystem>
#include <string>

namespace qv {

// The user guide's file name, as installed and as kept in the build tree.
inline constexpr char kUserGuideFile[] = "guide.html";

// A file:// URL for a local path: made absolute, "/" as separator, and every
// byte outside the unreserved characters percent-encoded.
std::string FileUrl(const std::filesystem::path& file);

// What a user recognises of an address: for a file:// URL the file's own
// path, decoded ("C:\\dir\\guide.html" for one with a drive letter); any other
// address as it is.
std::string ShownAddress(const std::string& url);

// Where the guide shipped with the program is, for a program in `programDir`:
// installed, it is ../share/doc/du-vozizir/guide.html beside the program's
// folder; run from the build tree, the copy next to the program. Returns the
// first that exists, or the installed place when neither does.
std::filesystem::path FindUserGuide(const std::filesystem::path& programDir);

}  // namespace qv
