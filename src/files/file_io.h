#pragma once

#include <cstddef>
#include <string>

// Whole-file reads and writes for the small files the program keeps. Paths are
// UTF-8; contents are bytes, written and read without any conversion.
namespace qv::fileio {

enum class ReadStatus {
  Ok,
  CannotOpen,  // missing, no access, or not a regular file
  TooLarge,    // more than maxBytes; nothing is returned
};

// Reads the whole regular file at `path` into `bytes`.
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Makes the file at `path` hold exactly `bytes`. The text goes to a new file
// in the same folder first and then takes the place of the old one in one
// rename, so a failure at any point leaves the old file as it was and no
// temporary file behind. A symbolic link is followed: the file it names is
// replaced and the link stays. An existing target that is not a regular file,
// or that this process may not write, is refused. Returns false on failure.
bool ReplaceWholeFile(const std::string& path, const std::string& bytes);

}  // namespace qv::fileio
