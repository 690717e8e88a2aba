// qvctl osc against the simulated device on a pseudo-terminal: how a capture
// ended, in the exit status and on standard error, and the files it leaves,
// also when the program is told to end by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/cli/console.h"
#include "app/cli/qvctl.h"
#include "osc/stale_files.h"
#include "sim/pty_device.h"
#include "support/file_text.h"
#include "support/quiet_sleeper.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::FileText;

sim::Bytes ToBytes(const std::string& text) {
  return sim::Bytes(text.begin(), text.end());
}

class QvctlOscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs in separate processes apart, and remove_all clears anything left
    // by an earlier run with the same id.
    folder = fs::temp_directory_path() / ("qvctl-osc-test-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Putting the state folder inside the test folder means TearDown removes the journal as well.
    setenv("QV_STATE_DIR", (folder / "state").c_str(), 1);
    // The interrupt flag is shared by the whole process, so it is cleared before and after each
    // test; otherwise a flag set by the interrupt test would stop the next capture at once.
    cli::SetInterruptRequested(false);
  }
  void TearDown() override {
    cli::SetInterruptRequested(false);
    fs::remove_all(folder);
  }
  // Captures oscillogram 2 into the test folder, with any extra arguments added at the end, and
  // passes a QuietSleeper built over the device as the fourth argument.
  int Osc(sim::PtyDevice& device, std::string& out, std::string& err,
          const std::vector<std::string>& more = {}) {
    std::ostringstream o, e;
    test::QuietSleeper sleeper({&device});
    std::vector<std::string> args = {"osc", device.PortPath(), "2", "--dir", folder.string()};
    args.insert(args.end(), more.begin(), more.end());
    const int status = cli::RunQvctl(args, o, e, sleeper);
    out = o.str();
    err = e.str();
    return status;
  }
  // A capture in progress shows up as a file whose name passes IsTempFileName, and after any kind
  // of end the tests expect no such file to remain.
  bool TempFileThere() const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (IsTempFileName(entry.path().filename().string())) return true;
    }
    return false;
  }
  // Waits until the capture has begun its file: a safety net of 10 s against
  // a test that would hang, not a timing check.
  bool WaitForCapture() const {
    // 2000 tries of 5 ms each make the 10 s limit.
    for (int k = 0; k < 2000 && !TempFileThere(); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return TempFileThere();
  }

  fs::path folder;
};

TEST_F(QvctlOscTest, EveryEndIsReportedWithItsStatus) {
  const std::string complete = "Correct\n1;2\nEnd_Oscillog\n";
  struct Case {
    const char* name;
    std::string sent;
    int hangUpAfter;
    int status;
    std::string said;  // on standard error; "" = nothing
    std::string file;
  };
  // In both failed cases the file keeps the whole lines received, followed by a final "t"; the
  // time-out case's unfinished "56,7" is not kept.
  const Case cases[] = {
      {"complete", complete + "x\nEnd\n", -1, 0, "", complete + "x\nEnd\n"},
      {"time-out", complete + "12,34\n56,7", -1, 3,
       "oscillogram 2 timed out: the device sent nothing for 5.25 s; 1 of 2 \"End\" lines came",
       complete + "12,34\nt"},
      {"unplugged", complete + "more\nEnd\n", 28, 3,
       "the port failed during oscillogram 2 (device unplugged?); 1 of 2 \"End\" lines came",
       complete + "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::PtyDevice device;
    ASSERT_TRUE(device.Start());
    device.engine().SetOscillogram(2, ToBytes(c.sent));
    device.engine().SetFaults({.hangUpAfter = c.hangUpAfter});
    std::string out, err;
    EXPECT_EQ(Osc(device, out, err), c.status) << err;
    if (c.said.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    EXPECT_EQ(FileText(folder / "qv_2.txt"), c.file);
    // The reported count runs up to and including the last line break. For the time-out case, 25
    // bytes of complete plus 6 of "12,34\n" give "31 bytes"; the trailing "t" is not counted.
    EXPECT_NE(
        out.find("oscillogram 2: " + std::to_string(c.file.find_last_of('\n') + 1) + " bytes in "),
        std::string::npos)
        << out;
    // The first oscillogram's file ends at End_Oscillog without its line break, and it is the same
    // in every case.
    EXPECT_EQ(FileText(folder / "qv_1.txt"), "Correct\n1;2\nEnd_Oscillog");
    EXPECT_FALSE(TempFileThere());
  }
}

// The pictures are drawn from the whole capture: a section file lacks the
// "Channels" line before the first section, yet each picture names them.
TEST_F(QvctlOscTest, SvgOfEachSectionBesideItsFile) {
  const sim::Bytes sections = sim::DefaultOscillogram(2);
  struct Case {
    const char* name;
    sim::Bytes sent;
    std::vector<std::string> svgs;  // in order
    std::string absent;
  };
  // With sections, the pictures are named after qv_1, the second one with "(1)", and there is no
  // qv_2.svg; a capture without sections gives a single qv_2.svg.
  const Case cases[] = {
      {"sections", sections, {"qv_1.svg", "qv_1(1).svg"}, "qv_2.svg"},
      {"none", ToBytes("Channels: t Ud Id\n0 1 2\n1 3 4\nEnd\nEnd\n"), {"qv_2.svg"}, "qv_1.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is shared by the cases, so pictures and text files from the previous case are
    // removed first.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const fs::path extension = entry.path().extension();
      if (extension == ".svg" || extension == ".txt") fs::remove(entry.path());
    }
    sim::PtyDevice device;
    ASSERT_TRUE(device.Start());
    device.engine().SetOscillogram(2, c.sent);
    std::string out, err;
    ASSERT_EQ(Osc(device, out, err, {"--svg"}), 0) << err;
    for (std::size_t k = 0; k < c.svgs.size(); ++k) {
      const std::string svg = FileText(folder / c.svgs[k]);
      EXPECT_NE(svg.find("<svg"), std::string::npos) << c.svgs[k];
      EXPECT_NE(svg.find(">Ud"), std::string::npos) << c.svgs[k];
      // Standard output lists each picture with its full path, numbered from 1 in the order of
      // svgs.
      const std::string listed =
          "svg " + std::to_string(k + 1) + ": " + (folder / c.svgs[k]).string() + "\n";
      EXPECT_NE(out.find(listed), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(folder / c.absent));
  }
}

TEST_F(QvctlOscTest, InterruptStopsTheCaptureWithItsFileComplete) {
  sim::PtyDevice device;
  ASSERT_TRUE(device.Start());
  device.engine().SetOscillogram(2, ToBytes("1234;5678;90\n"));
  // The device keeps sending the 13-byte line and never sends an "End", so only the interrupt can
  // end the capture.
  device.engine().SetFaults({.endless = true});
  // The flag is raised only once the temporary file exists, so the stop comes in the middle of the
  // capture.
  std::thread stopper([this] {
    WaitForCapture();
    cli::SetInterruptRequested(true);
  });
  std::string out, err;
  const int status = Osc(device, out, err);
  stopper.join();

  EXPECT_EQ(status, 130) << err;
  EXPECT_NE(err.find("oscillogram 2 was stopped; 0 of 2 \"End\" lines came"), std::string::npos)
      << err;
  const std::string file = FileText(folder / "qv_2.txt");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.back(), 't');
  // After three lines, for example, the file holds 39 bytes plus "t" (40 bytes), and (40 - 1) % 13
  // is 0.
  EXPECT_EQ(file.find_first_not_of("1234;5678;90\n"), file.size() - 1);
  EXPECT_EQ((file.size() - 1) % 13, 0u);  // complete lines only
  EXPECT_FALSE(TempFileThere());
}

// The built program, told to end by a signal in the middle of a capture.
TEST_F(QvctlOscTest, TermAndHangUpSignalsEndACaptureAsCtrlCDoes) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    sim::PtyDevice device;
    ASSERT_TRUE(device.Start());
    device.engine().SetOscillogram(2, ToBytes("1234;5678;90\n"));
    device.engine().SetFaults({.endless = true});
    const std::string port = device.PortPath();
    const std::string dir = folder.string();
    const std::string errPath = (folder / "err").string();  // nothing is allocated after fork
    // The path strings are built before the fork, so the child only has to call open, dup2 and
    // execl.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Standard output and standard error both go to the same file, which is read after the child
      // ends.
      dup2(err, 1);
      dup2(err, 2);
      execl(QVCTL_PATH, QVCTL_PATH, "osc", port.c_str(), "2", "--dir", dir.c_str(), nullptr);
      // If execl fails, _exit ends the child without running the parent's exit handlers or gtest's
      // teardown.
      _exit(127);
    }
    ASSERT_TRUE(WaitForCapture());
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    // qvctl must catch the signal and exit on its own with 130, as it does for Ctrl-C, rather than
    // be killed by the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130) << FileText(folder / "err");
    EXPECT_NE(FileText(folder / "err").find("was stopped"), std::string::npos);
    EXPECT_EQ(FileText(folder / "qv_2.txt").back(), 't');
    EXPECT_FALSE(TempFileThere());
  }
}

}  // namespace
}  // namespace qv
