#pragma once

// What a plot session holds, shared by the files that implement it (the
// session's input, its texts and exports).

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "plot/axis_ticks.h"
#include "plot/capture_parser.h"
#include "plot/decimation.h"
#include "plot/plot_frame.h"
#include "plot/plot_session.h"

namespace qv::plot {

inline constexpr double kFewestSamplesShown = 4;

// The file's name without its folder (either separator: paths come from both
// systems).
inline std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct PlotSession::State {
  std::string text, path;
  ParsedCapture capture;
  std::string overlayText, overlayPath;
  ParsedCapture overlay;
  bool overlayShown = true;
  CommaReading reading = CommaReading::Automatic;
  std::size_t page = 0;
  std::vector<bool> shown;
  double x0 = 0, x1 = 1;
  std::array<std::optional<std::size_t>, 2> cursors;
  Rect lastArea = PlotAreaOf(800, 500, false);  // until the first frame

  State() { capture.pages.emplace_back(); }

  const ParsedPage& Shown() const { return capture.pages[page]; }

  std::pair<double, double> FullSpan() const {
    const ParsedPage& p = Shown();
    double low = p.rows ? p.X(0) : 0, high = p.rows ? p.X(p.rows - 1) : 1;
    WidenRange(low, high);
    return {low, high};
  }

  void ResetView() {
    std::tie(x0, x1) = FullSpan();
    cursors = {};
    if (shown.size() != Shown().channels.size()) shown.assign(Shown().channels.size(), true);
  }

  // Keeps the span inside the page and a few samples wide.
  void ClampSpan() {
    const auto [low, high] = FullSpan();
    const std::size_t rows = Shown().rows;
    const double narrowest = (high - low) / static_cast<double>(rows > 1 ? rows - 1 : 1) * kFewestSamplesShown;
    double width = std::clamp(x1 - x0, std::min(narrowest, high - low), high - low);
    const double middle = (x0 + x1) / 2;
    x0 = std::clamp(middle - width / 2, low, high - width);
    x1 = x0 + width;
  }

  double XAtPixel(double px) const { return x0 + (px - lastArea.x) / lastArea.width * (x1 - x0); }

  std::size_t NearestRow(double x) const {
    const ParsedPage& p = Shown();
    if (p.rows == 0) return 0;
    if (p.x.empty()) return static_cast<std::size_t>(std::clamp(std::round(x), 0.0, static_cast<double>(p.rows - 1)));
    const auto after = std::lower_bound(p.x.begin(), p.x.end(), x);
    if (after == p.x.begin()) return 0;
    if (after == p.x.end()) return p.rows - 1;
    const std::size_t i = static_cast<std::size_t>(after - p.x.begin());
    return x - p.x[i - 1] <= p.x[i] - x ? i - 1 : i;
  }

  std::vector<std::size_t> ShownChannels() const {
    std::vector<std::size_t> channels;
    for (std::size_t c = 0; c < shown.size(); ++c) if (shown[c]) channels.push_back(c);
    return channels;
  }

  const ParsedPage* OverlayPage() const {
    if (overlayPath.empty() || !overlayShown || page >= overlay.pages.size()) return nullptr;
    return &overlay.pages[page];
  }

  std::pair<std::size_t, std::size_t> Visible() const { return VisibleRows(Shown(), x0, x1); }

  // Cursor 1 a sample on; placed in the middle of the view when not yet set.
  void MoveCursor(int step) {
    if (Shown().rows == 0) return;
    auto& cursor = cursors[0];
    if (!cursor) {
      cursor = NearestRow((x0 + x1) / 2);
    } else if (step < 0) {
      if (*cursor > 0) --*cursor;
    } else if (*cursor + 1 < Shown().rows) {
      ++*cursor;
    }
  }
};

}  // namespace qv::plot
