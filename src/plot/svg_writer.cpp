/*
 * Turns a DrawList into one SVG text document by appending to a single growing string. WriteSvg
 * writes the XML prologue and the root element with its size and viewBox, then paints a background
 * rect over the whole canvas. It then hands each item, through std::visit, to the Write overload
 * for its type. Small helpers do the formatting: numbers are rounded to hundredths and written
 * with to_chars, so the locale has no effect; colours become six hex digits; label text is
 * escaped.
 */
#include "plot/svg_writer.h"

#include <charconv>
#include <cmath>

namespace qv::plot {
namespace {

// A coordinate to a hundredth of a pixel, never with the locale's comma.
void AppendNumber(std::string& out, double value) {
  // Rounds to hundredths: 3.14159 becomes 314.159, rounds to 314, and divides back to 3.14.
  value = std::round(value * 100) / 100;
  // Negative zero compares equal to 0 and is replaced here, so -0.001 prints as "0" rather than
  // "-0"; NaN and infinities also print as 0, so every attribute stays a number.
  if (value == 0 || !std::isfinite(value)) value = 0;
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendAttribute(std::string& out, const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendNumber(out, value);
  out += '"';
}

void AppendColor(std::string& out, const char* name, Rgb color) {
  constexpr char kHex[] = "0123456789abcdef";
  out += ' ';
  out += name;
  out += "=\"#";
  // Each channel becomes two lowercase digits, high nibble first: r = 200 gives 200 >> 4 = 12
  // ('c') and 200 & 15 = 8, so "c8".
  for (std::uint8_t c : {color.r, color.g, color.b}) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  out += '"';
}

// Text content with the characters XML reserves escaped, and control
// characters XML cannot carry left out.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Bytes at or above 0x80 pass unchanged, so UTF-8 sequences survive; tab is kept, while
        // newline, carriage return and other control bytes are dropped.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
}

void Write(std::string& out, const Box& box) {
  out += "<rect";
  AppendAttribute(out, "x", box.rect.x);
  AppendAttribute(out, "y", box.rect.y);
  AppendAttribute(out, "width", box.rect.width);
  AppendAttribute(out, "height", box.rect.height);
  // SVG fills with black by default, so an unfilled box needs an explicit fill="none".
  if (box.filled)
    AppendColor(out, "fill", box.fill);
  else
    out += " fill=\"none\"";
  // Without a stroke attribute SVG draws no outline.
  if (box.stroked) AppendColor(out, "stroke", box.stroke);
  out += "/>\n";
}

void Write(std::string& out, const Line& line) {
  out += "<line";
  AppendAttribute(out, "x1", line.from.x);
  AppendAttribute(out, "y1", line.from.y);
  AppendAttribute(out, "x2", line.to.x);
  AppendAttribute(out, "y2", line.to.y);
  AppendColor(out, "stroke", line.color);
  AppendAttribute(out, "stroke-width", line.width);
  if (line.dashed) out += " stroke-dasharray=\"4 3\"";
  out += "/>\n";
}

void Write(std::string& out, const Polyline& polyline) {
  out += "<polyline fill=\"none\"";
  AppendColor(out, "stroke", polyline.color);
  AppendAttribute(out, "stroke-width", polyline.width);
  // Envelope traces are drawn without anti-aliasing.
  if (polyline.envelope) out += " shape-rendering=\"crispEdges\"";
  out += " stroke-linejoin=\"round\" points=\"";
  // Points are written as "x,y" pairs separated by single spaces.
  for (std::size_t i = 0; i < polyline.points.size(); ++i) {
    if (i > 0) out += ' ';
    AppendNumber(out, polyline.points[i].x);
    out += ',';
    AppendNumber(out, polyline.points[i].y);
  }
  out += "\"/>\n";
}

void Write(std::string& out, const Label& label) {
  static constexpr const char* kAnchors[] = {"start", "middle", "end"};
  out += "<text";
  AppendAttribute(out, "x", label.at.x);
  AppendAttribute(out, "y", label.at.y);
  AppendColor(out, "fill", label.color);
  AppendAttribute(out, "font-size", label.size);
  out += " text-anchor=\"";
  // The anchor's enum value is used as the index, so its values must be 0, 1 and 2 in the order
  // start, middle, end.
  out += kAnchors[static_cast<int>(label.anchor)];
  out += '"';
  if (label.vertical) {
    // Rotates about the label's own point, so vertical text reads bottom to top and stays anchored
    // where it was placed.
    out += " transform=\"rotate(-90 ";
    AppendNumber(out, label.at.x);
    out += ' ';
    AppendNumber(out, label.at.y);
    out += ")\"";
  }
  out += '>';
  AppendEscaped(out, label.text);
  out += "</text>\n";
}

}  // namespace

std::string WriteSvg(const DrawList& list) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  AppendAttribute(out, "width", list.width);
  AppendAttribute(out, "height", list.height);
  out += " viewBox=\"0 0 ";
  AppendNumber(out, list.width);
  out += ' ';
  AppendNumber(out, list.height);
  out += "\" font-family=\"sans-serif\">\n";
  // The background is written first so that every item paints over it; it is filled and has no
  // stroke.
  Write(out, Box{{0, 0, list.width, list.height}, list.background, true, {}, false});
  for (const Item& item : list.items) {
    // Items are written in list order, so a later item covers an earlier one.
    std::visit([&](const auto& one) { Write(out, one); }, item);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace qv::plot
