// The QPainter painter draws each kind of draw-list item where and how the
// list says.
#include "ui/qt/plot_painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace qv {
namespace {

QImage Paint(const plot::DrawList& list) {
  QImage image(static_cast<int>(list.width), static_cast<int>(list.height), QImage::Format_RGB32);
  image.fill(Qt::gray);  // anything the list leaves unpainted shows
  QPainter painter(&image);
  PaintDrawList(painter, list);
  return image;
}

plot::DrawList Canvas(std::vector<plot::Item> items) {
  plot::DrawList list;
  list.width = 200;
  list.height = 200;
  list.items = std::move(items);
  return list;
}

bool IsWhite(const QImage& image, int x, int y) {
  return image.pixelColor(x, y) == QColor(Qt::white);
}

// The smallest rectangle around every pixel that is not white.
QRect Ink(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!IsWhite(image, x, y)) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

TEST(PlotPainter, BoxesLinesAndTracesAreDrawnAsListed) {
  plot::Box filled;
  filled.rect = {10, 10, 20, 20};
  filled.fill = {200, 0, 0};
  plot::Box outline;
  outline.rect = {50.5, 10.5, 20, 20};
  outline.filled = false;
  outline.stroke = {0, 150, 0};
  outline.stroked = true;
  plot::Line dashed;
  dashed.from = {10, 60.5};
  dashed.to = {190, 60.5};
  dashed.dashed = true;
  plot::Line solid;
  solid.from = {10, 80.5};
  solid.to = {190, 80.5};
  plot::Polyline trace;
  // A zigzag as decimation draws it, longer than the runs it is drawn in.
  for (int i = 0; i < 20; ++i) trace.points.push_back({10.0 + 9 * i, i % 2 == 0 ? 110.0 : 150.0});
  trace.color = {0, 0, 220};
  trace.width = 2;
  const QImage image = Paint(Canvas({filled, outline, dashed, solid, trace}));

  EXPECT_EQ(image.pixelColor(0, 199), QColor(Qt::white));  // the background fills the list
  EXPECT_EQ(image.pixelColor(20, 20), QColor(200, 0, 0));
  EXPECT_TRUE(IsWhite(image, 60, 20));  // an outline only is not filled
  EXPECT_GT(image.pixelColor(50, 20).green(), image.pixelColor(50, 20).red());
  int dashGaps = 0, solidGaps = 0;
  for (int x = 12; x < 188; ++x) {
    dashGaps += IsWhite(image, x, 60);
    solidGaps += IsWhite(image, x, 80);
  }
  EXPECT_GT(dashGaps, 20);
  EXPECT_EQ(solidGaps, 0);
  for (int x : {14, 113, 176}) {  // halfway along segments 1, 12 and 19
    SCOPED_TRACE(x);
    const QColor onTrace = image.pixelColor(x, 130);
    EXPECT_GT(onTrace.blue(), 150);
    EXPECT_LT(onTrace.red(), 100);
  }
}

TEST(PlotPainter, LabelsStandWhereTheirAnchorAndTurnSay) {
  struct Case {
    plot::Anchor anchor;
    bool vertical;
    bool (*placed)(const QRect& ink);
  };
  // The anchor point is (100, 100); the text "MMMM" is about 50 pixels long.
  const Case cases[] = {
      {plot::Anchor::Start, false,
       [](const QRect& ink) { return ink.left() >= 99 && ink.right() > 130 && ink.bottom() <= 101; }},
      {plot::Anchor::Middle, false,
       [](const QRect& ink) { return std::abs(ink.center().x() - 100) <= 2 && ink.width() > 30; }},
      {plot::Anchor::End, false,
       [](const QRect& ink) { return ink.right() <= 101 && ink.left() < 70; }},
      // Turned a quarter anticlockwise: it reads upwards, left of the point.
      {plot::Anchor::Start, true,
       [](const QRect& ink) { return ink.bottom() <= 101 && ink.top() < 70 && ink.right() <= 101; }},
      {plot::Anchor::Middle, true,
       [](const QRect& ink) { return std::abs(ink.center().y() - 100) <= 2 && ink.height() > 30; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor) * 2 + c.vertical);
    plot::Label label;
    label.at = {100, 100};
    label.text = "MMMM";
    label.anchor = c.anchor;
    label.size = 16;
    label.vertical = c.vertical;
    const QRect ink = Ink(Paint(Canvas({label})));
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(c.placed(ink)) << ink.left() << "," << ink.top() << " " << ink.width() << "x"
                               << ink.height();
  }
}

}  // namespace
}  // namespace qv
