// What opens the plot: the file it reads, the program's --plot, and the
// window's request routed to its plot window.
#include "app/plot_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_arguments.h"
#include "app/window_application.h"
#include "link/sleeper.h"
#include "support/recording_journal.h"
#include "support/unique_folder.h"
#include "ui/event_source.h"
#include "ui/messages.h"
#include "ui/plot_viewer.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder, which is removed whole afterwards; Write stores the bytes
// unchanged and returns the full path.
class PlotFileTest : public ::testing::Test {
 protected:
  PlotFileTest() : folder(test::MakeUniqueFolder(fs::temp_directory_path(), "qv-plot-")) {}
  ~PlotFileTest() override { fs::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
  fs::path folder;
};

TEST_F(PlotFileTest, AFileIsReadWholeOrItsFailureNamesIt) {
  // CR LF line ends and bytes that are not UTF-8 show that the file's bytes come back exactly as
  // stored.
  const std::string text = "Channels: t Ud\r\n0 870\r\n1 \xEF\xF0\r\n";  // CR LF, cp1251 bytes
  const std::string capture = Write("qv_1.txt", text);
  PlotFileRead read = ReadPlotFile(capture);
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->text, text);
  EXPECT_EQ(read.request->path, capture);
  // A file read on its own has no overlay.
  EXPECT_EQ(read.request->overlayPath, "");

  const std::string large = (folder / "large.txt").string();
  {
    // One byte beyond the limit, the rest a hole where the file system has them.
    std::ofstream out(large, std::ios::binary);
    // Seeking to the limit and writing one byte makes the file one byte longer than the limit.
    out.seekp(static_cast<std::streamoff>(kPlotFileLimit));
    out.put('\n');
  }
  struct Case {
    std::string path;
    FailureKind kind;
  };
  // A missing file and a folder both fail as reads; only size gives PlotFileTooLarge, and each
  // failure's detail is the path as given.
  const std::vector<Case> cases = {
      {(folder / "missing.txt").string(), FailureKind::PlotFileReadFailed},
      {folder.string(), FailureKind::PlotFileReadFailed},  // a folder
      {large, FailureKind::PlotFileTooLarge},
  };
  for (const Case& c : cases) {
    read = ReadPlotFile(c.path);
    EXPECT_FALSE(read.request) << c.path;
    ASSERT_TRUE(read.failure) << c.path;
    EXPECT_EQ(read.failure->kind, c.kind) << c.path;
    EXPECT_EQ(read.failure->detail, c.path);
  }
}

TEST(ProgramArguments, PlotFileHelpVersionOrRefused) {
  using A = ProgramArguments::Action;
  struct Case {
    std::vector<std::string> args;
    A action;
    std::string plotFile;
  };
  // `--plot` takes exactly one non-empty value; a bare file name, an extra argument or two flags
  // together are refused.
  const std::vector<Case> cases = {
      {{}, A::Run, ""},
      {{"--plot", "/tmp/qv_1(2).txt"}, A::Run, "/tmp/qv_1(2).txt"},
      {{"--help"}, A::Help, ""},
      {{"-h"}, A::Help, ""},
      {{"--version"}, A::Version, ""},
      {{"--plot"}, A::WrongUse, ""},
      {{"--plot", ""}, A::WrongUse, ""},
      {{"--plot", "a.txt", "b.txt"}, A::WrongUse, ""},
      {{"qv_1.txt"}, A::WrongUse, ""},
      {{"--help", "--version"}, A::WrongUse, ""},
  };
  for (const Case& c : cases) {
    const ProgramArguments read = ReadProgramArguments(c.args);
    // The first argument labels a failing case.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(read.action, c.action) << shown;
    EXPECT_EQ(read.plotFile, c.plotFile) << shown;
    // Refused arguments, and only refused ones, carry a problem text.
    EXPECT_EQ(read.problem.empty(), c.action != A::WrongUse) << shown;
  }
}

// A window whose loop raises what the test puts there, then closes.
class ScriptedSource : public EventSource {
 public:
  void SetEvents(WindowEvents* events) override { events_ = events; }
  // Raises PlotAsked `plotKeys` times and then CloseAsked, so Run returns after one pass;
  // SetEvents must come first, since `events_` is used without a check.
  void RunLoop() override {
    for (int k = 0; k < plotKeys; ++k) events_->PlotAsked();
    events_->CloseAsked();
  }
  void EndLoop() override {}
  void HandlePendingInput() override {}
  void PaintPending() override {}
  void SetBusyLook(bool) override {}

  int plotKeys = 0;

 private:
  WindowEvents* events_ = nullptr;
};

class RecordingViewer : public PlotViewer {
 public:
  void ShowPlot(const plot::PlotRequest& request) override { shown.push_back(request); }
  std::vector<plot::PlotRequest> shown;
};

class NoSleep : public Sleeper {
 public:
  void SleepMs(int) override {}
};

// The display, viewer and journal belong to the fixture, so what one RunWindow call records is
// still there after the next.
class PlotWindowTest : public PlotFileTest {
 protected:
  // Runs a window application with `plotViewer` and `plotFile` whose user
  // presses the plot key `keys` times.
  void RunWindow(PlotViewer* plotViewer, const std::string& plotFile, int keys) {
    WindowSessionSetup setup;
    // The capture folder is given with a trailing separator.
    setup.captureFolder = folder.string() + "/";
    setup.plotViewer = plotViewer;
    setup.plotFile = plotFile;
    // Set before the application runs, since RunLoop reads it then.
    source.plotKeys = keys;
    WindowApplication application(display, source, sleeper, journal, setup);
    EXPECT_EQ(application.Run(), 0);
  }
  RecordingDisplay display;
  ScriptedSource source;
  NoSleep sleeper;
  test::RecordingJournal journal;
  RecordingViewer viewer;
};

// With nothing captured, the plot key gives kNoCaptureToPlot and nothing goes to the viewer.
TEST_F(PlotWindowTest, ThePlotKeyBeforeAnyCaptureSaysSo) {
  RunWindow(&viewer, "", 1);
  EXPECT_TRUE(viewer.shown.empty());
  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].text, text::kNoCaptureToPlot);
}

TEST_F(PlotWindowTest, WithoutAPlotWindowThePlotKeyDoesNothing) {
  // There is a capture file in the folder, yet without a viewer the key gives no message.
  RunWindow(nullptr, Write("qv_2.txt", "1 2\n"), 1);
  EXPECT_TRUE(display.messages.empty());
}

TEST_F(PlotWindowTest, TheStartUpFileIsPlottedOrItsFailureShown) {
  const std::string file = Write("qv_1(2).txt", "Correct\n0 1\nEnd_Oscillog\n");
  RunWindow(&viewer, file, 0);
  ASSERT_EQ(viewer.shown.size(), 1u);
  EXPECT_EQ(viewer.shown[0].path, file);
  // The start-up file is shown with its text unchanged.
  EXPECT_EQ(viewer.shown[0].text, "Correct\n0 1\nEnd_Oscillog\n");
  EXPECT_TRUE(display.messages.empty());

  const std::string missing = (folder / "gone.txt").string();
  RunWindow(&viewer, missing, 0);
  // Still the one request from the first run: the missing file adds a failure and a message naming
  // its path instead.
  EXPECT_EQ(viewer.shown.size(), 1u);
  ASSERT_EQ(display.failures.size(), 1u);
  EXPECT_EQ(display.failures[0].kind, FailureKind::PlotFileReadFailed);
  EXPECT_EQ(display.messages.back().text, text::kPlotFileReadFailed + missing);
}

}  // namespace
}  // namespace qv
