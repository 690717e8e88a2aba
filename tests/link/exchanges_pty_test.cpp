// The exchanges over the real Linux port layer, against the simulated device
// on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "link/exchanges.h"
#include "sim/pty_device.h"
#include "support/quiet_sleeper.h"
#include "ui/controls.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

BlockTexts TextsOf(const sim::Blocks& all) {
  BlockTexts texts;
  for (int b = 0; b < 4; ++b) texts[static_cast<size_t>(b)] = BytesToHex(all.data() + 13 * b, 13);
  return texts;
}

// Each test runs with the device's answers straight on the line, and through
// a USB-serial adapter that holds them back for its 16 ms timer.
class PtyExchangeTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Start());
    device.engine().SetRecord({1, 253, 100, 50, 20});
    link.DevicePort = OpenPort(device.PortPath(), kDeviceQueueSize, kDeviceQueueSize);
    ASSERT_TRUE(link.DevicePort);
    link.Connected = 1;
  }
  // Wall time of an action: far below the idle limits' real time it would
  // take with real pauses, a bound against an exchange that hangs.
  template <typename F>
  double Seconds(F&& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  sim::PtyDevice device{sim::PtyOptions{.usbAdapter = GetParam()}};
  LinkState link;
  RecordingDisplay display;
  test::QuietSleeper sleeper{{&device}};
  BlockTexts blocks{"0f440000000000000000000000", "1a440000000000000000000000",
                    "26440000000000000000000000", "30440000000000000000000000"};
};

TEST_P(PtyExchangeTest, ReadWriteReadBackAndSaveToFlash) {
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_EQ(blocks, TextsOf(sim::DefaultBlocks()));
  EXPECT_EQ(link.ReplyText, "01 FD 64 32 14");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), "57");

  blocks[2] = "26440102030405060708090A0B";
  WriteExchange(link, blocks, display, sleeper);
  ASSERT_EQ(device.engine().AcceptedWrites().size(), 1u);
  BlockTexts back;
  ReadExchange(link, back, display, sleeper);
  EXPECT_EQ(back, blocks);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "55");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), "119");

  SaveFlashExchange(link, display, sleeper);
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), std::string("07 ") + sim::kDefaultFlashText);
  EXPECT_EQ(device.engine().FlashedBlocks(), device.engine().GetBlocks());
}

TEST_P(PtyExchangeTest, MisbehavingDevice) {
  struct Case {
    const char* name;
    sim::Faults faults;
    int received;
  };
  sim::Faults silent;
  silent.silent = true;
  sim::Faults shortAnswer;
  shortAnswer.cutAfter = 20;
  sim::Faults pause;
  pause.pauses = {{20, 300}};  // longer than a block's idle limit
  const Case cases[] = {
      {"silent", silent, 0},
      {"short", shortAnswer, 20},
      {"pause", pause, -1},  // how much of the rest still lands depends on timing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device.engine().SetNextFaults(c.faults);
    link.ReceivedCount = 0;
    double seconds = Seconds([&] { ReadExchange(link, blocks, display, sleeper); });
    if (c.received >= 0) {
      EXPECT_EQ(link.ReceivedCount, c.received);
    }
    EXPECT_FALSE(link.LastReadExact);
    EXPECT_LT(seconds, 5.0);
    // Whatever came late is purged by the next command: the device answers whole again.
    device.WaitForAnswers(device.engine().CommandCount());
    ReadExchange(link, blocks, display, sleeper);
    EXPECT_EQ(blocks, TextsOf(sim::DefaultBlocks()));
  }
}

TEST_P(PtyExchangeTest, ExtraBytesArePurgedBeforeTheNextCommand) {
  sim::Faults extra;
  extra.extra = {0xE1, 0xE2, 0xE3};
  device.engine().SetNextFaults(extra);
  ReadExchange(link, blocks, display, sleeper);
  device.WaitForAnswers(1);
  link.ReceivedCount = 0;
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_EQ(blocks, TextsOf(sim::DefaultBlocks()));
  EXPECT_EQ(link.ReceivedCount, 60);  // 3 purged + 57
}

TEST_P(PtyExchangeTest, HangUpInTheMiddleOfAnAnswer) {
  sim::Faults hangUp;
  hangUp.hangUpAfter = 30;
  device.engine().SetNextFaults(hangUp);
  double seconds = Seconds([&] {
    ReadExchange(link, blocks, display, sleeper);
    WriteExchange(link, blocks, display, sleeper);
    SaveFlashExchange(link, display, sleeper);
  });
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(device.engine().AcceptedWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, PtyExchangeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UsbAdapter" : "Direct"; });

}  // namespace
}  // namespace qv
