// The plot window and its way in from the main window, offscreen.
#include "ui/qt/plot_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>
#include <utility>
#include <variant>

#include "ui/controls.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/qt/main_window.h"
#include "ui/qt/plot_canvas.h"

namespace qv {
namespace {

constexpr int kSections = 3;

// A capture as the simulated device sends it: channel names before the
// first section, then sections of "t Ud Id" rows.
std::string CaptureText() {
  // Three header lines come before the sections; the "Channels" line names the three columns that
  // every row below carries.
  std::string text = "qv oscillogram 3\nChannels: t Ud Id\nSamples: 8 per section\n";
  for (int section = 1; section <= kSections; ++section) {
    text += "Correct " + std::to_string(section) + " of 3\n";
    // Ud stays within 850..889 because (row * 7 + section) % 40 runs 0..39, and Id stays within
    // 900..1099. For example, row 2 of section 1 gives Ud = 850 + 15 = 865 and Id = 900 + 62 =
    // 962.
    for (int row = 0; row < 8; ++row) {
      text += std::to_string(row) + " " + std::to_string(850 + (row * 7 + section) % 40) + " " +
              std::to_string(900 + (row * 31) % 200) + "\n";
    }
    // Each section is closed by End_Oscillog before the next "Correct" line opens another.
    text += "End_Oscillog\n";
  }
  return text;
}

// The file path is the second field. The two empty strings leave the last two fields, which
// DISABLED_PictureOfTheWindow fills with a second capture and its path, unset here.
plot::PlotRequest CaptureRequest(const std::string& path) {
  return {CaptureText(), path, "", ""};
}

std::size_t PolylineCount(const plot::DrawList& list) {
  std::size_t count = 0;
  // holds_alternative yields a bool, so each polyline adds 1 and every other item kind adds 0.
  for (const plot::Item& item : list.items) count += std::holds_alternative<plot::Polyline>(item);
  return count;
}

// Every trace's points, to compare two pictures.
std::vector<std::vector<std::pair<double, double>>> Traces(const plot::DrawList& list) {
  std::vector<std::vector<std::pair<double, double>>> traces;
  for (const plot::Item& item : list.items) {
    // Only polylines are collected, so boxes, lines and labels never affect a comparison of two
    // pictures.
    if (const auto* trace = std::get_if<plot::Polyline>(&item)) {
      // There is one inner vector per polyline, in list order. Two results are equal only when the
      // trace order and every coordinate match exactly.
      auto& points = traces.emplace_back();
      for (const plot::Point& point : trace->points) points.emplace_back(point.x, point.y);
    }
  }
  return traces;
}

// The zoom test uses this total to see that fewer points are drawn once the span narrows.
std::size_t PointCount(const plot::DrawList& list) {
  std::size_t count = 0;
  for (const auto& trace : Traces(list)) count += trace.size();
  return count;
}

// 120 angle-delta units make one notch, so notches = 3 sends 360. A positive y turns away from the
// user. sendEvent delivers the event synchronously, before the next line runs.
void Wheel(QWidget* widget, QPoint at, int notches) {
  QWheelEvent wheel(at, widget->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

// Where Tab goes from `widget`, its enabled state aside.
QWidget* NextTabStop(QWidget* widget) {
  // The walk skips widgets without Tab focus but ignores whether they are enabled. It stops on
  // coming back to `widget`, so a chain with no other tab stop returns `widget` itself instead of
  // looping.
  QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

QString AccessibleName(QObject* object) {
  // A missing accessible interface gives an empty QString, so a check against a non-empty expected
  // name fails rather than dereferencing null.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

std::string ReadAll(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, which then fails the find and equality checks.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

class PlotWindowTest : public testing::Test {
 protected:
  // The read callback records each requested path in readPaths and returns whatever nextRead holds
  // at that moment. Tests therefore set nextRead before calling OpenFile or OpenOverlayFile.
  PlotWindowTest()
      : window([this](const std::string& path) {
          readPaths.push_back(path);
          return nextRead;
        }) {}

  // The fixed size and the grab that follows come before any input, so clicks land on pixels of
  // the frame that was actually drawn.
  void ShowCapture() {
    window.ShowPlot(CaptureRequest(folder.filePath("qv_3.txt").toStdString()));
    window.resize(900, 640);
    // Input is in the pixels of the frame last drawn.
    window.canvas()->grab();
  }
  plot::DrawList Shown() const {
    // The session builds the same draw list at the canvas's current size. Because the frame
    // depends on size, it must be taken after the resize in ShowCapture.
    return window.session().Frame(window.canvas()->width(), window.canvas()->height());
  }
  QString Utf8(const std::string& text) const { return QString::fromStdString(text); }

  // QTemporaryDir removes the folder and every exported file when the fixture is destroyed.
  QTemporaryDir folder;
  PlotFileRead nextRead;
  std::vector<std::string> readPaths;
  // The window is declared last, so it is built after the members its callback reaches through
  // `this` and destroyed before them.
  PlotWindow window;
};

TEST_F(PlotWindowTest, OpensOnlyWhenAskedShowsItsFilePagesAndChannelsAndEscClosesIt) {
  EXPECT_FALSE(window.isVisible());
  ShowCapture();
  EXPECT_TRUE(window.isVisible());
  // The title begins with the file name only, not the temporary folder's path.
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("qv_3.txt")));
  EXPECT_TRUE(window.filesLabel()->text().contains(QStringLiteral("qv_3.txt")));

  EXPECT_EQ(window.pageSelector()->count(), kSections);
  EXPECT_TRUE(window.pageSelector()->isEnabled());
  QStringList channels;
  for (QCheckBox* toggle : window.channelToggles()) channels << toggle->text();
  EXPECT_TRUE(channels.contains(QStringLiteral("Ud"))) << channels.join(',').toStdString();
  EXPECT_TRUE(channels.contains(QStringLiteral("Id"))) << channels.join(',').toStdString();
  // The keyboard reaches the toggles where they stand, before the overlay switch.
  EXPECT_EQ(NextTabStop(window.channelToggles().back()), window.overlayToggle());
  // The canvas shares a stacked widget with the "no numbers" message, and currentWidget tells
  // which of the two is up.
  auto* picture = qobject_cast<QStackedWidget*>(window.canvas()->parentWidget());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->currentWidget(), window.canvas());

  window.activateWindow();
  // The Escape key is sent only once the window is active; the wait fails the test instead of
  // sending keys nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(PlotWindowTest, AChannelToggleTakesItsTraceOutOfThePictureAndBack) {
  ShowCapture();
  ASSERT_FALSE(window.channelToggles().empty());
  const std::size_t traces = PolylineCount(Shown());
  ASSERT_GT(traces, 0u);
  QCheckBox* first = window.channelToggles().front();
  first->click();
  // Hiding one channel removes exactly one polyline, because without an overlay each shown channel
  // is one trace.
  EXPECT_EQ(PolylineCount(Shown()), traces - 1);
  EXPECT_FALSE(window.session().Channels().front().shown);
  first->click();
  EXPECT_EQ(PolylineCount(Shown()), traces);
}

TEST_F(PlotWindowTest, PageKeysOnThePictureMoveTheSelectorAndTheSelectorMovesThePage) {
  ShowCapture();
  window.canvas()->setFocus();
  QTest::keyClick(window.canvas(), Qt::Key_PageDown);
  // Pages are counted from zero, so one Page Down from the first page gives page 1 and selector
  // index 1.
  EXPECT_EQ(window.session().Page(), 1u);
  EXPECT_EQ(window.pageSelector()->currentIndex(), 1);
  window.pageSelector()->setCurrentIndex(2);
  // setCurrentIndex alone does not emit activated, which fires on a user's choice. The signal is
  // emitted by hand to stand for that choice.
  emit window.pageSelector()->activated(2);
  EXPECT_EQ(window.session().Page(), 2u);
}

TEST_F(PlotWindowTest, ClicksSetTheCursorsWhoseTextsScreenReadersRead) {
  ShowCapture();
  const QPoint middle = window.canvas()->rect().center();
  // A plain click sets one cursor and a Shift click, 80 pixels to the right, sets the other. With
  // both set, there are measurements between them.
  QTest::mouseClick(window.canvas(), Qt::LeftButton, {}, middle);
  QTest::mouseClick(window.canvas(), Qt::LeftButton, Qt::ShiftModifier, middle + QPoint(80, 0));
  const std::string cursors = window.session().CursorText();
  EXPECT_FALSE(cursors.empty());
  EXPECT_EQ(window.cursorLabel()->text(), Utf8(cursors));
  EXPECT_EQ(AccessibleName(window.cursorLabel()), Utf8(cursors));
  EXPECT_EQ(AccessibleName(window.measurementsLabel()), Utf8(window.session().MeasurementsText()));
  EXPECT_FALSE(window.measurementsLabel()->text().isEmpty());
  EXPECT_EQ(AccessibleName(window.canvas()), QString::fromUtf8(text::kPlotCanvas));
  for (QCheckBox* toggle : window.channelToggles()) {
    EXPECT_EQ(AccessibleName(toggle), toggle->text());
  }
}

TEST_F(PlotWindowTest, TheWheelZoomsInADragPansWithoutMovingACursorAndHomeShowsAll) {
  ShowCapture();
  QWidget* canvas = window.canvas();
  const plot::DrawList whole = Shown();
  const QPoint middle = canvas->rect().center();
  // Three notches of +120 each zoom in around the middle.
  Wheel(canvas, middle, 3);  // away from the user: closer
  const plot::DrawList zoomed = Shown();
  EXPECT_LT(PointCount(zoomed), PointCount(whole));

  const std::string noCursor = window.session().CursorText();
  // The press, two moves and release form a drag. The check below shows it pans without being
  // taken as a click that places a cursor.
  QTest::mousePress(canvas, Qt::LeftButton, {}, middle);
  QTest::mouseMove(canvas, middle + QPoint(40, 0));
  QTest::mouseMove(canvas, middle + QPoint(80, 0));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, middle + QPoint(80, 0));
  EXPECT_NE(Traces(Shown()), Traces(zoomed));
  EXPECT_EQ(window.session().CursorText(), noCursor);

  // Home must restore the whole-capture traces point for point, not just roughly.
  QTest::keyClick(canvas, Qt::Key_Home);
  EXPECT_EQ(Traces(Shown()), Traces(whole));
}

TEST_F(PlotWindowTest, ExportsWriteWhatIsShownAndAFolderThatIsNotThereIsAFailure) {
  ShowCapture();
  const QString png = folder.filePath("plot.png");
  // nullopt means the export succeeded; a Failure describes what went wrong.
  ASSERT_EQ(window.ExportPng(png.toStdString()), std::nullopt);
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), window.canvas()->size());

  const QString svg = folder.filePath("plot.svg");
  ASSERT_EQ(window.ExportSvg(svg.toStdString()), std::nullopt);
  EXPECT_NE(ReadAll(svg).find("<svg"), std::string::npos);
  const QString csv = folder.filePath("plot.csv");
  ASSERT_EQ(window.ExportCsv(csv.toStdString()), std::nullopt);
  EXPECT_EQ(ReadAll(csv), window.session().Csv());

  // The "no folder" subfolder does not exist in the temporary folder, so creating the file fails,
  // and the failure's detail carries the path as given.
  const std::string nowhere = folder.filePath("no folder/plot.png").toStdString();
  const std::optional<Failure> failure = window.ExportPng(nowhere);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, FailureKind::CreateFileFailed);
  EXPECT_EQ(failure->detail, nowhere);
}

TEST_F(PlotWindowTest, ACaptureWithoutNumbersSaysSoInsteadOfAnEmptyFrame) {
  // The text has no numeric rows, so there is nothing to draw.
  window.ShowPlot({"qv oscillogram 1\nno data today\n", "/captures/qv_1.txt", "", ""});
  auto* picture = qobject_cast<QStackedWidget*>(window.canvas()->parentWidget());
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture->currentWidget(), window.canvas());
  const auto* message = qobject_cast<QLabel*>(picture->currentWidget());
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->text().isEmpty());
  EXPECT_EQ(message->text(), Utf8(window.session().StatusText()));
}

TEST_F(PlotWindowTest, AFileThatCannotBeReadIsReportedAndThePlotStays) {
  ShowCapture();
  // The callback returns this failure for the next read.
  nextRead.failure = Failure{FailureKind::PlotFileReadFailed, "/gone/qv_9.txt"};
  QString shown;
  // The message box is modal and would block OpenFile. The zero-delay timer fires inside its event
  // loop, records the text and accepts the box. If no modal box appears, `shown` stays empty and
  // the comparison below fails.
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  window.OpenFile("/gone/qv_9.txt");
  EXPECT_EQ(readPaths, std::vector<std::string>{"/gone/qv_9.txt"});
  EXPECT_EQ(shown, Utf8(WindowMessage(*nextRead.failure).text));
  // The title still names the earlier file, so a failed read leaves the shown plot in place.
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("qv_3.txt")));
}

TEST_F(PlotWindowTest, AnOverlayFileIsShownAndCanBeSwitchedOff) {
  ShowCapture();
  // The overlay switch stays disabled until an overlay file has been loaded.
  EXPECT_FALSE(window.overlayToggle()->isEnabled());
  // The overlay read returns the same capture text under another path.
  nextRead.request = CaptureRequest("/captures/before/qv_3.txt");
  window.OpenOverlayFile("/captures/before/qv_3.txt");
  EXPECT_TRUE(window.session().HasOverlay());
  EXPECT_TRUE(window.overlayToggle()->isEnabled());
  EXPECT_TRUE(window.overlayToggle()->isChecked());
  const std::size_t withOverlay = PolylineCount(Shown());
  window.overlayToggle()->click();
  EXPECT_FALSE(window.session().OverlayShown());
  // Switching the overlay off removes its traces only, so fewer polylines remain than with it on.
  EXPECT_LT(PolylineCount(Shown()), withOverlay);
}

// Notes what the main window reports about the plot.
struct PlotAskedCount : WindowEvents {
  void ControlChosen(int) override {}
  void CloseAsked() override {}
  // The stop key is never reported as handled.
  bool StopKeyPressed() override { return false; }
  void PortListOpening() override {}
  // Only PlotAsked is counted; the other hooks do nothing.
  void PlotAsked() override { ++asked; }
  int asked = 0;
};

TEST(MainWindowPlotEntry, F7AndTheContextMenuOfTheOscillogramButtonsAndUsbWindowAskForThePlot) {
  auto window = BuildMainWindow(CreateWindowFonts());
  PlotAskedCount events;
  window->SetEvents(&events);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // F7 goes to the window's handle and must ask for the plot once.
  QTest::keyClick(window->windowHandle(), Qt::Key_F7);
  EXPECT_EQ(events.asked, 1);

  std::vector<int> withEntry{ctl::kDumpDisplay};
  // The loop covers every number from kOscillogramButton1 through kOscillogramButton6 inclusive,
  // plus the dump display.
  for (int n = ctl::kOscillogramButton1; n <= ctl::kOscillogramButton6; ++n) withEntry.push_back(n);
  for (int number : withEntry) {
    SCOPED_TRACE(number);
    QWidget* control = window->Control(number);
    // With ActionsContextMenu, the widget's actions list is its context menu, so the single action
    // checked below is the whole menu.
    EXPECT_EQ(control->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(control->actions().size(), 1);
    QAction* entry = control->actions().front();
    EXPECT_EQ(entry->text(), QStringLiteral("Показать график"));
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_F7));
    entry->trigger();
  }
  // The expected count is one request from F7 plus one for each triggered entry.
  EXPECT_EQ(events.asked, 1 + static_cast<int>(withEntry.size()));
  // Elsewhere there is no such entry.
  EXPECT_TRUE(window->Control(ctl::kReadButton)->actions().isEmpty());
}

}  // namespace
}  // namespace qv
