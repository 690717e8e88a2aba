#include "plot/decimation.h"

#include <algorithm>
#include <cmath>

namespace qv::plot {
namespace {

// Value to pixel along both axes.
struct Scale {
  double x0, xPerPixel, left;
  double yHigh, yPerPixel, top;

  explicit Scale(const TraceView& view)
      : x0(view.x0),
        xPerPixel((view.x1 - view.x0) / view.area.width),
        left(view.area.x),
        yHigh(view.yHigh),
        yPerPixel((view.yHigh - view.yLow) / view.area.height),
        top(view.area.y) {}

  double X(double x) const { return left + (x - x0) / xPerPixel; }
  double Y(double y) const { return top + (yHigh - y) / yPerPixel; }
};

// Cuts the ends of a polyline that stick out of [left, right] (the samples
// just outside the span, kept so the trace reaches the edges).
void ClipEnds(std::vector<Point>& line, double left, double right) {
  auto cut = [](Point outside, Point inside, double edge) {
    const double t = (edge - inside.x) / (outside.x - inside.x);
    return Point{edge, inside.y + t * (outside.y - inside.y)};
  };
  if (line.size() >= 2 && line[0].x < left && line[1].x >= left)
    line[0] = cut(line[0], line[1], left);
  const std::size_t n = line.size();
  if (n >= 2 && line[n - 1].x > right && line[n - 2].x <= right) {
    line[n - 1] = cut(line[n - 1], line[n - 2], right);
  }
  std::erase_if(line, [&](Point p) { return p.x < left || p.x > right; });
}

void EndLine(std::vector<std::vector<Point>>& lines, std::vector<Point>& line) {
  if (!line.empty()) lines.push_back(std::move(line));
  line.clear();
}

std::vector<std::vector<Point>> EverySample(const ParsedPage& page,
                                            const std::vector<float>& values, std::size_t first,
                                            std::size_t last, const TraceView& view) {
  const Scale scale(view);
  std::vector<std::vector<Point>> lines;
  std::vector<Point> line;
  for (std::size_t i = first > 0 ? first - 1 : 0; i < std::min(values.size(), last + 1); ++i) {
    if (std::isnan(values[i])) {
      EndLine(lines, line);
      continue;
    }
    line.push_back({scale.X(page.X(i)), scale.Y(values[i])});
  }
  EndLine(lines, line);
  for (auto& one : lines) ClipEnds(one, view.area.x, view.area.x + view.area.width);
  std::erase_if(lines, [](const std::vector<Point>& one) { return one.empty(); });
  return lines;
}

// The pixel column each row of [first, last) falls in, rising with the row.
class ColumnOfRow {
 public:
  ColumnOfRow(const ParsedPage& page, const TraceView& view, const Scale& scale)
      : page_(page),
        x0_(view.x0),
        xPerPixel_(scale.xPerPixel),
        columns_(std::max(1L, std::lround(std::ceil(view.area.width)))) {}

  long Columns() const { return columns_; }
  long operator()(std::size_t row) const {
    return std::clamp(static_cast<long>((page_.X(row) - x0_) / xPerPixel_), 0L, columns_ - 1);
  }
  // The first row of [from, last) in a column after `column`: galloping from
  // `from`, since it is near, then halving (rows stay in the cache).
  std::size_t EndOf(long column, std::size_t from, std::size_t last) const {
    std::size_t step = 1;
    while (from + step < last && (*this)(from + step) <= column) {
      from += step;
      step *= 2;
    }
    last = std::min(last, from + step);
    while (from < last) {
      const std::size_t middle = from + (last - from) / 2;
      if ((*this)(middle) <= column) {
        from = middle + 1;
      } else {
        last = middle;
      }
    }
    return from;
  }

 private:
  const ParsedPage& page_;
  double x0_, xPerPixel_;
  long columns_;
};

// The first, lowest, highest and last value of rows [begin, end) of a
// column; nothing when all are missing. They share one x, so the line covers
// lowest to highest whatever their order.
void AppendColumn(std::vector<Point>& line, double x, const std::vector<float>& values,
                  std::size_t begin, std::size_t end, const Scale& scale) {
  while (begin < end && std::isnan(values[begin])) ++begin;
  while (end > begin && std::isnan(values[end - 1])) --end;
  if (begin == end) return;
  float low = values[begin], high = low;
  for (std::size_t i = begin + 1; i < end; ++i) {
    const float v = values[i];
    low = v < low ? v : low;  // a NaN compares false and is passed over
    high = v > high ? v : high;
  }
  const float points[4] = {values[begin], low, high, values[end - 1]};
  for (std::size_t k = 0; k < 4; ++k) {
    if (k > 0 && points[k] == points[k - 1]) continue;
    line.push_back({x, scale.Y(points[k])});
  }
}

std::vector<std::vector<Point>> PerColumn(const ParsedPage& page, const std::vector<float>& values,
                                          std::size_t first, std::size_t last,
                                          const TraceView& view) {
  const Scale scale(view);
  const ColumnOfRow columnOf(page, view, scale);
  std::vector<std::vector<Point>> lines;
  std::vector<Point> line;
  for (std::size_t begin = first; begin < last;) {
    const long column = columnOf(begin);
    const std::size_t end = columnOf.EndOf(column, begin, last);
    const std::size_t before = line.size();
    AppendColumn(line, view.area.x + static_cast<double>(column) + 0.5, values, begin, end, scale);
    // A column whose rows all miss their value breaks the line.
    if (line.size() == before) EndLine(lines, line);
    begin = end;
  }
  EndLine(lines, line);
  return lines;
}

// More samples than two per pixel column: drawn from each column's extremes.
bool ManyPerColumn(std::size_t first, std::size_t last, const TraceView& view) {
  return last - first > 2 * static_cast<std::size_t>(view.area.width);
}

}  // namespace

std::pair<std::size_t, std::size_t> VisibleRows(const ParsedPage& page, double x0, double x1) {
  if (page.x.empty()) {
    const double rows = static_cast<double>(page.rows);
    const double first = std::clamp(std::ceil(x0), 0.0, rows);
    const double last = std::clamp(std::floor(x1) + 1, first, rows);
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
  }
  const auto first = std::lower_bound(page.x.begin(), page.x.end(), x0);
  const auto last = std::upper_bound(first, page.x.end(), x1);
  return {static_cast<std::size_t>(first - page.x.begin()),
          static_cast<std::size_t>(last - page.x.begin())};
}

std::vector<std::vector<Point>> TracePolylines(const ParsedPage& page,
                                               const std::vector<float>& values,
                                               const TraceView& view) {
  if (values.empty() || view.area.width <= 0 || view.area.height <= 0 || !(view.x1 > view.x0)) {
    return {};
  }
  const auto [first, last] = VisibleRows(page, view.x0, view.x1);
  if (!ManyPerColumn(first, last, view)) return EverySample(page, values, first, last, view);
  return PerColumn(page, values, first, last, view);
}

bool DrawnPerColumn(const ParsedPage& page, const TraceView& view) {
  if (view.area.width <= 0 || !(view.x1 > view.x0)) return false;
  const auto [first, last] = VisibleRows(page, view.x0, view.x1);
  return ManyPerColumn(first, last, view);
}

}  // namespace qv::plot
