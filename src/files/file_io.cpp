/*
 * Replaces a whole file through Begin, Write and Commit, stopping at the first step that fails.
 */
#include "files/file_io.h"

namespace qv::fileio {

bool ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  FileReplacement file;
  return file.Begin(path, LinkRule::Follow) && file.Write(bytes) && file.Commit();
}

}  // namespace qv::fileio
