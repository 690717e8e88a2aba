/*
 * Tests the receive routines against a scripted port and a counting sleeper, so every wait is
 * counted instead of slept. ReceiveBlock reads up to thirteen bytes into a 26-character hex text.
 * ReceiveMeasurement stores up to five reply bytes in LinkState along with their text. ReceiveText
 * collects up to seventeen characters. Each case pins how many empty polls a silent line costs and
 * which bytes stay queued for the next reader.
 */
#include "link/receive.h"

#include <gtest/gtest.h>

#include "support/fake_port.h"

namespace qv {
namespace {

using test::CountingSleeper;
using test::ScriptedPort;

// Writes byte cases as plain int literals; each value is cast to uint8_t, so values above 255
// would wrap.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Nothing is scripted, so 51 empty one-millisecond polls end the block. Each missing byte becomes
// two '0' characters, and 13 missing bytes give 26.
TEST(ReceiveBlockTest, SilentDeviceGivesZerosAfterItsIdleLimit) {
  CountingSleeper sleeper;
  ScriptedPort port(sleeper);
  ReceivedBlock block = ReceiveBlock(port, sleeper);
  EXPECT_EQ(block.text, std::string(26, '0'));
  EXPECT_EQ(block.bytesRead, 0);
  EXPECT_EQ(sleeper.sleeps, 51);
  EXPECT_EQ(sleeper.elapsedMs, 51);
}

TEST(ReceiveBlockTest, ZeroBytesKeepTheirPlaces) {
  CountingSleeper sleeper;
  ScriptedPort port(sleeper);
  port.Arrive(0, Bytes({0x0F, 0x00, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB}));
  ReceivedBlock block = ReceiveBlock(port, sleeper);
  EXPECT_EQ(block.text, "0F0012000000000000000000AB");
  EXPECT_EQ(block.bytesRead, 13);
  EXPECT_EQ(sleeper.sleeps, 0);
}

// With one millisecond per poll, a 50 ms gap is bridged by 50 empty polls. A 51 ms gap hits the
// limit first and leaves bytes 1 to 7 plus six zero pairs.
TEST(ReceiveBlockTest, IdleLimitCountsEmptyPollsInARow) {
  struct Case {
    long long gapMs;  // silence between byte 7 and byte 8
    int bytesRead;
  };
  // 50 empty polls are tolerated; the 51st ends the block.
  for (Case c : {Case{50, 13}, Case{51, 7}}) {
    CountingSleeper sleeper;
    ScriptedPort port(sleeper);
    port.Arrive(0, Bytes({1, 2, 3, 4, 5, 6, 7}));
    port.Arrive(c.gapMs, Bytes({8, 9, 10, 11, 12, 13}));
    ReceivedBlock block = ReceiveBlock(port, sleeper);
    EXPECT_EQ(block.bytesRead, c.bytesRead) << c.gapMs;
    if (c.bytesRead == 7) {
      EXPECT_EQ(block.text, "01020304050607000000000000");
    }
  }
}

TEST(ReceiveBlockTest, TakesThirteenAndLeavesTheRestQueued) {
  CountingSleeper sleeper;
  ScriptedPort port(sleeper);
  // Twenty bytes are queued, but a block takes only thirteen.
  port.Arrive(0, std::vector<std::uint8_t>(20, 0x11));
  EXPECT_EQ(ReceiveBlock(port, sleeper).bytesRead, 13);
  EXPECT_EQ(port.Remaining(), 7u);
}

TEST(ReceiveMeasurementTest, StoresTheRecordAndItsText) {
  CountingSleeper sleeper;
  ScriptedPort port(sleeper);
  port.Arrive(0, Bytes({0xFF, 0xFD, 0x10, 0x00, 0x7E, 0x99}));
  LinkState link;
  // The first byte is expected back signed (0xFF gives -1) and the others unsigned (0xFD gives
  // 253). The return value counts the five bytes stored.
  EXPECT_EQ(ReceiveMeasurement(port, sleeper, link), 5);
  EXPECT_EQ(link.ReplyByte1, -1);
  EXPECT_EQ(link.ReplyByte2, 253);
  EXPECT_EQ(link.ReplyByte5, 126);
  EXPECT_EQ(link.ReplyText, "FF FD 10 00 7E");
  // The sixth byte ends the routine at once and stays queued.
  EXPECT_EQ(port.Remaining(), 1u);
  EXPECT_EQ(sleeper.sleeps, 0);
}

TEST(ReceiveMeasurementTest, MissingBytesKeepTheirOldValues) {
  CountingSleeper sleeper;
  ScriptedPort port(sleeper);
  port.Arrive(0, Bytes({2, 3, 4}));
  LinkState link;
  link.ReplyByte4 = 0x44;
  // 379 is 0x17B, so its text shows 7B.
  link.ReplyByte5 = 379;  // folded earlier: the text shows its low byte
  EXPECT_EQ(ReceiveMeasurement(port, sleeper, link), 3);
  EXPECT_EQ(link.ReplyText, "02 03 04 44 7B");
  EXPECT_EQ(sleeper.sleeps, 52);
}

TEST(ReceiveTextTest, CountsZeroBytesButShowsNoCharacterForThem) {
  CountingSleeper sleeper;
  ScriptedPort port(sleeper);
  // The zero byte arrives after 5 ms. It counts in LastReceiveCount but adds no character.
  port.Arrive(5, std::string("O\0K", 3));
  LinkState link;
  EXPECT_EQ(ReceiveText(port, sleeper, link), "OK");
  EXPECT_EQ(link.LastReceiveCount, 3);
}

TEST(ReceiveTextTest, LimitsAndSilence) {
  {
    CountingSleeper sleeper;
    ScriptedPort port(sleeper);
    LinkState link;
    // A silent line must reset the earlier count to 0. Its 92 polls of 10 ms each come to 920 ms.
    link.LastReceiveCount = 9;
    EXPECT_EQ(ReceiveText(port, sleeper, link), "");
    EXPECT_EQ(link.LastReceiveCount, 0);
    EXPECT_EQ(sleeper.sleeps, 92);
    EXPECT_EQ(sleeper.elapsedMs, 920);
  }
  {
    CountingSleeper sleeper;
    ScriptedPort port(sleeper);
    // Of the 21 queued letters, 17 are taken without any wait and 4 stay queued.
    port.Arrive(0, std::string("ABCDEFGHIJKLMNOPQRSTU"));
    LinkState link;
    EXPECT_EQ(ReceiveText(port, sleeper, link), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(port.Remaining(), 4u);
    EXPECT_EQ(sleeper.sleeps, 0);
  }
}

}  // namespace
}  // namespace qv
