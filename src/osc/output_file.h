#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// A file of the capture folder, created with fresh content for writing.
// Anyone may place a name in that folder, so a name that is a link, or
// anything but a plain file with no other name, is refused rather than
// followed: nobody can redirect the output onto another file. Where the
// system can say so (Windows), other programs may read the file while it is
// open but not write it.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `path`, or empties it when it exists; false when it cannot be
  // created or was refused.
  bool Create(const std::string& path);
  bool IsOpen() const { return handle_ != kNone; }
  // Writes all `size` bytes; false on a write error.
  bool Write(const char* data, std::size_t size);
  void Close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // the platform's descriptor or handle
};

}  // namespace qv
