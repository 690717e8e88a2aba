#pragma once

// Windows only: how the journal refuses a link in its place.

#include <windows.h>

#include <functional>
#include <string>

#include "files/journal_file.h"

namespace qv::journalio {

// The attributes of an opened file (FILE_ATTRIBUTE_*); false when they cannot
// be had.
using AttributesOf = std::function<bool(HANDLE file, DWORD& attributes)>;

// AppendLocked, learning through `attributesOf` what was opened: the path is
// opened without following a symbolic link or junction, and such a reparse
// point (or a folder) is refused rather than written.
bool AppendLockedChecking(const std::string& path, const ComposeLine& compose,
                          const AttributesOf& attributesOf, std::string& error);

}  // namespace qv::journalio
