/*
 * Carries out the session State: the visible span x0..x1 in x units, the mapping from the last
 * frame's pixels to x, cursors kept as row indices, and the content that Draw hands to the frame
 * builder. FullSpan is the reference range: ResetView starts from it, ClampSpan keeps the span
 * inside it and no narrower than a few sample intervals, and FitAll returns to it. Because cursors
 * are rows, they stay on samples when the view changes.
 */
#include "plot/plot_session_state.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "plot/axis_ticks.h"
#include "plot/decimation.h"
#include "plot/plot_frame.h"
#include "plot/plot_texts.h"

namespace qv::plot {
namespace {

constexpr double kFewestSamplesShown = 4;

}  // namespace

std::string_view BaseName(std::string_view path) {
  // Either separator counts; a path with neither is returned whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One empty page lets Shown() return a page before anything is opened, and the 800 by 500 frame's
// area lets input map pixels before the first Frame.
PlotSession::State::State() : lastArea(PlotAreaOf(800, 500, false)) {
  capture.pages.emplace_back();
}

std::vector<std::size_t> PlotSession::State::ShownChannels() const {
  std::vector<std::size_t> channels;
  for (std::size_t c = 0; c < shown.size(); ++c) {
    if (shown[c]) channels.push_back(c);
  }
  return channels;
}

const ParsedPage* PlotSession::State::OverlayPage() const {
  if (overlayPath.empty() || !overlayShown || page >= overlay.pages.size()) return nullptr;
  return &overlay.pages[page];
}

std::pair<std::size_t, std::size_t> PlotSession::State::Visible() const {
  return VisibleRows(Shown(), x0, x1);
}

std::pair<double, double> PlotSession::State::FullSpan() const {
  const ParsedPage& p = Shown();
  // No rows starts the range at 0..1; one row gives equal ends, left for WidenRange to widen.
  double low = p.rows ? p.X(0) : 0, high = p.rows ? p.X(p.rows - 1) : 1;
  WidenRange(low, high);
  return {low, high};
}

void PlotSession::State::ResetView() {
  std::tie(x0, x1) = FullSpan();
  cursors = {};
  // Toggles survive a page change or a reparse when the channel count matches, so a hidden channel
  // stays hidden.
  if (shown.size() != Shown().channels.size()) shown.assign(Shown().channels.size(), true);
}

void PlotSession::State::ClampSpan() {
  const auto [low, high] = FullSpan();
  const std::size_t rows = Shown().rows;
  const double narrowest =
      (high - low) / static_cast<double>(rows > 1 ? rows - 1 : 1) * kFewestSamplesShown;
  // For pages with few rows, four intervals exceed the full range, so the min keeps the lower
  // bound at or below the upper, as std::clamp requires.
  const double width = std::clamp(x1 - x0, std::min(narrowest, high - low), high - low);
  const double middle = (x0 + x1) / 2;
  // The centre is kept when possible; a span that runs past an end is slid back inside low..high.
  x0 = std::clamp(middle - width / 2, low, high - width);
  x1 = x0 + width;
}

double PlotSession::State::XAtPixel(double px) const {
  return x0 + (px - lastArea.x) / lastArea.width * (x1 - x0);
}

std::size_t PlotSession::State::NearestRow(double x) const {
  const ParsedPage& p = Shown();
  if (p.rows == 0) return 0;
  // With no x values, x is taken as the row index, so rounding and clamping give the row.
  if (p.x.empty()) {
    return static_cast<std::size_t>(
        std::clamp(std::round(x), 0.0, static_cast<double>(p.rows - 1)));
  }
  // The search needs ascending x; x before the first or after the last sample snaps to the end
  // rows.
  const auto after = std::lower_bound(p.x.begin(), p.x.end(), x);
  if (after == p.x.begin()) return 0;
  if (after == p.x.end()) return p.rows - 1;
  const auto i = static_cast<std::size_t>(after - p.x.begin());
  // Ties go to the earlier row: 1.5 between samples at 1 and 2 picks the one at 1.
  return x - p.x[i - 1] <= p.x[i] - x ? i - 1 : i;
}

void PlotSession::State::MoveCursor(int step) {
  if (Shown().rows == 0) return;
  auto& cursor = cursors[0];
  if (!cursor) {
    // The first press only places the cursor at the sample nearest the view's middle; later
    // presses step one row and stop at either end.
    cursor = NearestRow((x0 + x1) / 2);
  } else if (step < 0) {
    if (*cursor > 0) --*cursor;
  } else if (*cursor + 1 < Shown().rows) {
    ++*cursor;
  }
}

DrawList PlotSession::State::Draw(double width, double height) const {
  FrameContent content;
  content.page = &Shown();
  content.overlay = OverlayPage();
  if (content.overlay) content.overlayName = BaseName(overlayPath);
  content.shown = ShownChannels();
  content.x0 = x0;
  content.x1 = x1;
  // Only cursors that are set are passed, so there may be zero, one or two rows.
  for (const auto& cursor : cursors) {
    if (cursor) content.cursorRows.push_back(*cursor);
  }
  // A capture without any number outranks an empty page, in the same order StatusText uses.
  if (!capture.hasNumbers) {
    content.message = text::kNoNumbers;
  } else if (Shown().rows == 0) {
    content.message = text::kPageHasNoNumbers;
  }
  return BuildFrame(content, width, height);
}

}  // namespace qv::plot
