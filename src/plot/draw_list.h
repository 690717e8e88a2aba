#pragma once

// What a plot looks like, as a list of simple drawing steps in pixels (origin
// top left, y down). The plot is computed once into such a list; each painter
// (QPainter, GDI, SVG) draws the list as it stands and decides nothing, so
// every window and every export shows the same picture.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qv::plot {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// A rectangle, filled and/or outlined.
struct Box {
  Rect rect;
  Rgb fill;
  bool filled = true;
  Rgb stroke;
  bool stroked = false;
};

// A straight line (grid, axis, tick, cursor).
struct Line {
  Point from, to;
  Rgb color;
  double width = 1;
  bool dashed = false;
};

// Points joined in order by straight lines (a channel's trace).
struct Polyline {
  std::vector<Point> points;
  Rgb color;
  double width = 1;
  // Samples denser than the pixels: the trace goes up and down each pixel
  // column between its extremes, whole-pixel strokes that look the same
  // without smoothing, which costs a painter about half of a frame's time.
  bool envelope = false;
};

enum class Anchor { Start, Middle, End };

// One line of text (UTF-8), its baseline starting, centred or ending at `at`;
// `vertical` turns it a quarter anticlockwise about `at` (a y axis's name).
struct Label {
  Point at;
  std::string text;
  Rgb color;
  Anchor anchor = Anchor::Start;
  double size = 12;  // pixels
  bool vertical = false;
};

using Item = std::variant<Box, Line, Polyline, Label>;

struct DrawList {
  double width = 0, height = 0;
  Rgb background{255, 255, 255};
  Rect plotArea;  // where the traces are drawn (what the mouse zooms and pans)
  std::vector<Item> items;  // drawn in order
};

}  // namespace qv::plot
