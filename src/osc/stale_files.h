#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// Whether `name` has the form of the hidden file a file of this program is
// written under before it takes its name: ".qv-" followed by 16 lower-case
// hexadecimal digits and ".tmp" (see FileReplacement).
bool IsTempFileName(std::string_view name);

// Removes from `folder` the files with such a name that were last written
// more than a day before `now`: what a program killed in the middle of a
// capture left behind. A file being written is never that old, since every
// pause of the device writes to it. Only plain files of this user with one
// name go; nothing else in the folder is touched, and failures are ignored.
void RemoveStaleTempFiles(const std::string& folder, std::filesystem::file_time_type now);

// Whether `path` is a regular file (not a link) of the user running this
// program, with no other name. One file per platform.
bool IsOwnPlainFile(const std::filesystem::path& path);

}  // namespace qv
