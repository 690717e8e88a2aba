/*
 * Checks WriteSvg output with two helpers: a small XML well-formedness checker and a counter of
 * the points in each polyline. One test goes through PlotSession::Svg on a 50,000-row capture
 * whose channel names hold markup characters. The other writes one item of each kind straight from
 * a hand-built DrawList and looks for the expected attribute text.
 */
#include "plot/svg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plot/plot_session.h"

namespace qv::plot {
namespace {

// True when every tag is closed in order and text holds no bare "<" or "&"
// outside an entity: enough of XML to catch what a writer gets wrong.
bool WellFormed(const std::string& xml, std::string& why) {
  std::vector<std::string> open;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '&') {
      // An entity runs up to the next semicolon. If there is none, the string is empty, fails
      // every comparison, and counts as a bare ampersand.
      const std::size_t semi = xml.find(';', i);
      const std::string entity = xml.substr(i, semi == std::string::npos ? 0 : semi - i + 1);
      if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
          entity != "&apos;") {
        why = "bare & at " + std::to_string(i);
        return false;
      }
    }
    if (xml[i] != '<') continue;
    const std::size_t end = xml.find('>', i);
    if (end == std::string::npos) return why = "unclosed tag", false;
    const std::string tag = xml.substr(i + 1, end - i - 1);
    if (tag.find('<') != std::string::npos) return why = "< inside " + tag, false;
    // The name stops at the first space or slash, so attributes never reach the stack of open
    // tags.
    const std::string name = tag.substr(0, tag.find_first_of(" /"));
    // XML declarations and self-closing tags open nothing, so they leave the stack alone.
    if (tag.front() == '?' || tag.back() == '/') {
    } else if (tag.front() == '/') {
      // A closing tag must match the most recently opened name. Any other closing tag breaks the
      // nesting.
      if (open.empty() || open.back() != tag.substr(1)) return why = "stray " + tag, false;
      open.pop_back();
    } else {
      open.push_back(name);
    }
    // Jumps to the tag's closing bracket, so characters inside a tag are not scanned as text.
    i = end;
  }
  why = open.empty() ? "" : "not closed: " + open.back();
  return open.empty();
}

std::vector<std::size_t> PolylinePointCounts(const std::string& svg) {
  std::vector<std::size_t> counts;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
       at = svg.find("<polyline", at + 1)) {
    // The 8 skips the text points=" itself. Points are separated by single spaces, so "0,1 2.5,3"
    // has one space and two points.
    const std::size_t from = svg.find("points=\"", at) + 8, to = svg.find('"', from);
    counts.push_back(
        1 + static_cast<std::size_t>(std::count(svg.begin() + from, svg.begin() + to, ' ')));
  }
  return counts;
}

TEST(WriteSvg, ACaptureIsWellFormedNamedAndBoundedByTheWidth) {
  std::string capture = "Channels: t U<1> I&\"2\"\nCorrect\n";
  // Column two cycles 0 to 6, and column three is zero or negative, since -i % 5 keeps the sign of
  // -i.
  for (int i = 0; i < 50'000; ++i) {
    capture +=
        std::to_string(i) + " " + std::to_string(i % 7) + " " + std::to_string(-i % 5) + "\n";
  }
  capture += "End_Oscillog";
  PlotSession session;
  session.Open(capture, "qv_1.txt");
  const std::string svg = session.Svg(400, 300);
  std::string why;
  EXPECT_TRUE(WellFormed(svg, why)) << why;
  EXPECT_NE(svg.find(">U&lt;1&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">I&amp;&quot;2&quot;</text>"), std::string::npos);
  const auto counts = PolylinePointCounts(svg);
  // One polyline each for the channels after t, whose names must be escaped in the text labels.
  ASSERT_EQ(counts.size(), 2u);
  // 50,000 rows drawn 400 pixels wide must be thinned to at most 4 points per pixel column, which
  // is 1600 points.
  for (std::size_t n : counts) EXPECT_LE(n, 4u * 400);
}

TEST(WriteSvg, DrawsEachItemKind) {
  DrawList list;
  list.width = 100;
  list.height = 50;
  // Colour {255, 0, 16} becomes the fill #ff0010. The y of 1.005 is expected to print as 1. The
  // label's control byte is expected to vanish, leaving "ab".
  list.items = {Box{{1, 2, 3, 4}, {255, 0, 16}, true, {}, false},
                Line{{0, 0}, {10, 10}, {0, 0, 0}, 1, true},
                Polyline{{{0, 1.005}, {2.5, 3}}, {0, 0, 255}, 1.5},
                Label{{5, 6},
                      "a\x01"
                      "b",
                      {0, 0, 0},
                      Anchor::End,
                      12,
                      true}};
  const std::string svg = WriteSvg(list);
  std::string why;
  EXPECT_TRUE(WellFormed(svg, why)) << why;
  for (const char* part :
       {"<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#ff0010\"/>", "stroke-dasharray",
        "points=\"0,1 2.5,3\"", "text-anchor=\"end\"", "rotate(-90 5 6)\">ab</text>"}) {
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qv::plot
