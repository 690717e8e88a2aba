#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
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
  bool Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(h) != 0;
  }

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

// A rename would replace a file the user made read-only or another program
// holds open; writing into it would fail, and so does the save.
bool TargetMayBeReplaced(const std::filesystem::path& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  Handle probe(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.valid() && ::GetFileType(probe.get()) == FILE_TYPE_DISK;
}

std::filesystem::path TempNameBeside(const std::filesystem::path& target, std::uint64_t random) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring name = L".qv-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(random >> shift) & 0xF];
  name += L".tmp";
  return target.parent_path() / name;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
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

bool ReplaceWholeFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  const std::filesystem::path target = ResolveTarget(PathFromUtf8(path));
  if (target.empty() || !TargetMayBeReplaced(target)) return false;

  std::random_device entropy;
  std::filesystem::path tempName;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    const std::uint64_t random = (std::uint64_t{entropy()} << 32) ^ entropy();
    tempName = TempNameBeside(target, random);
    created = ::CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (created == INVALID_HANDLE_VALUE) return false;

  Handle temp(created);
  const bool written = WriteAll(temp.get(), bytes) && ::FlushFileBuffers(temp.get());
  const bool closed = temp.Close();
  if (!written || !closed ||
      !::MoveFileExW(tempName.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(tempName.c_str());
    return false;
  }
  return true;
}

}  // namespace qv::fileio
