#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whole-file reads and writes for the files the program keeps. Paths are
// UTF-8; contents are bytes, written and read without any conversion.
namespace qv::fileio {

enum class ReadStatus {
  Ok,
  CannotOpen,  // missing, no access, or not a regular file
  TooLarge,    // more than maxBytes; nothing is returned
};

// Reads the whole regular file at `path` into `bytes`.
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// How a name that is a symbolic link (on Windows any reparse point) is taken.
enum class LinkRule {
  // The file it names is replaced and the link stays, as the user set it.
  Follow,
  // Refused, as is a file with more than one name: in a folder where anyone
  // may place names, nobody can redirect the bytes onto another file.
  Refuse,
};

// New content for the file at a path. The bytes go to a new file beside it,
// which takes the old file's place in one rename once complete (Commit); until
// then, and whenever a step fails, the file at the path stays as it was, and a
// replacement that is not committed leaves no temporary file behind. The old
// file's permissions carry over: its mode, and its owner and group where the
// system allows it (on Windows its attributes and security). While it is
// written, other programs may read the new file but not write it.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Discard(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing `path`. A file already in its place must be a regular
  // file that this process may write. False when refused or when the new
  // file cannot be created; nothing has changed then.
  bool Begin(const std::string& path, LinkRule links);
  bool IsOpen() const { return handle_ != kNone; }
  // Appends all of `bytes`; false when they could not all be written (a full
  // disk), after which the replacement can only be discarded.
  bool Write(std::string_view bytes);
  // Reads `size` bytes written so far, from `offset` on, into `out`.
  bool ReadBack(std::uint64_t offset, char* out, std::size_t size);
  // Puts the written bytes in the file's place: flushed to the disk, given
  // the old file's permissions and renamed over it. False on failure, with the
  // old file as it was.
  bool Commit();
  // Drops the new file; the old one stays as it was.
  void Discard();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // the platform's descriptor or handle
  std::string target_;            // the file replaced, links followed
  std::string temp_;              // the new file beside it
  bool failed_ = false;           // a write failed: only Discard remains
};

// Makes the file at `path` hold exactly `bytes`, through a FileReplacement
// that follows a symbolic link. Returns false on failure.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace qv::fileio
