#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/file_io.h"

namespace qv::fileio {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

std::filesystem::path PathFromUtf8(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The file a save really replaces: a symbolic link is followed, so the link
// keeps pointing where the user set it. Empty when the save must be refused.
std::filesystem::path ResolveTarget(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? path : std::filesystem::path();
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return {};
  return target;
}

std::string ToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A rename would replace a file the user made read-only or another program
// holds open; writing into it would fail, and so does the save. Under
// LinkRule::Refuse the name itself must be a plain file with no other name.
bool TargetMayBeReplaced(const std::filesystem::path& target, LinkRule links) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  const bool refuseLinks = links == LinkRule::Refuse;
  if (refuseLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link planted meanwhile itself, so
  // that it is seen rather than followed.
  Handle probe(::CreateFileW(
      target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | (refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
  if (!probe.valid() || ::GetFileType(probe.get()) != FILE_TYPE_DISK) return false;
  if (!refuseLinks) return true;
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(probe.get(), &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && info.nNumberOfLinks <= 1;
}

std::filesystem::path TempNameBeside(const std::filesystem::path& target, std::uint64_t random) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring name = L".qv-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(random >> shift) & 0xF];
  name += L".tmp";
  return target.parent_path() / name;
}

// A new file beside `target`; CREATE_NEW never opens a name planted there.
HANDLE CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& tempName) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::uint64_t random = (std::uint64_t{entropy()} << 32) ^ entropy();
    tempName = TempNameBeside(target, random);
    const HANDLE created =
        ::CreateFileW(tempName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return created;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

// Puts the closed file `temp` in the place of `target`. ReplaceFileW keeps the
// replaced file's attributes, security and creation time; a new name takes
// MoveFileExW. Without a backup name, ReplaceFileW may fail after the old file
// is already gone (ERROR_UNABLE_TO_MOVE_REPLACEMENT): the complete new file is
// then moved in its place, and if even that fails it is left under its own
// name rather than deleted.
bool PutInPlace(const std::filesystem::path& temp, const std::filesystem::path& target) {
  const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (::MoveFileExW(temp.c_str(), target.c_str(), moveFlags)) return true;
    ::DeleteFileW(temp.c_str());
    return false;
  }
  if (::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
    return true;
  }
  if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    return ::MoveFileExW(temp.c_str(), target.c_str(), moveFlags) != 0;
  }
  ::DeleteFileW(temp.c_str());
  return false;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  const std::filesystem::path name = PathFromUtf8(path);
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return ReadStatus::CannotOpen;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return ReadStatus::CannotOpen;
  if (size.QuadPart > 0 && static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    return ReadStatus::TooLarge;
  }

  // The size may change while we read; read one byte past the limit to see it.
  std::string data(maxBytes + 1, '\0');
  std::size_t total = 0;
  while (total < data.size()) {
    const std::size_t want = data.size() - total;
    const DWORD chunk = want > 0x10000000 ? 0x10000000 : static_cast<DWORD>(want);
    DWORD got = 0;
    if (!::ReadFile(file.get(), data.data() + total, chunk, &got, nullptr)) {
      return ReadStatus::CannotOpen;
    }
    if (got == 0) break;
    total += got;
  }
  if (total > maxBytes) return ReadStatus::TooLarge;
  data.resize(total);
  bytes = std::move(data);
  return ReadStatus::Ok;
}

bool FileReplacement::Begin(const std::string& path, LinkRule links) {
  Discard();
  if (path.empty()) return false;
  const std::filesystem::path name = PathFromUtf8(path);
  const std::filesystem::path target = links == LinkRule::Follow ? ResolveTarget(name) : name;
  if (target.empty() || !TargetMayBeReplaced(target, links)) return false;
  std::filesystem::path temp;
  const HANDLE created = CreateTempBeside(target, temp);
  if (created == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(created);
  target_ = ToUtf8(target);
  temp_ = ToUtf8(temp);
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (!IsOpen() || failed_) return false;
  if (!WriteAll(reinterpret_cast<HANDLE>(handle_), bytes)) failed_ = true;
  return !failed_;
}

bool FileReplacement::ReadBack(std::uint64_t offset, char* out, std::size_t size) {
  if (!IsOpen() || failed_) return false;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  bool ok = ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
  while (ok && size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    ok = ::ReadFile(file, out, chunk, &got, nullptr) != 0 && got > 0;
    out += got;
    size -= got;
  }
  // Later writes append again.
  const LARGE_INTEGER none{};
  return ::SetFilePointerEx(file, none, nullptr, FILE_END) != 0 && ok;
}

bool FileReplacement::Commit() {
  if (!IsOpen() || failed_) {
    Discard();
    return false;
  }
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  handle_ = kNone;
  const bool flushed = ::FlushFileBuffers(file) != 0;
  const bool closed = ::CloseHandle(file) != 0;
  if (!flushed || !closed) {
    Discard();
    return false;
  }
  const bool placed = PutInPlace(PathFromUtf8(temp_), PathFromUtf8(target_));
  temp_.clear();  // placed, deleted, or (rarely) kept as the only copy
  return placed;
}

void FileReplacement::Discard() {
  if (IsOpen()) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
  if (!temp_.empty()) ::DeleteFileW(PathFromUtf8(temp_).c_str());
  temp_.clear();
  failed_ = false;
}

}  // namespace qv::fileio
