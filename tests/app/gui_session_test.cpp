// The whole program through its real window, offscreen, against the simulated
// device on a pseudo-terminal: clicks by control number, dialogs answered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>

#include "app/application.h"
#include "app/gui/program.h"
#include "link/hex.h"
#include "sim/engine.h"
#include "sim/pty_device.h"
#include "support/quiet_sleeper.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/qt/main_window.h"
#include "ui/qt/plot_window.h"

namespace qv {
namespace {

class GuiSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Start());
    device.engine().SetRecord({0, 253, 100, 50, 126});
    ASSERT_TRUE(folder.isValid());
  }
  // The session keeps step with `device` (and those added to `quiet`) unless
  // it is given the real sleeper (`sleeper` null).
  void Start(const std::vector<std::string>& portsFirst, Sleeper* sleeper) {
    program = std::make_unique<Program>(portsFirst, folder.path().toStdString() + "/", "", sleeper);
  }
  void Start(const std::vector<std::string>& portsFirst) { Start(portsFirst, &quiet); }
  QWidget* W(int n) { return program->window().Control(n); }
  std::string Text(int n) { return qobject_cast<QLabel*>(W(n))->text().toStdString(); }
  void Click(int n) { qobject_cast<QAbstractButton*>(W(n))->click(); }
  void ChoosePort(int index) {
    QComboBox* combo = program->window().PortCombo();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Runs `answer` on the next modal widget of type T once it is open (the
  // program may pump events before it opens the dialog).
  template <typename T>
  static void WhenModal(std::function<void(T&)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
      if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        answer(*w);
      }
    });
    timer->start();
  }
  // Answers the next file dialog with `file` ("" = cancel).
  void AnswerNextFileDialog(const QString& file) {
    WhenModal<QFileDialog>([file](QFileDialog& dialog) {
      if (file.isEmpty()) {
        dialog.reject();
      } else {
        dialog.selectFile(file);
        static_cast<QDialog&>(dialog).accept();
      }
    });
  }
  static std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }
  void RecordNextMessage() {
    WhenModal<QMessageBox>([this](QMessageBox& box) {
      messages.push_back(box.text().toStdString());
      box.accept();
    });
  }

  sim::PtyDevice device;
  test::QuietSleeper quiet{{&device}};
  QTemporaryDir folder;
  std::unique_ptr<Program> program;
  std::vector<std::string> messages;
};

TEST_F(GuiSessionTest, TechniciansWholeSession) {
  Start({device.PortPath()});
  QComboBox* combo = program->window().PortCombo();
  ASSERT_GE(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0).toStdString(), device.PortPath());
  EXPECT_EQ(device.engine().CommandCount(), 0);

  ChoosePort(0);
  Click(ctl::kReadButton);
  const sim::Blocks own = sim::DefaultBlocks();
  EXPECT_EQ(Text(69), "2500");  // Sc_Id of block 1
  EXPECT_EQ(Text(ctl::kUdDisplay), " 999");
  EXPECT_EQ(Text(92), "     " + std::to_string(own[2]));  // R_0 of block 1

  Click(ctl::kBlockOption1 + 1);      // row "1"
  Click(ctl::kFieldOptionFirst + 7);  // "f_7"
  Click(ctl::kIncrementButton);
  EXPECT_EQ(device.engine().GetBlock(1)[9], own[13 + 9] + 1);
  EXPECT_EQ(Text(110), "     " + std::to_string((own[13 + 9] + 1) * 40));

  Click(ctl::kUpdatingButton);
  EXPECT_EQ(device.engine().AcceptedWrites().size(), 2u);

  Click(ctl::kResetButton);
  EXPECT_EQ(Text(110), "     0");
  device.engine().ClearLogs();
  Click(ctl::kIncrementButton);  // reloads first, then writes the device's own blocks
  auto log = device.engine().CommandLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], kReadCommand);
  EXPECT_EQ(log[1], kWriteCommand);
  ASSERT_EQ(device.engine().AcceptedWrites().size(), 1u);
  EXPECT_EQ(device.engine().AcceptedWrites()[0][13 + 9], own[13 + 9] + 1);

  const QString file = folder.filePath("bench");
  AnswerNextFileDialog(file);
  Click(ctl::kSaveDiskButton);
  EXPECT_TRUE(std::filesystem::exists((file + ".ini").toStdString()));
  AnswerNextFileDialog(file + ".ini");
  Click(ctl::kOpenButton);
  EXPECT_EQ(device.engine().AcceptedWrites().size(), 2u);

  Click(ctl::kSaveFlashButton);
  EXPECT_EQ(Text(ctl::kDumpDisplay), std::string("07 ") + sim::kDefaultFlashText);

  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_TRUE(std::filesystem::exists(folder.filePath("qv_2.txt").toStdString()));
  EXPECT_TRUE(std::filesystem::exists(folder.filePath("qv_1(1).txt").toStdString()));

  Click(ctl::kClearButton);
  EXPECT_EQ(Text(ctl::kSentCountDisplay), "0");
  EXPECT_EQ(Text(ctl::kDumpDisplay), "   ");
  EXPECT_TRUE(messages.empty());

  Click(ctl::kExitButton);  // the port is closed: it can be opened again
  EXPECT_TRUE(OpenPort(device.PortPath(), 256, 256));
}

TEST_F(GuiSessionTest, WithoutAPort) {
  Start({});
  for (int control : {ctl::kReadButton, ctl::kUpdatingButton, ctl::kSaveFlashButton}) {
    RecordNextMessage();
    Click(control);
  }
  Click(ctl::kIncrementButton);  // no block chosen: nothing, no message
  Click(ctl::kDecrementButton);
  RecordNextMessage();
  Click(ctl::kOscillogramButton1 + 3);
  EXPECT_EQ(Text(ctl::kDumpDisplay), "4");
  EXPECT_EQ(messages, std::vector<std::string>(4, text::kNoLink));
  EXPECT_EQ(Text(110), "");
}

TEST_F(GuiSessionTest, PortSelection) {
  sim::PtyDevice second;
  sim::PtyDevice third;
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(third.Start());
  quiet.Also(second);
  quiet.Also(third);
  Start({device.PortPath(), second.PortPath(), third.PortPath()});

  ChoosePort(0);
  Click(ctl::kReadButton);
  EXPECT_EQ(device.engine().CommandCount(), 1);

  RecordNextMessage();
  ChoosePort(0);  // the open port again: refused, and it stays in use
  Click(ctl::kReadButton);
  EXPECT_EQ(device.engine().CommandCount(), 2);

  ChoosePort(1);  // a second port replaces the first
  Click(ctl::kReadButton);
  EXPECT_EQ(second.engine().CommandCount(), 1);
  EXPECT_TRUE(OpenPort(device.PortPath(), 256, 256));  // the first was closed

  PortHandle held = OpenPort(third.PortPath(), 256, 256);  // taken by another program
  ASSERT_TRUE(held);
  RecordNextMessage();
  ChoosePort(2);
  Click(ctl::kReadButton);
  EXPECT_EQ(second.engine().CommandCount(), 2);

  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], text::kPortOpenFailed + device.PortPath() + ".");
  EXPECT_EQ(messages[1], text::kPortOpenFailed + third.PortPath() + ".");
}

// "Exit" and the close box each end the running event loop with exit code 0
// and the port closed.
TEST_F(GuiSessionTest, ExitAndTheCloseBoxEndTheEventLoop) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Exit");
    Start({device.PortPath()});
    ChoosePort(0);
    QTimer::singleShot(0, [&] {
      if (closeBox) {
        program->window().close();
      } else {
        Click(ctl::kExitButton);
      }
    });
    // Should the loop not end, this ends it and the test fails instead of hanging.
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      forced = true;
      QCoreApplication::exit(1);
    });
    guard.start(10000);
    EXPECT_EQ(program->Run(), 0);
    EXPECT_FALSE(forced);
    EXPECT_TRUE(OpenPort(device.PortPath(), 256, 256));
    program.reset();
  }
}

TEST_F(GuiSessionTest, PortListIsReadAfreshWhenItOpens) {
  const std::string later = folder.filePath("ttyLATER").toStdString();
  Start({device.PortPath(), later});
  QComboBox* combo = program->window().PortCombo();
  ASSERT_EQ(combo->findText(QString::fromStdString(later)), -1);
  ChoosePort(0);

  // Plugged in after start-up: listed once the list is opened again, and the
  // chosen (and open) port stays chosen.
  sim::PtyDevice second({.link = later});
  ASSERT_TRUE(second.Start());
  quiet.Also(second);
  combo->showPopup();
  combo->hidePopup();
  EXPECT_EQ(combo->findText(QString::fromStdString(later)), 1);
  EXPECT_EQ(combo->currentText().toStdString(), device.PortPath());
  Click(ctl::kReadButton);
  EXPECT_EQ(device.engine().CommandCount(), 1);
  EXPECT_EQ(second.engine().CommandCount(), 0);
  EXPECT_TRUE(messages.empty());
}

// A device that keeps sending an oscillogram: Escape or its button again stops
// the capture, which keeps what arrived and leaves the window answering;
// "Exit", the close box, SIGTERM, SIGHUP and SIGINT stop it and then end the
// program.
TEST_F(GuiSessionTest, EndlessCaptureStopsWhenTheUserAsks) {
  sim::PtyOptions paced;
  paced.lineTime = true;  // about 1920 bytes a second: minutes of oscillogram
  const std::string line = "1234;5678;90\n";
  auto stream = std::make_shared<sim::Bytes>();
  while (stream->size() < (1u << 20)) stream->insert(stream->end(), line.begin(), line.end());
  constexpr int kTwo = ctl::kOscillogramButton1 + 1;

  struct Case {
    const char* what;
    std::function<void()> ask;
    bool ends;  // the program ends
  };
  const Case cases[] = {
      {"Escape",
       [&] {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(W(ctl::kReadButton), &escape);
       },
       false},
      {"same button", [&] { Click(kTwo); }, false},
      {"Exit", [&] { Click(ctl::kExitButton); }, true},
      {"close box", [&] { program->window().close(); }, true},
      {"SIGTERM", [] { std::raise(SIGTERM); }, true},
      {"SIGHUP", [] { std::raise(SIGHUP); }, true},
      {"SIGINT", [] { std::raise(SIGINT); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::PtyDevice sender(paced);  // one per case: a stopped device goes on sending
    ASSERT_TRUE(sender.Start());
    sender.engine().SetOscillogram(2, stream);
    std::filesystem::remove(folder.filePath("qv_2.txt").toStdString());
    // Real pauses: a paced device that never stops is never quiet, and what
    // is checked here holds at any speed.
    Start({sender.PortPath()}, nullptr);
    ChoosePort(0);
    QTimer::singleShot(500, c.ask);
    // Should the capture not stop, the device hangs up, which ends it too.
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      forced = true;
      sender.Stop();
    });
    guard.start(10000);
    if (c.ends) {
      QTimer::singleShot(0, [&] { Click(kTwo); });
      EXPECT_EQ(program->Run(), 0);
    } else {
      Click(kTwo);
    }
    guard.stop();
    ASSERT_FALSE(forced);

    // What arrived went to the capture file, ended as the idle limit ends it.
    const std::string captured = ReadFile(folder.filePath("qv_2.txt"));
    ASSERT_GT(captured.size(), 1u);
    EXPECT_LT(captured.size(), 100000u);
    EXPECT_EQ(captured.back(), 't');
    EXPECT_EQ(captured.substr(0, captured.size() - 1),
              std::string(stream->begin(), stream->begin() + captured.size() - 1));
    if (!c.ends) {
      Click(ctl::kClearButton);  // the window answers
      EXPECT_EQ(Text(ctl::kSentCountDisplay), "0");
    }
    program.reset();
  }
}


TEST_F(GuiSessionTest, APlotFileGivenAtStartOpensInThePlotWindow) {
  const QString saved = folder.filePath("saved.txt");
  {
    const sim::Bytes capture = sim::DefaultOscillogram(2);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(capture.data()), static_cast<qint64>(capture.size()));
  }
  program = std::make_unique<Program>(std::vector<std::string>{}, folder.path().toStdString() + "/",
                                      "", &quiet, saved.toStdString());
  EXPECT_FALSE(program->plotWindow().isVisible());
  bool shown = false;
  QString title;
  QTimer::singleShot(0, [&] {
    shown = program->plotWindow().isVisible();
    title = program->plotWindow().windowTitle();
    Click(ctl::kExitButton);
  });
  EXPECT_EQ(program->Run(), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(title.startsWith(QStringLiteral("saved.txt"))) << title.toStdString();
}

TEST_F(GuiSessionTest, F7ShowsThePlotOfTheLastCaptureWithTheOneBeforeAsOverlay) {
  Start({device.PortPath()});
  ChoosePort(0);
  QAction* showPlot = nullptr;
  for (QAction* action : program->window().actions()) {
    if (action->shortcut() == QKeySequence(Qt::Key_F7)) showPlot = action;
  }
  ASSERT_NE(showPlot, nullptr);
  PlotWindow& plot = program->plotWindow();

  RecordNextMessage();
  showPlot->trigger();  // nothing captured yet
  EXPECT_EQ(messages, std::vector<std::string>{text::kNoCaptureToPlot});
  EXPECT_FALSE(plot.isVisible());

  constexpr int kThree = ctl::kOscillogramButton1 + 2;
  Click(kThree);
  showPlot->trigger();
  EXPECT_TRUE(plot.isVisible());
  EXPECT_TRUE(plot.windowTitle().startsWith(QStringLiteral("qv_3.txt")));
  EXPECT_EQ(plot.pageSelector()->count(), 3);
  QStringList channels;
  for (QCheckBox* toggle : plot.channelToggles()) channels << toggle->text();
  EXPECT_EQ(channels, (QStringList{QStringLiteral("Ud"), QStringLiteral("Id")}));
  EXPECT_FALSE(plot.session().HasOverlay());

  Click(kThree);
  showPlot->trigger();
  EXPECT_TRUE(plot.session().HasOverlay());
  EXPECT_TRUE(plot.overlayToggle()->isChecked());
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace qv
