#include "plot/decimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace qv::plot {
namespace {

// A page of `rows` samples on the sample index, one channel.
ParsedPage IndexPage(std::vector<float> values) {
  ParsedPage page;
  page.rows = values.size();
  page.names = {"a"};
  page.channels = {std::move(values)};
  return page;
}

std::vector<float> Noise(std::size_t rows) {
  std::vector<float> values(rows);
  std::uint32_t state = 12345;
  for (float& v : values) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return values;
}

std::size_t PointCount(const std::vector<std::vector<Point>>& lines) {
  std::size_t n = 0;
  for (const auto& line : lines) n += line.size();
  return n;
}

TEST(Decimation, AOneSampleSpikeAmongAMillionIsDrawn) {
  std::vector<float> values(1'000'000, 0.0f);
  values[654'321] = 1.0f;
  values[123'457] = -1.0f;
  const ParsedPage page = IndexPage(std::move(values));
  const TraceView view{0, 999'999, -1, 1, Rect{0, 0, 1920, 1000}};
  const auto lines = TracePolylines(page, page.channels[0], view);
  double top = 1e9, bottom = -1e9;
  for (const auto& line : lines) {
    for (Point p : line) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  EXPECT_DOUBLE_EQ(top, 0);        // value 1 at the top edge
  EXPECT_DOUBLE_EQ(bottom, 1000);  // value -1 at the bottom edge
  EXPECT_LE(PointCount(lines), 4u * 1920);
  EXPECT_TRUE(DrawnPerColumn(page, view));  // painted as a column envelope
}

// Every pixel column holds exactly the minimum and maximum of its samples,
// whole view and zoomed in (where the last visible row shares the last column).
TEST(Decimation, EachColumnHasItsExactMinimumAndMaximum) {
  const ParsedPage page = IndexPage(Noise(100'000));
  const std::vector<float>& values = page.channels[0];
  struct Span {
    double x0, x1, width;
  };
  for (const Span span : {Span{0, 100'000, 1000}, Span{25'000, 75'000, 500}}) {
    SCOPED_TRACE(span.x0);
    const TraceView view{span.x0, span.x1, -0.5, 0.5, Rect{10, 20, span.width, 100}};
    std::map<double, std::pair<double, double>> drawn;  // column centre -> highest y, lowest y
    const auto lines = TracePolylines(page, values, view);
    for (const auto& line : lines) {
      for (Point p : line) {
        auto [it, added] = drawn.try_emplace(p.x, p.y, p.y);
        it->second = {std::min(it->second.first, p.y), std::max(it->second.second, p.y)};
      }
    }
    const double perColumn = (span.x1 - span.x0) / span.width;
    const auto last = std::min<std::size_t>(values.size() - 1, static_cast<std::size_t>(span.x1));
    std::map<double, std::pair<float, float>> expected;  // column centre -> min, max
    for (std::size_t i = static_cast<std::size_t>(span.x0); i <= last; ++i) {
      const double column = std::min(span.width - 1, std::floor((i - span.x0) / perColumn));
      auto [it, added] = expected.try_emplace(10 + column + 0.5, values[i], values[i]);
      it->second = {std::min(it->second.first, values[i]), std::max(it->second.second, values[i])};
    }
    ASSERT_EQ(drawn.size(), expected.size());
    for (const auto& [x, range] : expected) {
      const auto pixelY = [](float v) { return 20 + (0.5 - v) * 100; };
      EXPECT_NEAR(drawn[x].first, pixelY(range.second), 1e-9) << x;
      EXPECT_NEAR(drawn[x].second, pixelY(range.first), 1e-9) << x;
    }
    EXPECT_LE(PointCount(lines), 4 * static_cast<std::size_t>(span.width));
  }
}

// Zoomed in past the samples, each is drawn where it is and the trace is cut
// at the edges; a missing value breaks it.
TEST(Decimation, FewSamplesAreDrawnWhereTheyAreAndCutAtTheEdges) {
  const ParsedPage page = IndexPage({0, 10, NAN, 30, 40, 50});
  const TraceView view{0.5, 4.5, 0, 100, Rect{0, 0, 400, 100}};
  EXPECT_FALSE(DrawnPerColumn(page, view));  // sample by sample, smoothed
  const auto lines = TracePolylines(page, page.channels[0], view);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0][0].x, 0);  // cut between samples 0 and 1
  EXPECT_DOUBLE_EQ(lines[0][0].y, 95);
  EXPECT_DOUBLE_EQ(lines[0][1].x, 50);
  ASSERT_EQ(lines[1].size(), 3u);
  EXPECT_DOUBLE_EQ(lines[1][0].x, 250);
  EXPECT_DOUBLE_EQ(lines[1][2].x, 400);  // cut between samples 4 and 5
  EXPECT_DOUBLE_EQ(lines[1][2].y, 55);
}

}  // namespace
}  // namespace qv::plot
