#include "app/plot_source.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "files/file_io.h"

namespace qv {

namespace {

// What the read may take: the file's size and a little more (a file that grew
// since is read again with the whole limit), since the read reserves its
// whole limit at once and most files are far below it.
std::size_t ReadLimit(const std::string& path) {
  constexpr std::size_t kSlack = std::size_t{1} << 16;
  const std::u8string_view name(reinterpret_cast<const char8_t*>(path.data()), path.size());
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(name), error);
  if (error || size > kPlotFileLimit) return kPlotFileLimit;
  return std::min(static_cast<std::size_t>(size) + kSlack, kPlotFileLimit);
}

fileio::ReadStatus ReadText(const std::string& path, std::string& text) {
  const std::size_t limit = ReadLimit(path);
  fileio::ReadStatus status = fileio::ReadWholeFile(path, limit, text);
  if (status == fileio::ReadStatus::TooLarge && limit < kPlotFileLimit)
    status = fileio::ReadWholeFile(path, kPlotFileLimit, text);
  return status;
}

}  // namespace

PlotFileRead ReadPlotFile(const std::string& path) {
  PlotFileRead read;
  plot::PlotRequest request;
  switch (ReadText(path, request.text)) {
    case fileio::ReadStatus::Ok:
      request.path = path;
      read.request = std::move(request);
      break;
    case fileio::ReadStatus::CannotOpen:
      read.failure = Failure{FailureKind::PlotFileReadFailed, path};
      break;
    case fileio::ReadStatus::TooLarge:
      read.failure = Failure{FailureKind::PlotFileTooLarge, path};
      break;
  }
  return read;
}

}  // namespace qv
