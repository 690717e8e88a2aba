#include <windows.h>

#include <cstdlib>

#include "files/journal_file.h"

namespace qv {

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string text(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  return text;
}

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": error " + std::to_string(GetLastError());
}

bool MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t sep = path.find_first_of("\\/", 3); sep != std::string::npos;
       sep = path.find_first_of("\\/", sep + 1)) {
    std::string folder = path.substr(0, sep);
    if (!CreateDirectoryW(Wide(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      error = Reason("cannot create the folder", folder);
      return false;
    }
  }
  return true;
}

constexpr LONGLONG kTailBytes = 64 * 1024;

std::string ReadTail(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return "";
  LARGE_INTEGER from;
  from.QuadPart = size.QuadPart > kTailBytes ? size.QuadPart - kTailBytes : 0;
  if (!SetFilePointerEx(file, from, nullptr, FILE_BEGIN)) return "";
  std::string tail(static_cast<std::size_t>(size.QuadPart - from.QuadPart), '\0');
  DWORD got = 0;
  if (!ReadFile(file, tail.data(), static_cast<DWORD>(tail.size()), &got, nullptr)) got = 0;
  tail.resize(got);
  return tail;
}

}  // namespace

std::string DefaultJournalPath() {
  const wchar_t* state = _wgetenv(L"QV_STATE_DIR");
  if (state != nullptr && *state != L'\0') return Utf8(state) + "\\journal";
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return "";
  return Utf8(local) + "\\du-vozizir\\journal";
}

namespace journalio {

bool AppendLocked(const std::string& path,
                  const std::function<std::string(long long lastId)>& compose, std::string& error) {
  if (path.empty()) {
    error = "no folder for the journal (LOCALAPPDATA is not set)";
    return false;
  }
  if (!MakeFolders(path, error)) return false;
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Reason("cannot open", path);
    return false;
  }
  OVERLAPPED whole = {};
  bool ok = false;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    error = Reason("cannot lock", path);
  } else {
    const std::string line = compose(LastJournalId(ReadTail(file))) + "\n";
    LARGE_INTEGER end = {};
    DWORD written = 0;
    ok = SetFilePointerEx(file, end, nullptr, FILE_END) &&
         WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size() && FlushFileBuffers(file);
    if (!ok) error = Reason("cannot write", path);
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  }
  CloseHandle(file);
  return ok;
}

bool ReadJournal(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
      return true;
    error = Reason("cannot open", path);
    return false;
  }
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
    text.append(buffer, got);
  }
  if (!ok) error = Reason("cannot read", path);
  CloseHandle(file);
  return ok;
}

}  // namespace journalio

}  // namespace qv
