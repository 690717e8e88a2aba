// Renders the window offscreen into window.png (in the working directory, or
// the path in QV_WINDOW_PICTURE) for reviewers, and the open port list into
// ports.png (or QV_PORTS_PICTURE); docs/window.png and docs/ports.png are
// copies.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPainter>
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

// A desk with three USB adapters and a built-in port, described as the system
// describes them.
void FillWithDescribedPorts(QtDisplay& display) {
  display.AddDescribedPortEntry("ttyACM0", "STM32 Virtual ComPort (0483:5740, 205E3072524B)");
  display.AddDescribedPortEntry("ttyUSB0", "FT232R USB UART (0403:6001, A5XK3RJT)");
  display.AddDescribedPortEntry("ttyUSB1",
                                "CP2102 USB to UART Bridge Controller (10c4:ea60, 0001)");
  display.AddDescribedPortEntry("ttyS0", "");
  display.SelectPortEntry(1);
}

TEST(WindowPicture, RendersTheOpenPortList) {
  auto window = BuildMainWindow(CreateWindowFonts());
  window->resize(kClientWidth, kClientHeight);
  window->move(0, 0);
  FillWithDescribedPorts(window->display());
  QComboBox* combo = window->PortCombo();
  combo->showPopup();
  QApplication::processEvents();
  QWidget* popup = combo->view()->window();
  ASSERT_TRUE(popup->isVisible());

  // The window's top left with the open list drawn over it where it shows.
  const QPoint at = window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
  const QRect shown =
      QRect(QPoint(0, 0), QSize(at.x() + popup->width() + 20, at.y() + popup->height() + 20))
          .intersected(window->rect());
  QPixmap picture = window->grab(shown);
  QPainter painter(&picture);
  painter.drawPixmap(at, popup->grab());
  painter.end();
  combo->hidePopup();
  EXPECT_GT(popup->width(), combo->width() * 3);  // the descriptions are shown whole

  QString path = qEnvironmentVariable("QV_PORTS_PICTURE", QStringLiteral("ports.png"));
  EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

}  // namespace
}  // namespace qv
