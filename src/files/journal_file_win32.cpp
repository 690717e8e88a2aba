/*
 * Handles the journal's file work on Windows: the default path from QV_STATE_DIR or LOCALAPPDATA,
 * appending one line under LockFileEx, and reading the whole file. AppendLockedChecking creates
 * the folders and opens the path itself as a possible reparse point through OpenOwnJournal.
 * OpenOwnJournal checks the opened handle's attributes through the given AttributesOf.
 * AppendLockedChecking then locks the whole file and calls AppendUnderLock, which reads the end
 * via FindJournalEnd, writes the composed line at the old size and flushes it, or cuts the file
 * back. Error texts carry the GetLastError code, so Reason has to run right after the failing
 * call.
 */
#include "files/journal_file_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "ui/win32/wide_text.h"

namespace qv {

namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": error " + std::to_string(GetLastError());
}

bool MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t sep = path.find_first_of("\\/", 3); sep != std::string::npos;
       sep = path.find_first_of("\\/", sep + 1)) {
    std::string folder = path.substr(0, sep);
    // ERROR_ALREADY_EXISTS counts as success, so folders that already exist pass.
    if (!CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      error = Reason("cannot create the folder", folder);
      return false;
    }
  }
  return true;
}

// Unlike pread, this moves the handle's file pointer; WriteAt sets its own position before
// writing. Each ReadFile asks for at most 2^30 bytes, and got == 0 (end of file before `count`
// bytes) is a failure.
bool ReadAt(HANDLE file, long long from, std::size_t count, std::string& bytes) {
  LARGE_INTEGER at;
  at.QuadPart = from;
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
  bytes.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

bool WriteAt(HANDLE file, long long at, const std::string& bytes) {
  LARGE_INTEGER where;
  where.QuadPart = at;
  DWORD written = 0;
  // A single WriteFile must write every byte, and FlushFileBuffers must put them on disk, or the
  // whole write fails.
  return SetFilePointerEx(file, where, nullptr, FILE_BEGIN) &&
         WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file);
}

// Cuts the file back to `size` after a failed write.
void CutBack(HANDLE file, long long size) {
  LARGE_INTEGER where;
  where.QuadPart = size;
  // A failed cut-back is ignored; the write's error has already been set.
  if (SetFilePointerEx(file, where, nullptr, FILE_BEGIN) && SetEndOfFile(file)) {
    FlushFileBuffers(file);
  }
}

// Appends to the locked journal; on a failed write the file is cut back to
// where it ended, so no part of the line stays behind.
bool AppendUnderLock(HANDLE file, const std::string& path, const journalio::ComposeLine& compose,
                     std::string& error) {
  LARGE_INTEGER size;
  journalio::JournalEnd end;
  const auto readAt = [file](long long from, std::size_t count, std::string& bytes) {
    return ReadAt(file, from, count, bytes);
  };
  if (!GetFileSizeEx(file, &size) || !journalio::FindJournalEnd(size.QuadPart, readAt, end)) {
    error = Reason("cannot read", path);
    return false;
  }
  std::string line = compose(end.lastId, error);
  if (line.empty()) return false;
  // A line cut short by a crash keeps its own line: the record starts afresh.
  line = (end.endsWithLineEnd ? "" : "\n") + line + "\n";
  // The line goes at the size read under the lock, which is the file's end, since the handle is
  // not in append mode.
  if (WriteAt(file, size.QuadPart, line)) return true;
  // Taken before CutBack, whose calls would replace the last error code.
  error = Reason("cannot write", path);
  CutBack(file, size.QuadPart);
  return false;
}

bool RealAttributes(HANDLE file, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

// Opens the journal itself, never what a link or junction in its place leads
// to; INVALID_HANDLE_VALUE with `error` set when it cannot or may not be.
HANDLE OpenOwnJournal(const std::string& path, const journalio::AttributesOf& attributesOf,
                      std::string& error) {
  // OPEN_ALWAYS creates a missing file. FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction
  // itself rather than its target, so the attribute check below sees what stands at the path.
  // Other handles may share reading and writing; appends are kept apart by the lock.
  HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Reason("cannot open", path);
    return file;
  }
  DWORD attributes = 0;
  if (!attributesOf(file, attributes)) {
    error = Reason("cannot open", path);
  } else if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    error = "cannot open " + path + ": a link, junction or folder stands in its place";
  } else {
    return file;
  }
  CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string DefaultJournalPath() {
  const wchar_t* state = _wgetenv(L"QV_STATE_DIR");
  // An empty QV_STATE_DIR counts as unset.
  if (state != nullptr && *state != L'\0') return WideToUtf8(state) + "\\journal";
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return "";
  return WideToUtf8(local) + "\\du-vozizir\\journal";
}

namespace journalio {

bool AppendLockedChecking(const std::string& path, const ComposeLine& compose,
                          const AttributesOf& attributesOf, std::string& error) {
  if (path.empty()) {
    error = "no folder for the journal (LOCALAPPDATA is not set)";
    return false;
  }
  if (!MakeFolders(path, error)) return false;
  HANDLE file = OpenOwnJournal(path, attributesOf, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole = {};
  // Locks MAXDWORD:MAXDWORD bytes from offset 0 (the zeroed OVERLAPPED), covering the file however
  // long it grows; the call waits for other holders, and the unlock names the same range.
  bool ok = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
  if (!ok) {
    error = Reason("cannot lock", path);
  } else {
    ok = AppendUnderLock(file, path, compose, error);
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  }
  CloseHandle(file);
  return ok;
}

bool AppendLocked(const std::string& path, const ComposeLine& compose, std::string& error) {
  // Attributes come from GetFileInformationByHandle.
  return AppendLockedChecking(path, compose, RealAttributes, error);
}

bool ReadJournal(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so reading follows a link in the journal's place.
  HANDLE file =
      CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A missing file or missing folder means no journal yet: empty text and success.
    if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
      return true;
    error = Reason("cannot open", path);
    return false;
  }
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  // ReadFile succeeding with got == 0 is the end of the file; a failed call leaves ok false.
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
    text.append(buffer, got);
  }
  if (!ok) error = Reason("cannot read", path);
  CloseHandle(file);
  return ok;
}

}  // namespace journalio

}  // namespace qv
