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
  if (line.size() >= 2 && line[0].x < left && line[1].x >= left) line[0] = cut(line[0], line[1], left);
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

std::vector<std::vector<Point>> EverySample(const ParsedPage& page, const std::vector<float>& values,
                                            std::size_t first, std::size_t last,
                                            const TraceView& view) {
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

// One pixel column's samples: first, minimum, maximum and last, by row.
struct ColumnSummary {
  std::size_t first = 0, min = 0, max = 0, last = 0;
  bool any = false;
  bool missing = false;  // a row of the column has no value: the line breaks there

  void Add(std::size_t row, const std::vector<float>& values) {
    if (!any) {
      first = min = max = row;
      any = true;
    }
    if (values[row] < values[min]) min = row;
    if (values[row] > values[max]) max = row;
    last = row;
  }

  void AppendTo(std::vector<Point>& line, double x, const std::vector<float>& values,
                const Scale& scale) const {
    std::size_t rows[4] = {first, std::min(min, max), std::max(min, max), last};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k > 0 && rows[k] == rows[k - 1]) continue;
      line.push_back({x, scale.Y(values[rows[k]])});
    }
  }
};

std::vector<std::vector<Point>> PerColumn(const ParsedPage& page, const std::vector<float>& values,
                                          std::size_t first, std::size_t last,
                                          const TraceView& view) {
  const Scale scale(view);
  const long columns = std::max(1L, std::lround(std::ceil(view.area.width)));
  std::vector<std::vector<Point>> lines;
  std::vector<Point> line;
  ColumnSummary summary;
  long column = 0;
  auto flush = [&] {
    if (summary.any) summary.AppendTo(line, view.area.x + column + 0.5, values, scale);
    else if (summary.missing) EndLine(lines, line);
    summary = {};
  };
  for (std::size_t i = first; i < last; ++i) {
    const long at = std::clamp(static_cast<long>((page.X(i) - view.x0) / scale.xPerPixel), 0L,
                               columns - 1);
    while (column < at) {
      flush();
      ++column;
    }
    if (std::isnan(values[i])) summary.missing = true;
    else summary.Add(i, values);
  }
  flush();
  EndLine(lines, line);
  return lines;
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
  if (last - first <= 2 * static_cast<std::size_t>(view.area.width)) {
    return EverySample(page, values, first, last, view);
  }
  return PerColumn(page, values, first, last, view);
}

}  // namespace qv::plot
