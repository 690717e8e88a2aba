// Renders the plot window offscreen on the simulated device's capture of
// oscillogram 3 into plot.png (in the working directory, or the path in
// QV_PLOT_PICTURE) for reviewers; docs/plot.png is a copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "sim/engine.h"
#include "ui/qt/plot_canvas.h"
#include "ui/qt/plot_window.h"

namespace qv {
namespace {

TEST(PlotPicture, ShowsTheSimulatedCaptureWithTwoCursors) {
  PlotWindow window([](const std::string&) { return PlotFileRead{}; });
  const sim::Bytes capture = sim::DefaultOscillogram(3);
  window.ShowPlot({std::string(capture.begin(), capture.end()), "/tmp/qv_3.txt", "", ""});
  window.resize(960, 680);
  QWidget* canvas = window.canvas();
  canvas->grab();  // the clicks are in the pixels of the frame last drawn
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 3, canvas->height() / 2));
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(canvas->width() * 2 / 3, canvas->height() / 2));
  QApplication::processEvents();  // the layout follows the longer texts
  const QImage image = window.grab().toImage();

  // The picture holds more than the background: traces, axes and texts.
  const QColor background = canvas->grab().toImage().pixelColor(1, 1);
  int other = 0;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) other += image.pixelColor(x, y) != background;
  }
  EXPECT_GT(other, 2000);

  const QString path = qEnvironmentVariable("QV_PLOT_PICTURE", QStringLiteral("plot.png"));
  EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

}  // namespace
}  // namespace qv
