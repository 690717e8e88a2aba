/*
 * Builds the picture of one page, an optional overlay page and a visible span as a draw list.
 * BuildFrame either centres a message alone or splits the shown channels between a left y axis
 * and, when needed, a right one. It then appends the grid and ticks, the overlay's lighter traces,
 * the page's traces, the dashed cursors, the frame outline and the legend, in that order, so later
 * items paint over earlier ones. Each channel's axis range is its page range merged with the
 * overlay's.
 */
#include "plot/plot_frame.h"

#include <algorithm>
#include <cmath>

#include "plot/axis_ticks.h"
#include "plot/decimation.h"
#include "plot/palette.h"
#include "plot/plot_texts.h"

namespace qv::plot {
namespace {

// These are pixel margins around the plot area; the wider right margin is used only when a right
// axis needs room for its tick labels.
constexpr double kLeftMargin = 64, kRightMargin = 16, kRightAxisMargin = 64;
constexpr double kTopMargin = 28, kBottomMargin = 36;
constexpr double kTickSize = 11, kLegendSize = 12;
constexpr double kCharWidth = 7;        // a rough width of a legend character
constexpr double kAxisRatio = 10;       // ranges further apart get a second axis
constexpr double kRangePadding = 0.04;  // of the range, above and below

// Which channels are drawn against the right axis, and both axes' ranges.
struct Axes {
  std::vector<bool> onRight;  // by position in FrameContent::shown
  ValueRange left{0, 0}, right{0, 0};
  bool hasRight = false;
};

// A NaN low marks a range with no values, so merging returns the other range whole.
ValueRange Merge(ValueRange a, ValueRange b) {
  if (std::isnan(a.low)) return b;
  if (std::isnan(b.low)) return a;
  return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

ValueRange ChannelRange(const FrameContent& content, std::size_t channel) {
  ValueRange range = content.page->ranges[channel];
  if (content.overlay && channel < content.overlay->ranges.size()) {
    range = Merge(range, content.overlay->ranges[channel]);
  }
  return range;
}

// This is the channel's largest magnitude, 0 when it has no values; it only ranks channels against
// each other.
double SizeOf(ValueRange range) {
  return std::isnan(range.low) ? 0 : std::max(std::abs(range.low), std::abs(range.high));
}

// A little room above and below, so no trace runs along the frame.
ValueRange Padded(ValueRange range) {
  WidenRange(range.low, range.high);
  // If the widening leaves 0..100 unchanged, the room is 100 * 0.04 = 4, which gives -4..104.
  const double room = (range.high - range.low) * kRangePadding;
  return {range.low - room, range.high + room};
}

// A channel goes to the right axis when ten times its magnitude is below the largest. With largest
// 500, a channel peaking at 40 (400 < 500) goes right and one at 60 (600) stays left. The largest
// channel itself never goes right.
Axes SplitAxes(const FrameContent& content) {
  Axes axes;
  double largest = 0;
  for (std::size_t ch : content.shown)
    largest = std::max(largest, SizeOf(ChannelRange(content, ch)));
  // Both sides start empty, so the first Merge on each side takes that channel's range as it is.
  const ValueRange none{NAN, NAN};
  ValueRange left = none, right = none;
  for (std::size_t ch : content.shown) {
    const ValueRange range = ChannelRange(content, ch);
    const bool small = SizeOf(range) * kAxisRatio < largest;
    axes.onRight.push_back(small);
    (small ? right : left) = Merge(small ? right : left, range);
    axes.hasRight = axes.hasRight || small;
  }
  axes.left = Padded(left);
  axes.right = Padded(right);
  return axes;
}

double YPixel(const Rect& area, ValueRange range, double value) {
  return area.y + (range.high - value) / (range.high - range.low) * area.height;
}

double XPixel(const Rect& area, const FrameContent& content, double x) {
  return area.x + (x - content.x0) / (content.x1 - content.x0) * area.width;
}

void DrawYAxis(DrawList& list, const Rect& area, ValueRange range, bool right) {
  // This asks for about one tick per 60 pixels of height, at least 2; 300 pixels asks for 5.
  const Ticks ticks =
      RoundTicks(range.low, range.high, std::max(2, static_cast<int>(area.height / 60)));
  const double edge = right ? area.x + area.width : area.x;
  for (double value : ticks.values) {
    const double y = YPixel(area, range, value);
    // Only the left axis draws grid lines, so two axes never lay two sets of horizontal lines.
    if (!right) list.items.push_back(Line{{area.x, y}, {area.x + area.width, y}, kGrid});
    list.items.push_back(Line{{edge, y}, {edge + (right ? 4 : -4), y}, kInk});
    list.items.push_back(Label{{edge + (right ? 6 : -6), y + 4},
                               FormatTick(value, ticks.step),
                               kInk,
                               right ? Anchor::Start : Anchor::End,
                               kTickSize});
  }
}

void DrawXAxis(DrawList& list, const Rect& area, const FrameContent& content) {
  const Ticks ticks =
      RoundTicks(content.x0, content.x1, std::max(2, static_cast<int>(area.width / 90)));
  const double bottom = area.y + area.height;
  for (double value : ticks.values) {
    const double x = XPixel(area, content, value);
    list.items.push_back(Line{{x, area.y}, {x, bottom}, kGrid});
    list.items.push_back(Line{{x, bottom}, {x, bottom + 4}, kInk});
    list.items.push_back(
        Label{{x, bottom + 16}, FormatTick(value, ticks.step), kInk, Anchor::Middle, kTickSize});
  }
  const std::string& name = content.page->xName;
  // The x axis's name sits under the axis's right end; a page without an x column gets the
  // sample-index text.
  list.items.push_back(Label{{area.x + area.width, bottom + 32},
                             name.empty() ? text::kSampleIndex : name,
                             kInk,
                             Anchor::End,
                             kTickSize});
}

void DrawTraces(DrawList& list, const Rect& area, const FrameContent& content, const Axes& axes,
                const ParsedPage& page, bool lighter) {
  for (std::size_t k = 0; k < content.shown.size(); ++k) {
    const std::size_t ch = content.shown[k];
    // The overlay can have fewer channels than the page, and a shown channel it lacks is skipped.
    if (ch >= page.channels.size()) continue;
    // onRight is indexed by position in shown (k), not by channel number.
    const ValueRange range = axes.onRight[k] ? axes.right : axes.left;
    const TraceView view{content.x0, content.x1, range.low, range.high, area};
    const Rgb color = lighter ? Lighter(ChannelColor(ch)) : ChannelColor(ch);
    const bool envelope = DrawnPerColumn(page, view);
    for (auto& points : TracePolylines(page, page.channels[ch], view)) {
      list.items.push_back(Polyline{std::move(points), color, 1.0, envelope});
    }
  }
}

void DrawCursors(DrawList& list, const Rect& area, const FrameContent& content) {
  for (std::size_t k = 0; k < content.cursorRows.size(); ++k) {
    const double x = XPixel(area, content, content.page->X(content.cursorRows[k]));
    // A cursor outside the visible span gets no line, but the others keep their number k + 1 from
    // their place in the list.
    if (x < area.x || x > area.x + area.width) continue;
    list.items.push_back(Line{{x, area.y}, {x, area.y + area.height}, kCursorColor, 1, true});
    list.items.push_back(
        Label{{x + 3, area.y + 12}, std::to_string(k + 1), kCursorColor, Anchor::Start, kTickSize});
  }
}

// The width counts UTF-8 code points by skipping continuation bytes (10xxxxxx), at kCharWidth
// each; a two-byte Cyrillic letter counts as one character, 7 pixels.
double TextWidth(const std::string& text) {
  const auto chars = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return static_cast<double>(chars) * kCharWidth;
}

// Entries run left to right across the top margin: a coloured sample line, the name, then 16
// pixels of gap. With two axes, each name gets an arrow toward its axis.
void DrawLegend(DrawList& list, const Rect& area, const FrameContent& content, const Axes& axes) {
  double x = area.x;
  const double y = kTopMargin / 2 + 4;
  for (std::size_t k = 0; k < content.shown.size(); ++k) {
    const std::size_t ch = content.shown[k];
    const Rgb color = ChannelColor(ch);
    list.items.push_back(Line{{x, y - 4}, {x + 18, y - 4}, color, 2});
    std::string name = content.page->names[ch];
    if (axes.hasRight) name += axes.onRight[k] ? " \xE2\x86\x92" : " \xE2\x86\x90";  // → ←
    list.items.push_back(Label{{x + 22, y}, name, kInk, Anchor::Start, kLegendSize});
    x += 22 + TextWidth(name) + 16;
  }
  if (content.overlay) {
    list.items.push_back(Line{{x, y - 4}, {x + 18, y - 4}, Lighter(kCursorColor), 2});
    list.items.push_back(
        Label{{x + 22, y}, text::kOverlay + content.overlayName, kInk, Anchor::Start, kLegendSize});
  }
}

void DrawMessage(DrawList& list, const std::string& message) {
  list.items.push_back(Label{{list.width / 2, list.height / 2}, message, kInk, Anchor::Middle, 14});
}

}  // namespace

Rect PlotAreaOf(double width, double height, bool rightAxis) {
  const double right = rightAxis ? kRightAxisMargin : kRightMargin;
  return Rect{kLeftMargin, kTopMargin, std::max(1.0, width - kLeftMargin - right),
              std::max(1.0, height - kTopMargin - kBottomMargin)};
}

DrawList BuildFrame(const FrameContent& content, double width, double height) {
  DrawList list;
  list.width = width;
  list.height = height;
  // A message, a missing page or a page without rows draws only the centred message, which may be
  // empty; the plot area is still set, as if there were no right axis.
  if (!content.message.empty() || !content.page || content.page->rows == 0) {
    list.plotArea = PlotAreaOf(width, height, false);
    DrawMessage(list, content.message);
    return list;
  }
  const Axes axes = SplitAxes(content);
  const Rect area = PlotAreaOf(width, height, axes.hasRight);
  list.plotArea = area;
  DrawYAxis(list, area, axes.left, false);
  if (axes.hasRight) DrawYAxis(list, area, axes.right, true);
  DrawXAxis(list, area, content);
  // The overlay is drawn first so the page's traces cover it; the outline comes after the traces
  // and cursors, so it stays on top.
  if (content.overlay) DrawTraces(list, area, content, axes, *content.overlay, true);
  DrawTraces(list, area, content, axes, *content.page, false);
  DrawCursors(list, area, content);
  list.items.push_back(Box{area, {}, false, kInk, true});
  DrawLegend(list, area, content, axes);
  return list;
}

}  // namespace qv::plot
