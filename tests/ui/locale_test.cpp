// Under a desktop locale with a decimal comma every number the window shows
// keeps the point. The locale must exist (scripts/setup-deps.sh generates
// it): without it the test would prove nothing, so it fails.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <string>

#include "blocks/decode.h"
#include "ui/controls.h"
#include "ui/qt/main_window.h"

namespace qv {
namespace {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : ok_(std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

TEST(DecimalCommaLocaleTest, ShownNumbersKeepThePoint) {
  DecimalCommaLocale locale;
  ASSERT_TRUE(locale.ok()) << "the locale ru_RU.UTF-8 is missing: run scripts/setup-deps.sh";
  char written[16];
  std::snprintf(written, sizeof written, "%.1f", 0.5);
  ASSERT_EQ(std::string(written), "0,5") << "the C library does not follow the locale";

  WindowFonts fonts = CreateWindowFonts();
  auto window = BuildMainWindow(fonts);
  BlockState blocks;
  LinkState link;
  blocks.Ud = 790;
  blocks.Id = 790;
  ShowMeasurements(blocks, link, window->display());
  auto* product = qobject_cast<QLabel*>(window->Control(ctl::kProductDisplay));
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->text(), " 624.1");
}

}  // namespace
}  // namespace qv
