// The Windows program driven through its real window under Wine, as a user
// would: messages about a missing link, choosing the simulated device's port,
// "Read", an edit with "+1", an oscillogram; every result read back from the
// window's controls, the files and the clipboard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/windows/user_guide.h"
#include "app/windows/win_program.h"
#include "blocks/block_model.h"
#include "link/exchanges.h"
#include "link/hex.h"
#include "link/sleeper.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"
#include "ui/win32/main_window.h"
#include "ui/win32/port_entries.h"
#include "ui/win32/plot_window.h"
#include "ui/win32/wide_text.h"
#include "windows/test_ports.h"
#include "windows/window_test_support.h"

namespace qv::test {
namespace {

// Answers every message box of this process with OK, noting its title, text
// and whether it shows the error icon.
class MessageBoxCloser {
 public:
  struct Box {
    std::wstring title;
    std::wstring text;
    bool errorIcon;
  };

  MessageBoxCloser() : thread_([this] { Watch(); }) {}
  ~MessageBoxCloser() {
    done_ = true;
    thread_.join();
  }

  std::vector<Box> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }

 private:
  void Watch() {
    while (!done_) {
      HWND box = FindWindowW(L"#32770", nullptr);
      DWORD process = 0;
      if (box) GetWindowThreadProcessId(box, &process);
      if (box && process == GetCurrentProcessId() && IsWindowVisible(box)) {
        Box seen{WindowText(box), WindowText(GetDlgItem(box, 0xFFFF)), ShowsErrorIcon(box)};
        {
          std::lock_guard<std::mutex> lock(mutex_);
          boxes_.push_back(seen);
        }
        SendMessageW(box, WM_COMMAND, IDOK, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The message's static text is 0xFFFF; the icon is 20 on Windows, 1088
  // under Wine.
  static bool ShowsErrorIcon(HWND box) {
    HWND icon = GetDlgItem(box, 20);
    if (!icon) icon = GetDlgItem(box, 1088);
    if (!icon) return false;
    const auto shown = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    return shown != nullptr && shown == LoadIconW(nullptr, IDI_ERROR);
  }

  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::vector<Box> boxes_;
  std::thread thread_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The program's sleeper in these tests: it keeps step with the simulated
// device, which runs in another process (qvsim, reached through the test
// port). The receive routines give up after a number of empty polls in a row;
// with real sleeps, a loaded machine that keeps qvsim waiting for the
// processor lets them run out before it could answer (a "+1" then read its
// blocks back as zeros). Before each wait this one asks the device's quiet
// line and waits for the answer, which comes once the device has taken in
// every byte the program wrote and sent every byte it may send now; then it
// returns without sleeping. An empty poll is so only ever counted while the
// device is silent, however slow the machine.
class DeviceStepSleeper : public Sleeper {
 public:
  // Longest wait for an answer: a safety net against a test that would hang,
  // not a timing check.
  static constexpr DWORD kAnswerLimitMs = 10000;

  explicit DeviceStepSleeper(const std::string& quietPort)
      : line_(OpenPort(quietPort, kDeviceQueueSize, kDeviceQueueSize)) {}
  bool Ready() const { return line_ != nullptr; }

  void SleepMs(int /*milliseconds*/) override {
    const std::uint8_t question = '?';
    if (line_->WriteBytes(&question, 1) != 1) return;
    const DWORD start = GetTickCount();
    while (line_->BytesWaiting() == 0 && GetTickCount() - start < kAnswerLimitMs) Sleep(0);
    std::uint8_t answer = 0;
    line_->ReadBytes(&answer, 1);
  }

 private:
  PortHandle line_;
};

std::string QuietPortName() {
  return PortFromEnvironment("QV_TEST_DEVICE_QUIET_PORT");
}

// What the device holds when each test starts: other tests leave their own
// blocks behind.
const BlockTexts kDeviceBlocks = {"0F4410203040506070809A0B0C", "1A4411213141516171819A1B1C",
                                  "26441222324252627282929A2B", "30441323334353637383939A3B"};

void GiveTheDeviceKnownBlocks(Sleeper& sleeper) {
  LinkState link;
  link.DevicePort = OpenPort(DevicePortName(), kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(link.DevicePort, nullptr);
  link.Connected = 1;
  RecordingDisplay display;
  EXPECT_TRUE(WriteExchange(link, kDeviceBlocks, display, sleeper));
  ClosePort(link.DevicePort);
}

class DrivenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_REQUIRE_DESKTOP();
    QV_REQUIRE_PORT(DevicePortName());
    QV_REQUIRE_PORT(QuietPortName());
    sleeper_ = std::make_unique<DeviceStepSleeper>(QuietPortName());
    ASSERT_TRUE(sleeper_->Ready()) << QuietPortName();
    GiveTheDeviceKnownBlocks(*sleeper_);
    folder_ = std::filesystem::temp_directory_path() /
              ("qv-window-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    program_ = std::make_unique<WinProgram>(std::vector<std::string>{}, folder_.string() + "\\", "",
                                            "", sleeper_.get());
    ASSERT_NE(program_->window(), nullptr);
  }
  void TearDown() override {
    program_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  Win32Window& window() { return *program_->window(); }
  AppState& state() { return program_->application()->State(); }
  std::string Shown(int control) { return WideToCp1251(WindowText(window().Control(control))); }

  // Chooses a port in the list as the user does; the window reports the
  // choice once its notifications are through.
  void ChoosePort(const std::string& name) {
    HWND combo = window().Control(ctl::kPortCombo);
    // An entry shows the port's description beside its name.
    LRESULT index = SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1;
    while (index >= 0 && PortEntryName(combo, index) != Cp1251ToWide(name)) --index;
    ASSERT_GE(index, 0) << name << " is not listed";
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(window().Handle(), WM_COMMAND, MAKEWPARAM(ctl::kPortCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    DrainMessages(window().Handle());
  }

  void Press(int control) {
    Click(window().Control(control));
    DrainMessages(window().Handle());
  }

  // What the grid and the dump must show for the blocks the program holds.
  void ExpectDisplaysShowTheBlocks() {
    for (int b = 1; b <= 4; ++b) {
      for (int i = 3; i <= 13; ++i) {
        EXPECT_EQ(Shown(ValueCellControl(b, i)), ValueText(state().blocks, b, i)) << b << "/" << i;
      }
    }
    EXPECT_EQ(Shown(ctl::kDumpDisplay),
              FormatDump(state().blocks.Blocks) + "   " + state().link.ReplyText);
    EXPECT_EQ(Shown(ctl::kSentCountDisplay), std::to_string(state().link.SentCount));
    EXPECT_EQ(Shown(ctl::kReceivedCountDisplay), std::to_string(state().link.ReceivedCount));
  }

  std::filesystem::path folder_;
  std::unique_ptr<DeviceStepSleeper> sleeper_;
  std::unique_ptr<WinProgram> program_;
};

TEST_F(DrivenWindow, ReadStepAndCaptureThroughTheWindow) {
  MessageBoxCloser boxes;
  // Before a port is chosen: the no-link message, and nothing sent.
  Press(ctl::kReadButton);
  // A port that does not open: its message names it.
  window().display().AddPortEntry("COM54");
  ChoosePort("COM54");
  EXPECT_EQ(state().link.Connected, 0);

  ChoosePort(DevicePortName());
  ASSERT_EQ(state().link.Connected, 1);
  EXPECT_EQ(state().shell.PortName, DevicePortName());

  // Opening the list reads it afresh: the made-up port is gone, the open one
  // stays chosen.
  HWND combo = window().Control(ctl::kPortCombo);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  DrainMessages(window().Handle());
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(L"COM54")),
            CB_ERR);
  EXPECT_EQ(window().display().SelectedPortEntry(), DevicePortName());
  EXPECT_EQ(state().link.Connected, 1);

  // "Read" sends "R" and shows the 57 bytes of the answer.
  Press(ctl::kReadButton);
  EXPECT_EQ(state().link.SentCount, 1);
  EXPECT_EQ(state().link.ReceivedCount, 57);
  EXPECT_TRUE(state().link.LastReadExact);
  EXPECT_EQ(state().blocks.Blocks, kDeviceBlocks);
  ExpectDisplaysShowTheBlocks();

  // Row "1", field "f_7", "+1": written to the device and read back.
  Press(27);
  Press(64);
  Press(ctl::kIncrementButton);
  EXPECT_EQ(PairText(state().blocks.Blocks[1], 10), "82");
  EXPECT_EQ(state().link.SentCount, 1 + 53 + 1);  // "T" with the blocks, then "R"
  EXPECT_EQ(Shown(ValueCellControl(2, 10)), "     " + std::to_string(0x82 * 40));
  ExpectDisplaysShowTheBlocks();

  // Oscillogram 3: its capture, its three sections, the clipboard.
  Press(ctl::kOscillogramButton1 + 2);
  const std::string capture = ReadFile(folder_ / "qv_3.txt");
  EXPECT_NE(capture.find("qv oscillogram 3"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "qv_1.txt").rfind("Correct 1 of 3", 0), 0u);
  EXPECT_EQ(ReadFile(folder_ / "qv_1(1).txt").rfind("Correct 2 of 3", 0), 0u);
  EXPECT_EQ(ReadFile(folder_ / "qv_1(2).txt").rfind("Correct 3 of 3", 0), 0u);
  EXPECT_EQ(ClipboardText(window().Handle()), Cp1251ToWide(capture));

  const std::vector<MessageBoxCloser::Box> seen = boxes.Boxes();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, L"");
  EXPECT_EQ(seen[0].text, Utf8ToWide(text::kNoLink));
  EXPECT_TRUE(seen[0].errorIcon);
  EXPECT_EQ(seen[1].title, L"");
  EXPECT_EQ(seen[1].text, Utf8ToWide(std::string(text::kPortOpenFailed) + "COM54."));
  EXPECT_TRUE(seen[1].errorIcon);
}

// F7 after a capture opens the plot of that capture, a page per section; the
// capture alone does not open it.
TEST_F(DrivenWindow, F7AfterACaptureOpensItsPlot) {
  MessageBoxCloser boxes;
  ChoosePort(DevicePortName());
  Press(ctl::kOscillogramButton1 + 2);
  Win32PlotWindow* plot = program_->plotWindow();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->Handle(), nullptr);
  PostMessageW(window().Control(ctl::kReadButton), WM_KEYDOWN, VK_F7, 1);
  window().HandlePendingInput();
  ASSERT_NE(plot->Handle(), nullptr);
  EXPECT_TRUE(IsWindowVisible(plot->Handle()));
  EXPECT_EQ(plot->session().PageCount(), 3u);
  EXPECT_NE(plot->session().FilesText().find("qv_3.txt"), std::string::npos);
  EXPECT_NE(plot->Control(kPlotFirstChannel), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// "Exit" and the close box end the event loop with exit code 0; the port is
// closed.
TEST_F(DrivenWindow, ExitEndsTheLoop) {
  ChoosePort(DevicePortName());
  PostMessageW(window().Control(ctl::kExitButton), BM_CLICK, 0, 0);
  EXPECT_EQ(program_->Run(), 0);
  EXPECT_EQ(state().link.DevicePort, nullptr);
}

TEST_F(DrivenWindow, CloseBoxEndsTheLoop) {
  ChoosePort(DevicePortName());
  PostMessageW(window().Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program_->Run(), 0);
  EXPECT_EQ(state().link.DevicePort, nullptr);
  EXPECT_TRUE(IsWindow(window().Handle()));  // closed by the program, not by the box
}

TEST(UserGuide, WrittenWholeToTheTemporaryFolder) {
  const std::string path = WriteUserGuide();
  if (path.empty()) GTEST_SKIP() << "this build carries no user guide";
  const std::string written = ReadFile(std::filesystem::u8path(path));
  EXPECT_EQ(written, ReadFile(std::filesystem::u8path(QV_USER_GUIDE_SOURCE)));
  EXPECT_NE(written.find("<html"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
