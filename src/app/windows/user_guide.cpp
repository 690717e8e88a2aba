/*
 * Copies the guide stored in the executable's resources into the temporary folder and returns the
 * final path as UTF-8, or "" at the first failure. It writes a partial file first and then renames
 * it over the final name.
 */
#include "app/windows/user_guide.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "ui/win32/wide_text.h"

namespace qv {
namespace {

constexpr wchar_t kGuideResource[] = L"USER_GUIDE";
constexpr wchar_t kGuideName[] = L"du-vozizir-guide.html";

bool WriteWhole(const std::wstring& path, const void* data, DWORD size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file, data, size, &written, nullptr) && written == size;
  // The handle is closed even after a failed or short write; success needs both a full write and a
  // clean close.
  return CloseHandle(file) && whole;
}

}  // namespace

std::string WriteUserGuide() {
  HRSRC found = FindResourceW(nullptr, kGuideResource, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  if (!data || size == 0) return {};

  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // When the buffer is too small, GetTempPathW returns the size it needs, which is above MAX_PATH,
  // so that case fails here instead of using a cut-off path.
  if (length == 0 || length > MAX_PATH) return {};
  const std::wstring path = std::wstring(folder) + kGuideName;
  // Written beside its final name first, so a browser never sees half a page.
  const std::wstring partial = path + L".part";
  if (!WriteWhole(partial, data, size) ||
      !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(partial.c_str());
    return {};
  }
  return WideToUtf8(path);
}

}  // namespace qv
