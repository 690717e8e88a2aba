#pragma once

#include <QFont>

#include "ui/control_table.h"

namespace qv {

// The window's fonts. The layout is measured in pixels of a 96-DPI screen, so
// every size is turned into pixels at that resolution (Qt scales pixels and
// fonts together on denser screens).
struct WindowFonts {
  QFont main;        // 10 pt bold sans: Arial stands in for the Windows-only "@Arial Unicode MS"
  QFont smallBold;   // 9 pt bold serif
  QFont smallBold2;  // the same again, a font of its own
  QFont small;       // 9 pt regular serif
  QFont dialog;      // the platform's dialog font at 8 pt, for every other control
};

// Needs a QGuiApplication. Faces that are not installed fall back to
// metric-compatible ones (Liberation Sans for Arial, Liberation Serif for
// Times New Roman) and then to the platform's sans or serif face.
WindowFonts CreateWindowFonts();

const QFont& FontFor(const WindowFonts& fonts, FontId id);

// Pixel height of a size in points on a 96-DPI screen, rounded as Windows does.
constexpr int PointsToPixels(int points) {
  return (points * 96 + 36) / 72;
}

}  // namespace qv
