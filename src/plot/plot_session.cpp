/*
 * Carries out the session's public calls on a State held behind a unique pointer. Open and
 * SetOverlay keep the raw text and path and parse them with the current comma reading, so
 * SetCommaReading can parse them again. Zoom, pan, key and cursor input turn pixels into x values
 * through the plot area that the last Frame recorded, so input matches the size last drawn; before
 * any Frame, the area State starts with is used.
 */
#include "plot/plot_session.h"

#include <algorithm>
#include <tuple>

#include "plot/palette.h"
#include "plot/plot_session_state.h"

namespace qv::plot {
namespace {

constexpr double kKeyPanShare = 0.1;  // of the visible span per arrow key
// Each zoom key halves the span (ZoomIn) or, with the inverse 2, doubles it (ZoomOut).
constexpr double kKeyZoom = 0.5;

}  // namespace

PlotSession::PlotSession() : state_(std::make_unique<State>()) {}
PlotSession::~PlotSession() = default;
// Defaulted here because unique_ptr<State> needs the complete State type to move-assign and
// destroy.
PlotSession::PlotSession(PlotSession&&) noexcept = default;
PlotSession& PlotSession::operator=(PlotSession&&) noexcept = default;

void PlotSession::Open(std::string text, std::string path) {
  State& s = *state_;
  s.text = std::move(text);
  s.path = std::move(path);
  s.capture = ParseCapture(s.text, s.reading);
  // The page goes back to 0 before ResetView, which reads the shown page; with shown emptied,
  // ResetView gives the new page's channels fresh toggles.
  s.page = 0;
  s.shown.clear();
  s.ResetView();
}

void PlotSession::SetOverlay(std::string text, std::string path) {
  State& s = *state_;
  s.overlayText = std::move(text);
  s.overlayPath = std::move(path);
  s.overlay = s.overlayPath.empty() ? ParsedCapture{} : ParseCapture(s.overlayText, s.reading);
}

void PlotSession::SetOverlayShown(bool shown) {
  state_->overlayShown = shown;
}
bool PlotSession::HasOverlay() const {
  return !state_->overlayPath.empty();
}
bool PlotSession::OverlayShown() const {
  return state_->overlayShown;
}

void PlotSession::SetCommaReading(CommaReading reading) {
  State& s = *state_;
  if (reading == s.reading) return;
  s.reading = reading;
  s.capture = ParseCapture(s.text, reading);
  if (!s.overlayPath.empty()) s.overlay = ParseCapture(s.overlayText, reading);
  // The reparsed capture may have fewer pages, so the index is pulled down to its last page.
  s.page = std::min(s.page, s.capture.pages.size() - 1);
  s.ResetView();
}

CommaReading PlotSession::Reading() const {
  return state_->reading;
}
std::size_t PlotSession::PageCount() const {
  return state_->capture.pages.size();
}
std::size_t PlotSession::Page() const {
  return state_->page;
}

void PlotSession::ShowPage(std::size_t page) {
  State& s = *state_;
  if (page >= s.capture.pages.size() || page == s.page) return;
  s.page = page;
  s.ResetView();
}

std::vector<ChannelEntry> PlotSession::Channels() const {
  std::vector<ChannelEntry> entries;
  const ParsedPage& page = state_->Shown();
  for (std::size_t c = 0; c < page.channels.size(); ++c) {
    entries.push_back({page.names[c], ChannelColor(c), state_->shown[c]});
  }
  return entries;
}

void PlotSession::SetChannelShown(std::size_t channel, bool shown) {
  if (channel < state_->shown.size()) state_->shown[channel] = shown;
}

DrawList PlotSession::Frame(double width, double height) const {
  // Const does not reach through the unique_ptr, so Frame can still record the plot area; Svg
  // calls Draw directly and leaves the recorded area alone.
  DrawList list = state_->Draw(width, height);
  // Input comes in this frame's pixels.
  state_->lastArea = list.plotArea;
  return list;
}

void PlotSession::ZoomAt(double x, double factor) {
  State& s = *state_;
  // The negated test also rejects NaN, as well as zero and negative factors.
  if (!(factor > 0)) return;
  // Keeps the x under the pointer fixed by scaling each edge's distance from it: span 0..10,
  // pointer at x 4, factor 0.5 gives 2..7.
  const double at = s.XAtPixel(x);
  s.x0 = at - (at - s.x0) * factor;
  s.x1 = at + (s.x1 - at) * factor;
  s.ClampSpan();
}

void PlotSession::PanBy(double dx) {
  State& s = *state_;
  // The data follows the drag, so the span moves the opposite way by the same share of its width:
  // dx 80 on an 800 px area over 0..10 shifts it by -1.
  const double shift = -dx / s.lastArea.width * (s.x1 - s.x0);
  s.x0 += shift;
  s.x1 += shift;
  s.ClampSpan();
}

void PlotSession::FitAll() {
  std::tie(state_->x0, state_->x1) = state_->FullSpan();
}

void PlotSession::Key(PlotKey key) {
  State& s = *state_;
  const Rect& area = s.lastArea;
  switch (key) {
    case PlotKey::PanLeft:
      PanBy(area.width * kKeyPanShare);
      break;
    case PlotKey::PanRight:
      PanBy(-area.width * kKeyPanShare);
      break;
    case PlotKey::ZoomIn:
      ZoomAt(area.x + area.width / 2, kKeyZoom);
      break;
    case PlotKey::ZoomOut:
      ZoomAt(area.x + area.width / 2, 1 / kKeyZoom);
      break;
    case PlotKey::FitAll:
      FitAll();
      break;
    case PlotKey::PreviousPage:
      // Guarded so the unsigned page index never wraps below zero.
      if (s.page > 0) ShowPage(s.page - 1);
      break;
    case PlotKey::NextPage:
      ShowPage(s.page + 1);
      break;
    case PlotKey::CursorLeft:
    case PlotKey::CursorRight:
      s.MoveCursor(key == PlotKey::CursorRight ? 1 : -1);
      break;
  }
}

void PlotSession::SetCursor(int which, double x) {
  State& s = *state_;
  // Only cursors 0 and 1 exist, and an empty page has no row to snap to.
  if (which < 0 || which > 1 || s.Shown().rows == 0) return;
  s.cursors[static_cast<std::size_t>(which)] = s.NearestRow(s.XAtPixel(x));
}

}  // namespace qv::plot
