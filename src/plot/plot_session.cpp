#include "plot/plot_session.h"

#include "plot/svg_writer.h"

namespace qv::plot {

struct PlotSession::State {
  std::string text, path, overlayText, overlayPath;
  bool overlayShown = true;
  CommaReading reading = CommaReading::Automatic;
};

PlotSession::PlotSession() : state_(std::make_unique<State>()) {}
PlotSession::~PlotSession() = default;
PlotSession::PlotSession(PlotSession&&) noexcept = default;
PlotSession& PlotSession::operator=(PlotSession&&) noexcept = default;

void PlotSession::Open(std::string text, std::string path) {
  state_->text = std::move(text);
  state_->path = std::move(path);
}
void PlotSession::SetOverlay(std::string text, std::string path) {
  state_->overlayText = std::move(text);
  state_->overlayPath = std::move(path);
}
void PlotSession::SetOverlayShown(bool shown) { state_->overlayShown = shown; }
bool PlotSession::HasOverlay() const { return !state_->overlayPath.empty(); }
bool PlotSession::OverlayShown() const { return state_->overlayShown; }
void PlotSession::SetCommaReading(CommaReading reading) { state_->reading = reading; }
CommaReading PlotSession::Reading() const { return state_->reading; }
std::size_t PlotSession::PageCount() const { return 1; }
std::size_t PlotSession::Page() const { return 0; }
void PlotSession::ShowPage(std::size_t) {}
std::vector<std::string> PlotSession::PageNames() const { return {"1"}; }
std::vector<ChannelEntry> PlotSession::Channels() const { return {}; }
void PlotSession::SetChannelShown(std::size_t, bool) {}
DrawList PlotSession::Frame(double width, double height) const {
  DrawList list;
  list.width = width;
  list.height = height;
  list.plotArea = Rect{0, 0, width, height};
  return list;
}
void PlotSession::ZoomAt(double, double) {}
void PlotSession::PanBy(double) {}
void PlotSession::FitAll() {}
void PlotSession::Key(PlotKey) {}
void PlotSession::SetCursor(int, double) {}
std::string PlotSession::FilesText() const { return state_->path; }
std::string PlotSession::CursorText() const { return ""; }
std::string PlotSession::MeasurementsText() const { return ""; }
std::string PlotSession::StatusText() const { return ""; }
bool PlotSession::HasNumbers() const { return false; }
std::string PlotSession::Csv() const { return ""; }
std::string PlotSession::Svg(double width, double height) const {
  return WriteSvg(Frame(width, height));
}

}  // namespace qv::plot
