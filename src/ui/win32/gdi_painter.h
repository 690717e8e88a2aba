#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <vector>

#include "plot/draw_list.h"

namespace qv {

// Draws a plot's draw list with GDI onto `dc`, item by item as it stands:
// boxes, lines (dashed where marked), traces, and labels anchored at their
// baseline, vertical ones through a font turned a quarter anticlockwise.
void PaintDrawList(HDC dc, const plot::DrawList& list);

// The draw list painted off screen and copied onto `dc` at `origin` in one
// step, so that a zoom or a pan replaces the picture without flicker.
void PaintDrawListBuffered(HDC dc, POINT origin, const plot::DrawList& list);

// The draw list painted into memory: width × height pixels, rows top down,
// each pixel 0x00RRGGBB. Empty when GDI cannot make the bitmap.
struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> values;
};
Pixels RenderDrawList(const plot::DrawList& list);

}  // namespace qv
