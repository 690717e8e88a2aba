// Renders the window offscreen into window.png (in the working directory, or
// the path in QV_WINDOW_PICTURE) for reviewers; docs/window.png is a copy.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>

#include "ui/controls.h"
#include "ui/qt/main_window.h"

namespace qv {
namespace {

// What the window shows after "Read" from a device with typical settings.
void FillWithSampleReading(QtDisplay& display) {
  display.AddPortEntry("COM3");
  display.AddPortEntry("COM7");
  display.SelectPortEntry(0);
  const char* scales[4][6] = {{" 500", " 200", "1000", "  50", "    4", "    4"},
                              {"1000", " 500", " 200", " 100", "    4", "    4"},
                              {" 200", " 100", "  50", "  50", "    3", "    3"},
                              {"  50", "  20", "  10", "  20", "    3", "    3"}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 6; ++c) display.SetText(ctl::kConstantGridFirst + 6 * r + c, scales[r][c]);
    for (int c = 0; c < 11; ++c) {
      display.SetText(ctl::kAdjustmentGridFirst + 11 * r + c,
                      "     " + std::to_string((r * 37 + c * 23) % 256));
    }
  }
  display.SetText(ctl::kUdDisplay, " 230");
  display.SetText(ctl::kIdDisplay, " 12");
  display.SetText(ctl::kPDisplay, " 2");
  display.SetText(ctl::kFDisplay, " 50");
  display.SetText(ctl::kMIndexDisplay, "1");
  display.SetText(ctl::kProductDisplay, " 2");
  display.SetText(ctl::kDumpDisplay,
                  "0F 44 01 17 2E 45 5C 73 8A A1 B8 CF E6 \n"
                  "1A 44 25 3C 53 6A 81 98 AF C6 DD F4 0B \n"
                  "26 33 4A 61 78 8F A6 BD D4 EB 02 19 30 \n"
                  "30 33 6F 86 9D B4 CB E2 F9 10 27 3E 55 ");
  display.SetText(ctl::kSentCountDisplay, "1");
  display.SetText(ctl::kReceivedCountDisplay, "57");
}

TEST(WindowPicture, RendersTheWholeClientArea) {
  auto window = BuildMainWindow(CreateWindowFonts());
  FillWithSampleReading(window->display());
  window->resize(kClientWidth, kClientHeight);  // a small screen may have cut it
  QImage image = window->grab().toImage();
  ASSERT_EQ(image.size(), QSize(kClientWidth, kClientHeight) * image.devicePixelRatio());

  // Something was drawn besides the background.
  const QColor background = image.pixelColor(2, 2);
  int other = 0;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) other += image.pixelColor(x, y) != background;
  }
  EXPECT_GT(other, 1000);

  QString path = qEnvironmentVariable("QV_WINDOW_PICTURE", QStringLiteral("window.png"));
  EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

}  // namespace
}  // namespace qv
