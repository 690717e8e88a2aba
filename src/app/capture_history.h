#pragma once

// The oscillograms captured in this session, for the plot: each capture
// replaces qv_N.txt, so the text of the one before is kept in memory to be
// drawn behind the new one.

#include <map>
#include <optional>
#include <string>

#include "app/plot_source.h"
#include "osc/capture.h"

namespace qv {

class CaptureHistory {
 public:
  // Before capture `n` into `path`: the text of n's last capture in this
  // session (at most kPlotFileLimit bytes, else none) is taken while its file
  // still holds it.
  void BeforeCapture(int n, const std::string& path);
  // After it: a capture whose file took its place becomes the last one, and
  // the text taken before becomes its overlay. `wholeText` is the capture's
  // text as it went to the clipboard (none when it was not kept): it is kept
  // when the capture's first section took the file's name (oscillogram 1),
  // since the file then holds only that section. Section files written are
  // noted too: the first one, qv_1.txt, replaces oscillogram 1's file.
  void AfterCapture(int n, const std::string& path, const CaptureResult& result,
                    std::optional<std::string> wholeText);

  // The plot of the last capture, read from its file (or kept, see above),
  // with the previous capture of that number as its overlay; NoCaptureToPlot
  // before any capture.
  PlotFileRead LastCapturePlot() const;

 private:
  struct Capture {
    std::string path;
    bool replaced = false;  // another capture's section took the file's name
    std::optional<std::string> keptText;  // the whole capture, when the file lacks it
    std::string previousText;
    std::string previousPath;  // "" when there is no previous capture
  };

  std::map<int, Capture> captures_;
  int last_ = 0;  // the number of the last capture; 0 before any
  std::optional<std::string> earlierText_;
};

}  // namespace qv
