#pragma once

#include "plot/draw_list.h"

class QPainter;

namespace qv {

// Draws a plot's draw list with `painter`, item by item as the list gives
// them, in the painter's pixels (the list's origin at the painter's origin).
// The list has made every choice of the picture; this only draws it.
void PaintDrawList(QPainter& painter, const plot::DrawList& list);

}  // namespace qv
