/*
 * Windows side of OutputFile, plus the default capture folder. Create turns the UTF-8 path into
 * UTF-16 and opens the name without following reparse points. It checks that the handle is a plain
 * disk file with at most one link, and only then truncates it. Write loops in bounded chunks until
 * every byte is taken. Close releases the handle and resets it to kNone, so later calls and the
 * destructor do nothing.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <limits>
#include <string>

#include "osc/capture.h"
#include "osc/output_file.h"

namespace qv {

namespace {

std::wstring Widen(const std::string& utf8) {
  // Invalid UTF-8 makes the sizing call fail under MB_ERR_INVALID_CHARS, so an empty result here
  // means a path that cannot be converted, and Create refuses it.
  if (utf8.empty()) return std::wstring();
  int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                     static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
  return wide;
}

HANDLE ToHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::string DefaultCaptureFolder() {
  return "C:\\tmp\\";
}

bool OutputFile::Create(const std::string& path) {
  // A reused object must not keep its earlier handle open.
  Close();
  std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or junction itself
  // instead of its target, so it can be recognised and refused. OPEN_ALWAYS
  // rather than CREATE_ALWAYS: nothing is emptied before the checks passed.
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool plain =
      ::GetFileInformationByHandle(file, &info) != 0 &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
      info.nNumberOfLinks <= 1 && ::GetFileType(file) == FILE_TYPE_DISK;
  // The handle was just opened at position zero, so SetEndOfFile drops the old content, and only
  // after every check has passed.
  if (!plain || ::SetEndOfFile(file) == 0) {
    ::CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (handle_ == kNone) return false;
  while (size > 0) {
    // Capping each call at half the DWORD range keeps the count representable when size_t is
    // wider; the loop sends the rest.
    DWORD chunk = size > std::numeric_limits<DWORD>::max() / 2
                      ? std::numeric_limits<DWORD>::max() / 2
                      : static_cast<DWORD>(size);
    DWORD written = 0;
    // A call that writes nothing is treated as a failure, so the loop cannot spin forever.
    if (::WriteFile(ToHandle(handle_), data, chunk, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

void OutputFile::Close() {
  if (handle_ == kNone) return;
  ::CloseHandle(ToHandle(handle_));
  handle_ = kNone;
}

}  // namespace qv
