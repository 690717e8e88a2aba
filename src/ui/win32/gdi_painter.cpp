/*
 * Turns a plot draw list into GDI calls, visiting each item in list order and handing it to the
 * Draw overload for its kind, so later items paint over earlier ones. Pens, brushes and bitmaps
 * are made for one step and deleted after it, while label fonts are cached in a LabelFonts for one
 * painting and freed with it. PaintDrawList paints directly and restores the text settings it
 * changes. The buffered painter wraps it around a memory bitmap copied to the screen, and the
 * renderer wraps it around a 32-bit DIB read back as pixel values.
 */
#include "ui/win32/gdi_painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <variant>

#include "ui/win32/wide_text.h"

namespace qv {
namespace {

int Px(double value) {
  // Rounds half away from zero, so 2.5 becomes 3 and -2.5 becomes -3; every coordinate and size
  // passes through here.
  return static_cast<int>(std::lround(value));
}

COLORREF ColorOf(plot::Rgb rgb) {
  return RGB(rgb.r, rgb.g, rgb.b);
}

// A GDI object selected into a device context for one drawing step, and put
// back and deleted after it.
class Selected {
 public:
  // The previous object is taken at construction so the destructor can put it back before
  // deleting, since an object still selected into a DC must not be deleted.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

HPEN MakePen(plot::Rgb color, double width, bool dashed) {
  LOGBRUSH brush{BS_SOLID, ColorOf(color), 0};
  const DWORD style = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_ROUND | (dashed ? PS_DASH : PS_SOLID);
  // A width that rounds below one pixel, such as 0.4, is drawn one pixel wide; flat end caps stop
  // lines short of extending past their end points.
  return ExtCreatePen(style, static_cast<DWORD>(std::max(1, Px(width))), &brush, 0, nullptr);
}

// The fonts of the labels, one per size and direction, for one painting.
class LabelFonts {
 public:
  LabelFonts() = default;
  ~LabelFonts() {
    for (auto& entry : fonts_) DeleteObject(entry.second);
  }
  LabelFonts(const LabelFonts&) = delete;
  LabelFonts& operator=(const LabelFonts&) = delete;

  HFONT For(double size, bool vertical) {
    // Sizes are keyed after rounding, so 9.6 and 10.4 share the 10-pixel font.
    const std::pair<int, bool> key{std::max(1, Px(size)), vertical};
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    // Escapement and orientation in tenths of a degree, anticlockwise.
    const int angle = vertical ? 900 : 0;
    // The negative height asks GDI for a character height in pixels rather than a cell height.
    HFONT font = CreateFontW(-key.first, 0, angle, angle, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    fonts_.emplace(key, font);
    return font;
  }

 private:
  std::map<std::pair<int, bool>, HFONT> fonts_;
};

void Draw(HDC dc, const plot::Box& box, LabelFonts&) {
  // Each edge is rounded on its own: a box at x 0.4 with width 1.2 spans pixels 0 to 2, where
  // rounding the width alone would give 1.
  const RECT rect{Px(box.rect.x), Px(box.rect.y), Px(box.rect.x + box.rect.width),
                  Px(box.rect.y + box.rect.height)};
  if (box.filled) {
    HBRUSH brush = CreateSolidBrush(ColorOf(box.fill));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
  if (box.stroked) {
    Selected pen(dc, MakePen(box.stroke, 1, false));
    // The null brush keeps Rectangle from filling the interior again over the fill drawn above.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
  }
}

void Draw(HDC dc, const plot::Line& line, LabelFonts&) {
  Selected pen(dc, MakePen(line.color, line.width, line.dashed));
  MoveToEx(dc, Px(line.from.x), Px(line.from.y), nullptr);
  LineTo(dc, Px(line.to.x), Px(line.to.y));
}

void Draw(HDC dc, const plot::Polyline& trace, LabelFonts&) {
  // A trace with fewer than two points has no segment and draws nothing.
  if (trace.points.size() < 2) return;
  std::vector<POINT> points;
  points.reserve(trace.points.size());
  for (const plot::Point& p : trace.points) points.push_back({Px(p.x), Px(p.y)});
  Selected pen(dc, MakePen(trace.color, trace.width, false));
  Polyline(dc, points.data(), static_cast<int>(points.size()));
}

UINT AlignOf(plot::Anchor anchor) {
  switch (anchor) {
    case plot::Anchor::Middle:
      return TA_BASELINE | TA_CENTER;
    case plot::Anchor::End:
      return TA_BASELINE | TA_RIGHT;
    case plot::Anchor::Start:
      break;
  }
  // Start, and any value the switch does not list, aligns left.
  return TA_BASELINE | TA_LEFT;
}

void Draw(HDC dc, const plot::Label& label, LabelFonts& fonts) {
  const std::wstring text = Utf8ToWide(label.text);
  if (text.empty()) return;
  HGDIOBJ oldFont = SelectObject(dc, fonts.For(label.size, label.vertical));
  SetTextAlign(dc, AlignOf(label.anchor));
  SetTextColor(dc, ColorOf(label.color));
  TextOutW(dc, Px(label.at.x), Px(label.at.y), text.data(), static_cast<int>(text.size()));
  SelectObject(dc, oldFont);
}

}  // namespace

void PaintDrawList(HDC dc, const plot::DrawList& list) {
  const RECT whole{0, 0, Px(list.width), Px(list.height)};
  HBRUSH background = CreateSolidBrush(ColorOf(list.background));
  FillRect(dc, &whole, background);
  DeleteObject(background);
  // Transparent mode keeps label text from painting a background box behind itself.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = GetTextAlign(dc);
  const COLORREF oldColor = GetTextColor(dc);
  LabelFonts fonts;
  for (const plot::Item& item : list.items) {
    std::visit([&](const auto& step) { Draw(dc, step, fonts); }, item);
  }
  SetTextColor(dc, oldColor);
  SetTextAlign(dc, oldAlign);
  SetBkMode(dc, oldMode);
}

void PaintDrawListBuffered(HDC dc, POINT origin, const plot::DrawList& list) {
  const int width = std::max(1, Px(list.width));
  const int height = std::max(1, Px(list.height));
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  // If either object is missing, the list is painted straight onto dc with the viewport moved to
  // origin, so it lands in the same place.
  if (!memory || !bitmap) {
    // Without memory for the buffer the picture is still drawn, if flickering.
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    POINT old{};
    SetViewportOrgEx(dc, origin.x, origin.y, &old);
    PaintDrawList(dc, list);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  PaintDrawList(memory, list);
  // The whole picture is copied in one step, so the screen never shows it half painted.
  BitBlt(dc, origin.x, origin.y, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

Pixels RenderDrawList(const plot::DrawList& list) {
  Pixels pixels;
  const int width = Px(list.width);
  const int height = Px(list.height);
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory && bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintDrawList(memory, list);
    // Queued drawing must reach the DIB bits before they are copied out.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // The count is widened before multiplying, so a large width × height does not overflow int.
    pixels.values.assign(first, first + static_cast<std::size_t>(width) * height);
    pixels.width = width;
    pixels.height = height;
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  // The top byte is cleared so each value is exactly 0x00RRGGBB, whatever GDI left there.
  for (std::uint32_t& value : pixels.values) value &= 0x00FFFFFFu;
  return pixels;
}

}  // namespace qv
