// The built qvctl program as a user runs it, and a write whose program is
// killed half-way: the journal must say so afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/cli/qvctl.h"
#include "blocks/edit_cycle.h"
#include "files/journal_file.h"
#include "link/sleeper.h"
#include "sim/pty_device.h"
#include "support/file_text.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::FileText;

// qvctl started as its own process, its output in files.
class Program {
 public:
  // The constructor forks, and the child sends its stdout and stderr into the files "out" and
  // "err" in `folder` before running the program at QVCTL_PATH, with that path as argv[0] and
  // `args` after it. O_TRUNC empties both files, so each new Program in the same folder replaces
  // the previous one's output. The parent only keeps the pid.
  Program(const fs::path& folder, const std::vector<std::string>& args) : folder_(folder) {
    pid_ = fork();
    if (pid_ == 0) {
      int out = open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(QVCTL_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QVCTL_PATH, argv.data());
      // This line is reached only when execv fails. _exit skips atexit handlers and stdio
      // flushing, so the forked copy of the test process cannot run or flush anything of the
      // test's own.
      _exit(127);
    }
  }
  void Signal(int signal) { kill(pid_, signal); }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // A normal exit gives its status. A death by signal gives the signal number negated, so a
    // SIGINT that the program did not catch would show as -2, not 130.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  // The child may still be writing this file, so a read before Wait can see partial output; the
  // watch test polls it this way.
  std::string Out() const { return FileText(folder_ / "out"); }
  std::string Err() const { return FileText(folder_ / "err"); }

 private:
  fs::path folder_;
  pid_t pid_;
};

class QvctlProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each process gets a folder named after its pid, so parallel test runs do not share files.
    // Anything left from an earlier run with the same pid is removed first.
    folder = fs::temp_directory_path() / ("qvctl-process-test-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // execv passes on the current environment, so every launched qvctl keeps its state, including
    // the journal, inside the test folder.
    setenv("QV_STATE_DIR", (folder / "state").c_str(), 1);
    ASSERT_TRUE(device.Start());
  }
  void TearDown() override { fs::remove_all(folder); }
  int Run(const std::vector<std::string>& args) {
    // Each Run replaces `program`, so Out and Err describe the latest run only.
    return (program = std::make_unique<Program>(folder, args))->Wait();
  }

  fs::path folder;
  sim::PtyDevice device;
  std::unique_ptr<Program> program;
};

TEST_F(QvctlProcessTest, ExitStatusesOfTheProgram) {
  const std::string port = device.PortPath();
  EXPECT_EQ(Run({"--version"}), 0);
  // rfind with position 0 matches only at the start, so this checks that the output begins with
  // "qvctl ".
  EXPECT_EQ(program->Out().rfind("qvctl ", 0), 0u);
  ASSERT_EQ(Run({"read", port, "--json", "-o", (folder / "b").string()}), 0) << program->Err();
  EXPECT_NE(program->Out().find(R"("whole":true)"), std::string::npos);
  // The read just before saved the device's blocks to b.ini, with ".ini" added to the -o name.
  // This step changes a value on the device, so the verify against that file is expected to find a
  // difference and end with 1.
  EXPECT_EQ(Run({"step", port, "3", "Iz_A", "-1"}), 0) << program->Err();
  EXPECT_EQ(Run({"verify", port, (folder / "b.ini").string()}), 1);
  EXPECT_EQ(Run({"read", (folder / "ttyNothing").string()}), 3);
  EXPECT_NE(program->Err().find("ttyNothing does not exist"), std::string::npos);
  EXPECT_EQ(Run({"frobnicate"}), 2);
  EXPECT_EQ(program->Err(), "qvctl: unknown command \"frobnicate\"\nsee qvctl --help\n");
}

TEST_F(QvctlProcessTest, CtrlCEndsWith130AfterThePortIsReleased) {
  Program watch(folder, {"watch", device.PortPath(), "--every", "0.05"});
  // The first lines show that the port is open and the device read.
  for (int k = 0; k < 200 && watch.Out().find('\n') == std::string::npos; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  watch.Signal(SIGINT);
  // A status of 130 (not -2) means the program caught SIGINT itself, released the port and then
  // exited normally.
  EXPECT_EQ(watch.Wait(), 130) << watch.Err();
  EXPECT_NE(watch.Err().find("interrupted"), std::string::npos) << watch.Err();
  // A successful open after the program ended shows that it did not keep the port.
  EXPECT_NE(OpenPort(device.PortPath(), kDeviceQueueSize, kDeviceQueueSize), nullptr);
}

// Records the intent, then lets the program hang in the middle of the write
// (the first pause after the bytes went out) until it is killed.
class HangAfterIntent : public Sleeper {
 public:
  void SleepMs(int ms) override {
    // After the intent is on disk, the next pause blocks in pause() until a signal arrives. In
    // this test that signal is the SIGKILL, so the write never finishes.
    if (journalled) pause();
    RealSleeper().SleepMs(ms);
  }
  bool journalled = false;
};

class HangingJournal : public FileJournal {
 public:
  HangingJournal(std::string path, HangAfterIntent& sleeper)
      : FileJournal(std::move(path)), sleeper_(sleeper) {}
  // The flag is set only after the base class has recorded the intent, so the hang starts after
  // the journal entry exists.
  long long RecordIntent(const JournalIntent& intent) override {
    long long id = FileJournal::RecordIntent(intent);
    sleeper_.journalled = true;
    return id;
  }

 private:
  HangAfterIntent& sleeper_;
};

TEST_F(QvctlProcessTest, AWriteKilledHalfWayShowsInTheJournal) {
  // The device pauses in the middle of its answer to the write.
  device.engine().SetFaults({.pauses = {{2, 5000}}});
  // The write runs in a forked child so that it can be killed with SIGKILL while the test process
  // lives on to inspect the device and the journal.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HangAfterIntent sleeper;
    HangingJournal journal(DefaultJournalPath(), sleeper);
    RecordingDisplay display;
    LinkState link;
    BlockState blocks;
    link.journal = {&journal, device.PortPath(), "qvctl", {}, 0};
    // This sets up the link by hand so that WriteAndReadBack runs with the same preconditions a
    // qvctl write would have.
    link.DevicePort = OpenPort(device.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
    link.Connected = 1;
    blocks.BlocksKnownGood = true;         // as after a file load
    link.BlocksExchangedSinceOpen = true;  // as after qvctl's read before every write
    blocks.Blocks[2] = "26441424342C1C4454640C6837";
    WriteAndReadBack(blocks, link, display, sleeper, "write test");
    // This is reached only if the write completes without hanging. _exit keeps the child from
    // returning into the test framework.
    _exit(0);
  }
  // Waits up to 500 × 10 ms = 5 s until the device has taken the write, then kills the child while
  // it hangs.
  for (int k = 0; k < 500 && device.engine().AcceptedWrites().empty(); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // The child must have died from the signal. A normal exit would mean the write finished before
  // the kill.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(device.engine().AcceptedWrites().size(), 1u);

  // The journal now holds an intent with no outcome, and the listing must report it as
  // interrupted.
  EXPECT_EQ(Run({"journal"}), 0);
  EXPECT_NE(program->Out().find("\"write test\": INTERRUPTED: no outcome was recorded"),
            std::string::npos)
      << program->Out();
  EXPECT_EQ(Run({"journal", "--json"}), 0);
  // "after" is empty because the child was killed before any read-back was recorded.
  EXPECT_NE(program->Out().find(R"("after":[],"result":"INTERRUPTED)"), std::string::npos);
}

}  // namespace
}  // namespace qv
