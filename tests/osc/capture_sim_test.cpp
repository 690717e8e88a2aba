// The capture against the simulated device on a pseudo-terminal, through the
// program's own port layer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/link_state.h"
#include "osc/capture.h"
#include "osc/temp_folder.h"
#include "sim/pty_device.h"
#include "support/quiet_sleeper.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::ReadWhole;
using test::WriteWhole;

// Copies the text byte for byte, so embedded zero and high bytes reach the simulated device
// unchanged.
sim::Bytes ToBytes(const std::string& text) {
  return sim::Bytes(text.begin(), text.end());
}

// Each test runs with the device's answers straight on the line, and through
// a USB-serial adapter that holds them back for its 16 ms timer.
class CaptureSimTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Start());
    // The port is opened through the program's own OpenPort on the pseudo-terminal's path.
    // Connected is set because without it a capture shows only the no-link message.
    link.DevicePort = OpenPort(device.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
    ASSERT_TRUE(link.DevicePort);
    link.Connected = 1;
  }

  void Capture(int n, const std::string& prefix) {
    CaptureOscillogram(n, link, display, sleeper, prefix);
  }
  void Capture(int n) { Capture(n, folder.Prefix()); }

  // Waits for bytes the device sent to reach the port (a safety net ends it).
  void AwaitWaiting(int count) {
    // First waits until the device has answered every command it logged. Then it polls the port in
    // 1 ms steps, at most 10000 times, until count bytes wait. The assertion fails if fewer or
    // more bytes are there.
    device.WaitForAnswers(device.engine().CommandCount());
    for (int i = 0; i < 10000 && link.DevicePort->BytesWaiting() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(link.DevicePort->BytesWaiting(), count);
  }

  // GetParam chooses whether the device's answers pass through the simulated USB adapter (true) or
  // go straight onto the line (false).
  sim::PtyDevice device{sim::PtyOptions{.usbAdapter = GetParam()}};
  test::QuietSleeper sleeper{{&device}};
  LinkState link;
  RecordingDisplay display;
  test::TempFolder folder;
};

// The exact text a section file holds: the Correct line with its CRLF, two data lines, and
// End_Oscillog with no line end after it.
std::string Section(int k) {
  return "Correct " + std::to_string(k) + "\r\n  0   870   990\n  1   871   994\nEnd_Oscillog";
}

TEST_P(CaptureSimTest, CapturesOscillogramsOneAndThree) {
  // Prepared so the test can show that the three sections of oscillogram 3 fill qv_1.txt,
  // qv_1(1).txt and qv_1(2).txt and leave this file as it was.
  WriteWhole(folder / "qv_1(3).txt", "older");
  std::string three = "qv oscillogram 3\n";
  for (int k = 0; k < 3; ++k) three += Section(k) + "\n";
  const std::string one = "qv oscillogram 1\n" + Section(0) + "\n";
  const std::string rest = "left over\n";
  // Oscillogram 1 ends at its first End line, so the trailing "left over" line is not read and
  // stays on the line for the next capture.
  device.engine().SetOscillogram(1, ToBytes(one + rest));
  device.engine().SetOscillogram(3, ToBytes(three));

  Capture(1);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), Section(0));
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{one});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End_Oscillog\n");
  EXPECT_EQ(link.SentCount, 1);
  EXPECT_EQ(link.ReceivedCount, static_cast<int>(one.size()));
  // Waiting until the leftover bytes are really at the port makes the purge in the next capture
  // see them. The received total below depends on that.
  AwaitWaiting(static_cast<int>(rest.size()));

  // What oscillogram 1 left on the line is purged (and counted) first.
  Capture(3);
  // Each capture sends exactly one command byte, the oscillogram's number.
  EXPECT_EQ(device.engine().CommandLog(), (std::vector<std::uint8_t>{0x01, 0x03}));
  EXPECT_EQ(ReadWhole(folder / "qv_3.txt"), three);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), Section(0));
  EXPECT_EQ(ReadWhole(folder / "qv_1(1).txt"), Section(1));
  EXPECT_EQ(ReadWhole(folder / "qv_1(2).txt"), Section(2));
  EXPECT_EQ(ReadWhole(folder / "qv_1(3).txt"), "older");
  EXPECT_EQ(display.clipboardHistory, (std::vector<std::string>{one, three}));
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End_Oscillog\n");
  EXPECT_EQ(link.SentCount, 2);
  // Purged leftovers count as received, so the total is one plus rest plus three.
  const auto received = one.size() + rest.size() + three.size();
  EXPECT_EQ(link.ReceivedCount, static_cast<int>(received));
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "2");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), std::to_string(received));
  EXPECT_TRUE(display.messages.empty());
}

TEST_P(CaptureSimTest, ZeroAndHighBytesDoNotHideALaterSection) {
  // Zero bytes sit inside "Cor\0rect" and before "End_Oscillog", next to high bytes. sizeof minus
  // one drops only the literal's terminating zero.
  constexpr char kSent[] = "Cor\0rect A \xFF\xC0\x80\n\0End_Oscillog\nCorrect B\nEnd_Oscillog\n";
  const std::string sent(kSent, sizeof kSent - 1);
  device.engine().SetOscillogram(2, ToBytes(sent));
  Capture(2);

  // Zero bytes are left out of every line, so "Correct" still starts the first section. They are
  // still counted in ReceivedCount below.
  const std::string kept = "Correct A \xFF\xC0\x80\nEnd_Oscillog\nCorrect B\nEnd_Oscillog\n";
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), kept);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "Correct A \xFF\xC0\x80\nEnd_Oscillog");
  EXPECT_EQ(ReadWhole(folder / "qv_1(1).txt"), "Correct B\nEnd_Oscillog");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{kept});
  EXPECT_EQ(link.ReceivedCount, static_cast<int>(sent.size()));
}

TEST_P(CaptureSimTest, TimeOutInTheMiddleOfALineDropsIt) {
  // The answer stops inside "End_Osc" with no line end. After the idle limit, only the two
  // complete lines reach the file (followed by the time-out mark "t") and the clipboard. The dump
  // shows the unfinished tail, and all 19 bytes count as received.
  device.engine().SetOscillogram(2, ToBytes("Correct\n1;2\nEnd_Osc"));
  Capture(2);

  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), "Correct\n1;2\nt");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{"Correct\n1;2\n"});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End_Osc");
  EXPECT_EQ(link.ReceivedCount, 19);
}

// The user stops a device that sends at full speed and never ends: the
// capture ends at the first question after the wish, and keeps exactly the
// complete lines that had arrived.
TEST_P(CaptureSimTest, StopEndsAStreamWithoutEnd) {
  const std::string line = "1234;5678;90\n";
  device.engine().SetOscillogram(2, ToBytes(line));
  sim::Faults endless;
  endless.endless = true;
  device.engine().SetNextFaults(endless);

  // Says yes from the first question asked once at least 100000 bytes have arrived, recording that
  // count in askedAt. The test then checks that nothing was read after that answer.
  class StopAfter : public RecordingDisplay {
   public:
    explicit StopAfter(const LinkState& link) : link_(link) {}
    bool StopRequested() override {
      if (askedAt < 0 && link_.ReceivedCount >= 100000) askedAt = link_.ReceivedCount;
      return askedAt >= 0;
    }
    int askedAt = -1;

   private:
    const LinkState& link_;
  } shown(link);
  CaptureOscillogram(2, link, shown, sleeper, folder.Prefix());

  ASSERT_GE(shown.askedAt, 100000);
  EXPECT_EQ(link.ReceivedCount, shown.askedAt);
  std::string arrived;
  while (arrived.size() < static_cast<std::size_t>(link.ReceivedCount)) arrived += line;
  arrived.resize(static_cast<std::size_t>(link.ReceivedCount));
  arrived.resize(arrived.rfind('\n') + 1);
  EXPECT_TRUE(ReadWhole(folder / "qv_2.txt") == arrived + "t");
  ASSERT_EQ(shown.clipboardHistory.size(), 1u);
  EXPECT_TRUE(shown.clipboardHistory[0] == arrived);
  EXPECT_TRUE(shown.messages.empty());
}

// A device that hangs up in the middle of an oscillogram: the capture ends
// as soon as the port says so, not after the idle limit, with the complete
// lines that arrived.
TEST_P(CaptureSimTest, HangUpEndsTheCaptureAtOnceWithWhatArrived) {
  device.engine().SetOscillogram(2, ToBytes("Correct\n1;2\nEnd_Oscillog\nmore\nEnd\n"));
  sim::Faults hangUp;
  // After 16 bytes, "Correct\n1;2\nEnd_", the device hangs up. The unfinished "End_" shows only in
  // the dump.
  hangUp.hangUpAfter = 16;
  device.engine().SetNextFaults(hangUp);
  Capture(2);

  EXPECT_TRUE(link.DevicePort->Failed());
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), "Correct\n1;2\nt");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{"Correct\n1;2\n"});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End_");
  EXPECT_EQ(link.ReceivedCount, 16);
  // Ending on the port's failure rather than waiting out the idle limit keeps the polls far below
  // the limit's 525.
  EXPECT_LT(sleeper.sleeps, 100);  // the idle limit would take 525
}

TEST_P(CaptureSimTest, SilentDevice) {
  sim::Faults silent;
  silent.silent = true;
  // The silent device logs the command but answers nothing. Only qv_2.txt with its "t" is left,
  // and the clipboard is never set.
  device.engine().SetNextFaults(silent);
  Capture(2);

  EXPECT_EQ(device.engine().CommandLog(), std::vector<std::uint8_t>{0x02});
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"qv_2.txt"});
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), "t");
  EXPECT_TRUE(display.clipboardHistory.empty());
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "");
  EXPECT_EQ(link.SentCount, 1);
  EXPECT_EQ(link.ReceivedCount, 0);
}

TEST_P(CaptureSimTest, NothingIsSentWhenTheCaptureFileCannotBeCreated) {
  WriteWhole(folder / "victim", "keep");
  // qv_1.txt is a link to another file, and the prefix for oscillogram 2 names a folder that does
  // not exist. Both captures must stop at the file-creation message before any command goes out.
  // The linked file and the folder must stay as they were.
  ASSERT_EQ(::symlink((folder / "victim").c_str(), (folder / "qv_1.txt").c_str()), 0);
  Capture(1);
  Capture(2, folder / "missing/");

  ASSERT_EQ(display.messages.size(), 2u);
  EXPECT_EQ(display.messages[0].text, std::string(text::kCreateFileFailed) + (folder / "qv_1.txt"));
  EXPECT_EQ(display.messages[1].text,
            std::string(text::kCreateFileFailed) + (folder / "missing/qv_2.txt"));
  EXPECT_EQ(ReadWhole(folder / "victim"), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  EXPECT_EQ(link.SentCount, 0);
  EXPECT_EQ(device.engine().CommandCount(), 0);
}

// Runs every test twice, named Direct and UsbAdapter after the parameter.
INSTANTIATE_TEST_SUITE_P(Lines, CaptureSimTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UsbAdapter" : "Direct"; });

}  // namespace
}  // namespace qv
