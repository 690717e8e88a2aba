#include "ui/qt/fonts.h"

#include <QStringList>

namespace qv {
namespace {

// "@Arial Unicode MS" names the vertical-writing variant of a Windows face;
// no other system knows that name, so the plain Arial stands in for it.
QStringList SansFaces() {
  return {"Arial", "Liberation Sans", "Arimo"};
}
QStringList SerifFaces() {
  return {"Times New Roman", "Liberation Serif", "Tinos"};
}
// Windows maps "MS Shell Dlg 2" to its dialog face; elsewhere a face of
// Arial's widths keeps the captions inside their boxes, which the wider
// desktop defaults (DejaVu Sans) would not.
QStringList DialogFaces() {
  return {"MS Shell Dlg 2", "Tahoma", "Liberation Sans", "Arial", "Arimo"};
}

QFont MakeFont(const QStringList& faces, QFont::StyleHint hint, int points, QFont::Weight weight) {
  QFont font;
  font.setFamilies(faces);
  font.setStyleHint(hint);
  font.setPixelSize(PointsToPixels(points));
  font.setWeight(weight);
  return font;
}

}  // namespace

WindowFonts CreateWindowFonts() {
  WindowFonts fonts;
  fonts.main = MakeFont(SansFaces(), QFont::SansSerif, 10, QFont::Bold);
  fonts.smallBold = MakeFont(SerifFaces(), QFont::Serif, 9, QFont::Bold);
  fonts.smallBold2 = MakeFont(SerifFaces(), QFont::Serif, 9, QFont::Bold);
  fonts.small = MakeFont(SerifFaces(), QFont::Serif, 9, QFont::Normal);
  fonts.dialog = MakeFont(DialogFaces(), QFont::SansSerif, 8, QFont::Normal);
  return fonts;
}

const QFont& FontFor(const WindowFonts& fonts, FontId id) {
  switch (id) {
    case FontId::kMain:
      return fonts.main;
    case FontId::kSmallBold:
      return fonts.smallBold;
    case FontId::kSmallBold2:
      return fonts.smallBold2;
    case FontId::kSmall:
      return fonts.small;
    case FontId::kDefault:
      break;
  }
  return fonts.dialog;
}

}  // namespace qv
