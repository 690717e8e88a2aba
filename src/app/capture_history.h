#pragma once

// The oscillograms captured in this session, for the plot: each capture
// replaces qv_N.txt, so the text of the one before is kept in memory to be
// drawn behind the new one.

#include <map>
#include <string>

#include "app/plot_source.h"
#include "osc/capture.h"

namespace qv {

class CaptureHistory {
 public:
  // Before capture `n` into `path`: the text of n's last capture in this
  // session (at most kPlotFileLimit bytes, else none) is read while its file
  // still holds it.
  void BeforeCapture(int n, const std::string& path);
  // After it: a capture whose file took its place becomes the last one, and
  // the text read before becomes its overlay. Section files it wrote are noted
  // too: the first one, qv_1.txt, replaces the file of oscillogram 1.
  void AfterCapture(int n, const std::string& path, const CaptureResult& result);

  // The plot of the last capture, read from its file, with the previous
  // capture of that number as its overlay; NoCaptureToPlot before any capture.
  PlotFileRead LastCapturePlot() const;

 private:
  struct Capture {
    std::string path;
    bool replaced = false;  // another capture's section took the file's name
    std::string previousText;
    std::string previousPath;  // "" when there is no previous capture
  };

  std::map<int, Capture> captures_;
  int last_ = 0;  // the number of the last capture; 0 before any
  std::string earlierText_;
  bool earlierKept_ = false;
};

}  // namespace qv
