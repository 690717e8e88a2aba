/*
 * Finds and deletes temporary files left behind in a folder. RemoveStaleTempFiles walks the folder
 * and removes an entry only when three checks pass in turn: IsTempFileName accepts the name's
 * shape, IsStale finds it old enough, and the platform's IsOwnPlainFile confirms it is a plain
 * file of this user. Every error is absorbed through error_code.
 */
#include "osc/stale_files.h"

#include <chrono>
#include <system_error>

namespace qv {

namespace {

constexpr std::string_view kTempPrefix = ".qv-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;
constexpr auto kStaleAge = std::chrono::hours(24);

bool IsLowerHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsStale(const std::filesystem::path& path, std::filesystem::file_time_type now) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  // A file whose time cannot be read counts as fresh and is kept.
  return !error && now - written > kStaleAge;
}

}  // namespace

bool IsTempFileName(std::string_view name) {
  // The name must be exactly 4 + 16 + 4 = 24 bytes, so ".qv-0123456789abcdef.tmp" passes, while 15
  // digits or an upper-case "A" fails.
  if (name.size() != kTempPrefix.size() + kTempDigits + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  const std::string_view digits = name.substr(kTempPrefix.size(), kTempDigits);
  for (char c : digits) {
    if (!IsLowerHexDigit(c)) return false;
  }
  return true;
}

void RemoveStaleTempFiles(const std::string& folder, std::filesystem::file_time_type now) {
  std::error_code error;
  const std::filesystem::directory_iterator end;
  // An error opening or advancing the walk ends it quietly.
  for (std::filesystem::directory_iterator entry(std::filesystem::path(folder), error);
       !error && entry != end; entry.increment(error)) {
    const std::filesystem::path& path = entry->path();
    // UTF-8 never fails, whatever the name; string() may on Windows.
    const std::u8string name = path.filename().u8string();
    const std::string_view bytes(reinterpret_cast<const char*>(name.data()), name.size());
    // The cheap name test runs first; the timestamp and ownership are only read for matching
    // names.
    if (IsTempFileName(bytes) && IsStale(path, now) && IsOwnPlainFile(path)) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
}

}  // namespace qv
