// Every failure the core reports, as the window's message box shows it.

#include "ui/failure_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using K = FailureKind;

TEST(FailureText, EachKindHasItsBox) {
  const std::string path = "/tmp/капт/qv_1.txt";
  struct Case {
    FailureKind kind;
    std::string detail;
    std::string title;
    std::string text;
    MessageIcon icon;
  };
  // The failure's fields stand apart: a Failure nested in each case makes
  // MinGW's GCC take its string for possibly uninitialised.
  const std::vector<Case> cases = {
      {K::NoLink, "", "", text::kNoLink, MessageIcon::Error},
      {K::PortOpenFailed, "ttyUSB0", "", "Не удалось открыть порт : ttyUSB0.", MessageIcon::Error},
      {K::NoDeviceAnswer, "", text::kErrorTitle, text::kNoDeviceAnswer, MessageIcon::Error},
      // The file dialogs' boxes name no file, and show no icon.
      {K::FileOpenFailed, path, text::kErrorTitle, text::kFileOpenFailed, MessageIcon::None},
      {K::BadFileFormat, path, text::kErrorTitle, text::kBadFileFormat, MessageIcon::None},
      {K::FileSaveFailed, path, text::kErrorTitle, text::kFileSaveFailed, MessageIcon::None},
      {K::CreateFileFailed, path, "", text::kCreateFileFailed + path, MessageIcon::Error},
      {K::WriteFileFailed, path, "", text::kWriteFileFailed + path, MessageIcon::Error},
      // The journal's reason is qvctl's to print; the box says only that it failed.
      {K::JournalFailed, "disk full", text::kErrorTitle, text::kJournalFailed, MessageIcon::Error},
      {K::GuideOpenFailed, "C:\\qv\\guide.html", "",
       "Не удалось открыть руководство : C:\\qv\\guide.html", MessageIcon::Error},
      {K::PlotFileReadFailed, path, "", text::kPlotFileReadFailed + path, MessageIcon::Error},
      {K::PlotFileTooLarge, path, "", text::kPlotFileTooLarge + path, MessageIcon::Error},
      {K::NoCaptureToPlot, "", "", "Осциллограмма ещё не снята.", MessageIcon::None},
  };
  for (const Case& c : cases) {
    const Failure failure{c.kind, c.detail};
    const WindowText box = WindowMessage(failure);
    EXPECT_EQ(box.title, c.title) << c.text;
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.icon, c.icon) << c.text;

    // A display shows the same box for it, unless it says failures its own way.
    RecordingDisplay display;
    display.ShowFailure(failure);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].text, c.text);
    EXPECT_EQ(display.messages[0].icon, c.icon);
  }
}

}  // namespace
}  // namespace qv
