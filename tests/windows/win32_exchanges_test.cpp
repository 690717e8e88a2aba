// The link's exchanges over the Win32 port layer, against the simulated device
// on the other end of the line.

#include <gtest/gtest.h>

#include <string>

#include "link/exchanges.h"
#include "link/hex.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/sleeper.h"
#include "ui/controls.h"
#include "ui/recording_display.h"
#include "windows/test_ports.h"

namespace qv::test {
namespace {

// Gives each test a link on a mapped port, a display that records what is shown, and real sleeps,
// so the exchanges run at the device's own pace.
class ExchangesOverWin32 : public ::testing::Test {
 protected:
  void Open(const std::string& name) {
    // A skip or failed assertion here only leaves Open, so every test checks DevicePort itself
    // before going on.
    QV_REQUIRE_PORT(name);
    link_.DevicePort = OpenPort(name, kDeviceQueueSize, kDeviceQueueSize);
    ASSERT_NE(link_.DevicePort, nullptr) << "cannot open " << name;
    link_.Connected = 1;
  }

  std::string Shown(int control) const { return display_.Text(control); }

  LinkState link_;
  RecordingDisplay display_;
  RealSleeper sleeper_;
};

// Four blocks of 26 hex digits, so 13 bytes each.
const BlockTexts kWritten = {"1F440102030405060708090A0B", "2A4400FF00FF00FF00FF00FF00",
                             "3644000000000000000000000C", "0044A0B0C0D0E0F0010203040A"};

TEST_F(ExchangesOverWin32, WhatIsWrittenIsReadBack) {
  Open(DevicePortName());
  if (!link_.DevicePort) return;

  WriteExchange(link_, kWritten, display_, sleeper_);
  // 53 is one command byte plus the four 13-byte blocks.
  EXPECT_EQ(link_.SentCount, 53);
  EXPECT_EQ(link_.ReceivedCount, 5);
  const std::string afterWrite = link_.ReplyText;
  EXPECT_EQ(afterWrite.size(), 14u);
  EXPECT_EQ(Shown(ctl::kDumpDisplay), FormatDump(kWritten) + "   " + afterWrite);

  BlockTexts read = {"", "", "", ""};
  ReadExchange(link_, read, display_, sleeper_);
  EXPECT_EQ(read, kWritten);
  EXPECT_TRUE(link_.LastReadExact);
  EXPECT_EQ(link_.SentCount, 54);
  // 62 is the 5 answer bytes from the write plus 57 from the read: the four blocks (52 bytes) and
  // a 5-byte record.
  EXPECT_EQ(link_.ReceivedCount, 62);
  EXPECT_EQ(Shown(ctl::kDumpDisplay), FormatDump(kWritten) + "   " + link_.ReplyText);
  EXPECT_EQ(Shown(ctl::kReceivedCountDisplay), "62");
  EXPECT_EQ(Shown(ctl::kSentCountDisplay), "54");
}

TEST_F(ExchangesOverWin32, SaveToFlashShowsTheDevicesAnswer) {
  Open(DevicePortName());
  if (!link_.DevicePort) return;

  SaveFlashExchange(link_, display_, sleeper_);
  EXPECT_EQ(link_.SentCount, 1);
  EXPECT_GT(link_.LastReceiveCount, 0);
  EXPECT_EQ(link_.ReceivedCount, link_.LastReceiveCount);
  EXPECT_EQ(static_cast<int>(link_.SaveReplyText.size()), link_.LastReceiveCount);
  EXPECT_EQ(Shown(ctl::kDumpDisplay), "07 " + link_.SaveReplyText);
}

TEST_F(ExchangesOverWin32, LeftoversFromAnEarlierAnswerAreDiscarded) {
  Open(DevicePortName());
  if (!link_.DevicePort) return;
  WriteExchange(link_, kWritten, display_, sleeper_);

  // An "R" whose answer nobody collects: all of it is still queued when the
  // next exchange starts.
  const std::uint8_t read = 'R';
  ASSERT_EQ(link_.DevicePort->WriteBytes(&read, 1), 1);
  // Polls at most about 10000 one-millisecond sleeps, so a broken line fails the assertion below
  // instead of hanging.
  for (int i = 0; i < 10000 && link_.DevicePort->BytesWaiting() < 57; ++i) sleeper_.SleepMs(1);
  ASSERT_EQ(link_.DevicePort->BytesWaiting(), 57);

  BlockTexts blocks = {"", "", "", ""};
  // Cleared so that 57 + 57 shows the stale answer was taken and counted along with the fresh one,
  // and the blocks still match.
  link_.ReceivedCount = 0;
  ReadExchange(link_, blocks, display_, sleeper_);
  EXPECT_EQ(blocks, kWritten);
  EXPECT_EQ(link_.ReceivedCount, 57 + 57);
}

TEST_F(ExchangesOverWin32, ASilentDeviceEndsEveryExchangeWithNothing) {
  Open(SilentPortName());
  if (!link_.DevicePort) return;
  // Preset values that a read with no answer must leave as they are.
  link_.ReplyByte1 = 2;
  link_.ReplyByte5 = 300;

  BlockTexts blocks = kWritten;
  ReadExchange(link_, blocks, display_, sleeper_);
  // With nothing received, every block comes back as 26 zeros, whatever it held before.
  for (const std::string& block : blocks) EXPECT_EQ(block, std::string(26, '0'));
  EXPECT_FALSE(link_.LastReadExact);
  EXPECT_EQ(link_.ReplyByte1, 2);
  EXPECT_EQ(link_.ReplyByte5, 300);

  WriteExchange(link_, kWritten, display_, sleeper_);
  SaveFlashExchange(link_, display_, sleeper_);
  EXPECT_EQ(link_.LastReceiveCount, 0);
  EXPECT_EQ(Shown(ctl::kDumpDisplay), "07 ");
  // Sent bytes add up across exchanges: the read's 1, the write's 53 and the save's 1.
  EXPECT_EQ(link_.SentCount, 1 + 53 + 1);
  EXPECT_EQ(link_.ReceivedCount, 0);
}

}  // namespace
}  // namespace qv::test
