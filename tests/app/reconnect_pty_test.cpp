// A device that hangs up and comes back, through the action table and the
// real serial layer, on pseudo-terminals: the simulated device's come-back
// mode re-points its link at each new line, as udev does for a USB device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/application.h"
#include "sim/pty_device.h"
#include "support/quiet_sleeper.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kPatienceMs = 10000;  // a safety net, not a timing check

class ReconnectPtyTest : public ::testing::Test {
 protected:
  ReconnectPtyTest()
      : folder(fs::temp_directory_path() / ("qv-reconnect-pty-" + std::to_string(getpid()))) {
    fs::create_directories(folder / "by-id");
  }
  ~ReconnectPtyTest() override {
    app.reset();
    device.reset();
    fs::remove_all(folder);
  }
  // A device whose link is `link` and that comes back after `awayMs`.
  void StartDevice(const std::string& link, int awayMs) {
    device =
        std::make_unique<sim::PtyDevice>(sim::PtyOptions{.link = link, .comeBackAfterMs = awayMs});
    ASSERT_TRUE(device->Start());
    sleeper = std::make_unique<test::QuietSleeper>(std::vector{device.get()});
    Platform platform{display, *sleeper, &OpenPort, folder.string() + "/"};
    platform.serialByIdFolder = (folder / "by-id").string();
    app = std::make_unique<Application>(std::move(platform));
  }
  void Choose(const std::string& name) {
    display.AddPortEntry(name);
    display.SelectPortEntry(static_cast<int>(display.portEntries.size()) - 1);
    ASSERT_TRUE(app->HandleControl(ctl::kPortCombo));
    ASSERT_EQ(S().link.Connected, 1);
    ASSERT_TRUE(display.messages.empty());
  }
  void Click(int control) { EXPECT_TRUE(app->HandleControl(control)); }
  AppState& S() { return app->State(); }
  std::string CaptureFile(int n) const {
    std::ifstream in(folder / ("qv_" + std::to_string(n) + ".txt"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
  RecordingDisplay display;
  std::unique_ptr<sim::PtyDevice> device;
  std::unique_ptr<test::QuietSleeper> sleeper;
  std::unique_ptr<Application> app;
};

TEST_F(ReconnectPtyTest, HangUpBetweenTwoReads) {
  const std::string link = (folder / "ttyQV0").string();
  StartDevice(link, 0);
  Choose(link);
  Click(ctl::kReadButton);
  ASSERT_TRUE(S().link.LastReadExact);

  device->HangUp();
  ASSERT_TRUE(device->WaitForComeBack(1, kPatienceMs));
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device->engine().CommandCount(), 2);
  EXPECT_EQ(S().link.SentCount, 2);
  EXPECT_EQ(S().link.ReceivedCount, 2 * kReadAnswerBytes);
}

TEST_F(ReconnectPtyTest, HangUpInTheMiddleOfAnAnswer) {
  const std::string link = (folder / "ttyQV0").string();
  StartDevice(link, 0);
  Choose(link);
  device->engine().SetNextFaults({.hangUpAfter = 30});
  Click(ctl::kReadButton);
  EXPECT_FALSE(S().link.LastReadExact);
  EXPECT_FALSE(S().blocks.BlocksKnownGood);
  EXPECT_LE(S().link.ReceivedCount, 30);
  ASSERT_EQ(display.messages.size(), 1u);  // the read says it came short
  EXPECT_EQ(display.messages[0].text, text::kNoDeviceAnswer);
  display.messages.clear();
  EXPECT_EQ(device->engine().CommandCount(), 1);  // not sent again by itself

  ASSERT_TRUE(device->WaitForComeBack(1, kPatienceMs));
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device->engine().CommandCount(), 2);
}

TEST_F(ReconnectPtyTest, HangUpDuringAnOscillogram) {
  const std::string link = (folder / "ttyQV0").string();
  StartDevice(link, 0);
  Choose(link);
  const std::string text = "Head\nCorrect 1\n12 34\nEnd_Oscillog\nCorrect 2\nEnd_Oscillog\n";
  device->engine().SetOscillogram(2, sim::Bytes(text.begin(), text.end()));
  const size_t lines = text.find("12 34");
  device->engine().SetNextFaults({.hangUpAfter = static_cast<int>(lines + 2)});
  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_EQ(CaptureFile(2).substr(0, lines), text.substr(0, lines));
  EXPECT_TRUE(display.messages.empty());

  ASSERT_TRUE(device->WaitForComeBack(1, kPatienceMs));
  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_EQ(CaptureFile(2), text);
  EXPECT_EQ(device->engine().CommandCount(), 2);
}

TEST_F(ReconnectPtyTest, NameGoneTheByIdLinkLeadsToTheNewLine) {
  // The device's by-id link follows it; its name is a link of our own that
  // goes with the first line and does not come back.
  const std::string byId = (folder / "by-id" / "usb-qv_Device_0042-if00").string();
  StartDevice(byId, 1500);  // long enough to click while it is away
  const std::string name = (folder / "ttyUSB0").string();
  fs::create_symlink(device->PortPath(), name);
  Choose(name);
  EXPECT_EQ(S().link.DeviceIdentity, byId);

  device->HangUp();
  fs::remove(name);
  Click(ctl::kReadButton);  // still away: the box, nothing sent
  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].text, "Не удалось открыть порт : " + name + ".");
  EXPECT_EQ(device->engine().CommandCount(), 0);

  ASSERT_TRUE(device->WaitForComeBack(1, kPatienceMs));
  Click(ctl::kReadButton);
  EXPECT_EQ(display.messages.size(), 1u);
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device->engine().CommandCount(), 1);
}

}  // namespace
}  // namespace qv
