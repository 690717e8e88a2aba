/*
 * Keeps, for each oscillogram number, the file of its last capture in this session and the text of
 * the capture before it, so that the plot can draw the old one behind the new one. BeforeCapture
 * must run while the file still holds the old capture: it parks that text in earlierText_.
 * AfterCapture then hands it to the entry as its overlay, but only when the new file was
 * committed. It also flags entries whose files another capture's section files overwrote, and sets
 * last_. LastCapturePlot reads the last entry's text and attaches that overlay.
 */
#include "app/capture_history.h"

#include <utility>

namespace qv {

namespace {

// Whether the capture's own file is there, complete: every end but these
// commits it (or its first section in its place).
bool FileTookItsPlace(const CaptureResult& result) {
  // These three ends leave the old file where it was, so the history must not move on.
  return result.end != CaptureEnd::NotStarted && result.end != CaptureEnd::FileNotCreated &&
         result.end != CaptureEnd::FileFailed;
}

}  // namespace

void CaptureHistory::BeforeCapture(int n, const std::string& path) {
  earlierText_.reset();
  const auto it = captures_.find(n);
  // No overlay when the file now holds another capture's section, or the path changed.
  if (it == captures_.end() || it->second.replaced || it->second.path != path) return;
  Capture& capture = it->second;
  if (capture.keptText) {
    earlierText_ = std::move(capture.keptText);
    // A moved-from optional still holds a value; the reset empties it.
    capture.keptText.reset();
    return;
  }
  // An unreadable or too-large file leaves earlierText_ empty: no overlay then.
  PlotFileRead read = ReadPlotFile(path);
  if (read.request) earlierText_ = std::move(read.request->text);
}

void CaptureHistory::AfterCapture(int n, const std::string& path, const CaptureResult& result,
                                  std::optional<std::string> wholeText) {
  for (auto& [number, capture] : captures_) {
    for (const std::string& section : result.sectionFiles) {
      if (number != n && section == capture.path) capture.replaced = true;
    }
  }
  if (FileTookItsPlace(result)) {
    Capture& capture = captures_[n];
    capture.path = path;
    capture.replaced = false;
    const bool fileIsASection = !result.sectionFiles.empty() && result.sectionFiles[0] == path;
    capture.keptText.reset();
    if (fileIsASection) capture.keptText = std::move(wholeText);
    if (earlierText_) {
      capture.previousText = std::move(*earlierText_);
      // The earlier capture had this same path, so the overlay is named after it.
      capture.previousPath = path;
    }
    last_ = n;
  }
  // Cleared even on failure, so a later capture never picks up stale text.
  earlierText_.reset();
}

PlotFileRead CaptureHistory::LastCapturePlot() const {
  const auto it = captures_.find(last_);
  if (it == captures_.end()) return {std::nullopt, Failure{FailureKind::NoCaptureToPlot, ""}};
  const Capture& capture = it->second;
  PlotFileRead read;
  if (capture.keptText) {
    read.request = plot::PlotRequest{*capture.keptText, capture.path, "", ""};
  } else {
    read = ReadPlotFile(capture.path);
  }
  if (read.request) {
    read.request->overlayText = capture.previousText;
    read.request->overlayPath = capture.previousPath;
  }
  return read;
}

}  // namespace qv
