#include "app/capture_history.h"

#include <utility>

namespace qv {

namespace {

// Whether the capture's own file is there, complete: every end but these
// commits it.
bool FileTookItsPlace(const CaptureResult& result) {
  return result.end != CaptureEnd::NotStarted && result.end != CaptureEnd::FileNotCreated &&
         result.end != CaptureEnd::FileFailed;
}

}  // namespace

void CaptureHistory::BeforeCapture(int n, const std::string& path) {
  earlierText_.clear();
  earlierKept_ = false;
  const auto it = captures_.find(n);
  if (it == captures_.end() || it->second.replaced || it->second.path != path) return;
  PlotFileRead read = ReadPlotFile(path);
  if (!read.request) return;
  earlierText_ = std::move(read.request->text);
  earlierKept_ = true;
}

void CaptureHistory::AfterCapture(int n, const std::string& path, const CaptureResult& result) {
  for (auto& [number, capture] : captures_) {
    for (const std::string& section : result.sectionFiles) {
      if (number != n && section == capture.path) capture.replaced = true;
    }
  }
  if (FileTookItsPlace(result)) {
    Capture& capture = captures_[n];
    capture.path = path;
    capture.replaced = false;
    if (earlierKept_) {
      capture.previousText = std::move(earlierText_);
      capture.previousPath = path;
    }
    last_ = n;
  }
  earlierText_.clear();
  earlierKept_ = false;
}

PlotFileRead CaptureHistory::LastCapturePlot() const {
  const auto it = captures_.find(last_);
  if (it == captures_.end()) return {std::nullopt, Failure{FailureKind::NoCaptureToPlot, ""}};
  const Capture& capture = it->second;
  PlotFileRead read = ReadPlotFile(capture.path);
  if (read.request) {
    read.request->overlayText = capture.previousText;
    read.request->overlayPath = capture.previousPath;
  }
  return read;
}

}  // namespace qv
