/*
 * Tests the read, write and save-to-flash exchanges against a scripted port whose bytes arrive at
 * set moments on a counting sleeper's clock, so no test waits in real time. Each test schedules
 * answers with Arrive at a millisecond of that clock, runs one or more exchanges, then checks the
 * bytes written, the block texts, the link's counters and reply fields, and the texts the
 * recording display was given. Faults come from setting the port's write limit, line error time or
 * failed flag before an exchange.
 */
#include "link/exchanges.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/fake_port.h"
#include "ui/controls.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::CountingSleeper;
using test::ScriptedPort;

// Lower-case on purpose: the exchanges must read hex digits of either case.
const BlockTexts kDefaults{"0f440000000000000000000000", "1a440000000000000000000000",
                           "26440000000000000000000000", "30440000000000000000000000"};

// A whole read answer of 57 bytes: four 13-byte blocks, each 0x0F+b, 0x44, then b*16+2 up to
// b*16+12, followed by the record 01 FD 80 10 20; block 3, for example, is 12 44 32 … 3C.
std::vector<std::uint8_t> Answer57() {
  std::vector<std::uint8_t> a;
  for (int b = 0; b < 4; ++b) {
    a.push_back(static_cast<std::uint8_t>(0x0F + b));
    a.push_back(0x44);
    for (int i = 2; i < 13; ++i) a.push_back(static_cast<std::uint8_t>(b * 16 + i));
  }
  for (int v : {1, 0xFD, 0x80, 0x10, 0x20}) a.push_back(static_cast<std::uint8_t>(v));
  return a;
}

class ExchangeTest : public ::testing::Test {
 protected:
  // The port's clock is the fixture's sleeper, so time moves only when an exchange sleeps; the raw
  // pointer stays usable because link owns the port for the whole test.
  ExchangeTest() {
    auto p = std::make_unique<ScriptedPort>(sleeper);
    port = p.get();
    link.DevicePort = std::move(p);
    link.Connected = 1;
  }
  // Declared before link so it outlives the port that holds a reference to it.
  CountingSleeper sleeper;
  ScriptedPort* port;
  LinkState link;
  RecordingDisplay display;
  BlockTexts blocks = kDefaults;
};

TEST_F(ExchangeTest, ReadStoresBlocksRecordDumpAndCounters) {
  port->Arrive(1, Answer57());  // the answer comes after the command
  ReadExchange(link, blocks, display, sleeper);

  // 0x52 is the read command, sent alone.
  EXPECT_EQ(port->written, std::vector<std::uint8_t>{0x52});
  EXPECT_EQ(blocks[0], "0F4402030405060708090A0B0C");
  // Block 3 starts with 0x0F+3 = 0x12, and the stored text is upper case.
  EXPECT_EQ(blocks[3], "124432333435363738393A3B3C");
  EXPECT_EQ(link.ReplyByte1, 1);
  EXPECT_EQ(link.ReplyByte2, 0xFD);
  EXPECT_EQ(link.ReplyText, "01 FD 80 10 20");
  EXPECT_TRUE(link.LastReadExact);

  ASSERT_GE(display.textHistory.size(), 1u);
  EXPECT_EQ(display.textHistory.front(), std::make_pair(ctl::kDumpDisplay, std::string("R")));
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), FormatDump(blocks) + "   01 FD 80 10 20");
  // FormatDump ends "3C " and the record follows three spaces later, hence four spaces in all.
  EXPECT_NE(display.Text(ctl::kDumpDisplay).find("3C    01 FD"), std::string::npos);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "1");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), "57");
}

TEST_F(ExchangeTest, SilentDeviceLeavesZeroBlocksAndCountsNothingReceived) {
  link.ReplyByte2 = 7;
  link.ReplyText = "00 07 00 00 00";
  ReadExchange(link, blocks, display, sleeper);

  // With nothing received every block becomes zeros rather than keeping its old text.
  for (const auto& b : blocks) EXPECT_EQ(b, std::string(26, '0'));
  EXPECT_FALSE(link.LastReadExact);
  // The reply fields are left alone without a whole record; the dump still shows the old
  // ReplyText.
  EXPECT_EQ(link.ReplyByte2, 7);
  // Two fixed pauses, then 51 idle polls for each of four blocks and 52 for the record, each one
  // sleep on the counting clock.
  EXPECT_EQ(sleeper.sleeps, 2 + 4 * 51 + 52);
  EXPECT_EQ(link.SentCount, 1);
  EXPECT_EQ(link.ReceivedCount, 0);  // only what really came
  const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 00 00 ";
  EXPECT_EQ(display.Text(ctl::kDumpDisplay),
            zeros + "\n" + zeros + "\n" + zeros + "\n" + zeros + "   00 07 00 00 00");
}

// Where the system clock must be made finer for the polls, it is made so for
// each exchange only: every wait falls inside the exchange's one span.
TEST_F(ExchangeTest, EachExchangeWaitsInsideOneSpanOfFineWaits) {
  const std::vector<std::pair<const char*, std::function<void()>>> exchanges = {
      {"read", [&] { ReadExchange(link, blocks, display, sleeper); }},
      {"write", [&] { WriteExchange(link, blocks, display, sleeper); }},
      {"save", [&] { SaveFlashExchange(link, display, sleeper); }},
  };
  for (const auto& [name, exchange] : exchanges) {
    SCOPED_TRACE(name);
    // The sleeper's counters run on across the loop, so each exchange is judged by the difference.
    const int spans = sleeper.spans;
    const int sleeps = sleeper.sleeps;
    exchange();
    EXPECT_EQ(sleeper.spans, spans + 1);
    EXPECT_EQ(sleeper.openSpans, 0);
    EXPECT_GT(sleeper.sleeps, sleeps);
    EXPECT_EQ(sleeper.sleepsOutsideSpans, 0);
  }
}

TEST_F(ExchangeTest, StaleBytesArePurgedAndCounted) {
  // Due at time 0, so these bytes are already waiting when the exchange purges before its command.
  port->Arrive(0, std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC});  // left from an earlier answer
  port->Arrive(1, Answer57());
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_EQ(blocks[0], "0F4402030405060708090A0B0C");
  EXPECT_EQ(port->purged, 3);
  // Purged bytes count as received: 3 + 57.
  EXPECT_EQ(link.ReceivedCount, 60);
}

TEST_F(ExchangeTest, ExtraBytesStayQueuedUntilTheNextCommandPurgesThem) {
  auto answer = Answer57();
  answer.insert(answer.end(), {0xE1, 0xE2, 0xE3});
  port->Arrive(1, answer);
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_EQ(link.ReplyText, "01 FD 80 10 20");
  // The read takes exactly 57 bytes and leaves the extras queued.
  EXPECT_EQ(port->Remaining(), 3u);

  // An answer already due when the command goes out would be purged with the extras, so this one
  // is timed just after the clock's present.
  port->Arrive(sleeper.elapsedMs + 1, Answer57());
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_EQ(blocks[0], "0F4402030405060708090A0B0C");
  // ReceivedCount is not reset by an exchange: 57, then 3 purged plus 57.
  EXPECT_EQ(link.ReceivedCount, 57 + 3 + 57);
}

TEST_F(ExchangeTest, PauseInsideABlockCutsItShortAndShiftsTheRest) {
  auto answer = Answer57();
  // These 20 bytes fill block 0 and the first seven of block 1.
  port->Arrive(1, std::vector<std::uint8_t>(answer.begin(), answer.begin() + 20));
  // Block 2 gives up 51 ms after its seventh byte (at 71 ms); the rest comes at 75 ms.
  port->Arrive(75, std::vector<std::uint8_t>(answer.begin() + 20, answer.end()));
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_EQ(blocks[1], "10441213141516000000000000");  // 7 bytes, then zeros
  EXPECT_FALSE(link.LastReadExact);
  // Block 2 starts with block 1's last six bytes 17 … 1C, then its own first seven, 11 44 22 … 26;
  // nothing realigns the blocks after the gap.
  EXPECT_EQ(blocks[2], "1718191A1B1C11442223242526");  // the late bytes land in block 3
}

TEST_F(ExchangeTest, AnswerOfFiftyTwoBytesKeepsTheOldRecord) {
  auto answer = Answer57();
  answer.resize(52);
  link.ReplyByte1 = 3;
  port->Arrive(1, answer);
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_FALSE(link.LastReadExact);  // four whole blocks, but no record
  // Without the record bytes the earlier reply byte stays.
  EXPECT_EQ(link.ReplyByte1, 3);
  EXPECT_EQ(link.ReceivedCount, 52);
}

TEST_F(ExchangeTest, WriteSendsFiftyThreeBytesWithZerosInPlace) {
  blocks[1] = "1A44000012000000000000000F";
  port->Arrive(1, std::vector<std::uint8_t>{0, 0xFE, 1, 2, 3});
  WriteExchange(link, blocks, display, sleeper);

  // 0x54 and the four blocks as raw bytes, 1 + 52 = 53; zeros inside a block are sent, not
  // dropped.
  std::vector<std::uint8_t> expected{0x54, 0x0F, 0x44, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0,   0,
                                     0x1A, 0x44, 0,    0, 0x12, 0, 0, 0, 0, 0, 0, 0, 0x0F};
  for (int b : {0x26, 0x30}) {
    expected.push_back(static_cast<std::uint8_t>(b));
    expected.push_back(0x44);
    expected.insert(expected.end(), 11, 0);
  }
  EXPECT_EQ(port->written, expected);
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), FormatDump(blocks) + "   00 FE 01 02 03");
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "53");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), "5");
  EXPECT_EQ(display.textHistory.front().first, ctl::kDumpDisplay);  // no "T" shown first
  // Exactly three texts: the dump and the two counters, each set once.
  EXPECT_EQ(display.textHistory.size(), 3u);
}

// A command cut short counts only what went out, and its answer is not trusted
// even when a whole one comes.
TEST_F(ExchangeTest, CommandCutShortCountsWhatWentOutAndIsNotTrusted) {
  // No byte of the command goes out, yet the answer still arrives and is counted.
  port->writeLimit = 0;
  port->Arrive(1, Answer57());
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_FALSE(link.LastReadExact);
  EXPECT_EQ(link.SentCount, 0);
  EXPECT_EQ(link.ReceivedCount, 57);

  // With 10 of 53 bytes taken the write reports failure and counts only those 10.
  port->writeLimit = 10;
  EXPECT_FALSE(WriteExchange(link, blocks, display, sleeper));
  EXPECT_EQ(link.SentCount, 10);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "10");

  // -1 lifts the limit; SentCount keeps the earlier 10.
  port->writeLimit = -1;
  EXPECT_TRUE(WriteExchange(link, blocks, display, sleeper));
  EXPECT_EQ(link.SentCount, 10 + 53);
}

// A line error during an answer leaves it untrusted; one from before the
// command belongs to the input the command discards.
TEST_F(ExchangeTest, LineErrorDuringTheAnswerLeavesItUntrusted) {
  // The error is timed before the command, so it is discarded with the stale input.
  port->lineErrorAtMs = 0;
  port->Arrive(1, Answer57());
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_TRUE(link.LastReadExact);

  // Timed 4 ms after the answer starts to arrive, inside it.
  port->lineErrorAtMs = sleeper.elapsedMs + 5;
  port->Arrive(sleeper.elapsedMs + 1, Answer57());
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_FALSE(link.LastReadExact);
  EXPECT_EQ(blocks[0], "0F4402030405060708090A0B0C");  // shown as it came

  port->lineErrorAtMs = sleeper.elapsedMs + 5;
  port->Arrive(sleeper.elapsedMs + 1, std::vector<std::uint8_t>{0, 0xFE, 1, 2, 3});
  // A write whose five-byte answer meets a line error reports failure too.
  EXPECT_FALSE(WriteExchange(link, blocks, display, sleeper));
}

// A port that has gone away ends every exchange at once instead of sitting out
// the idle limits; nothing counts as sent or received.
TEST_F(ExchangeTest, FailedPortEndsTheExchangeAtOnce) {
  port->failed = true;
  // Nothing may go out either, so nothing counts as sent.
  port->writeLimit = 0;
  ReadExchange(link, blocks, display, sleeper);
  EXPECT_FALSE(link.LastReadExact);
  EXPECT_EQ(sleeper.elapsedMs, 20);  // the read's own two pauses, no polling
  EXPECT_EQ(link.SentCount + link.ReceivedCount, 0);
}

TEST_F(ExchangeTest, SaveFlashShowsTheDevicesText) {
  struct Case {
    std::string answer;
    std::string shown;
    int received;
    size_t leftQueued;
  };
  // A zero byte is counted but not shown; at most 17 bytes are read, so three of twenty stay
  // queued; an empty answer still leaves "07 " with its space.
  const Case cases[] = {
      {"OK", "07 OK", 2, 0},
      {std::string("O\0K", 3), "07 OK", 3, 0},
      {"", "07 ", 0, 0},
      {"0123456789ABCDEFGHIJ", "07 0123456789ABCDEFG", 17, 3},
  };
  for (const auto& c : cases) {
    // Each case gets its own clock, link and port so counts and queued bytes do not carry over.
    CountingSleeper clock;
    LinkState l;
    auto p = std::make_unique<ScriptedPort>(clock);
    p->Arrive(50, c.answer);
    ScriptedPort* raw = p.get();
    l.DevicePort = std::move(p);
    l.Connected = 1;
    RecordingDisplay d;
    SaveFlashExchange(l, d, clock);
    EXPECT_EQ(raw->written, std::vector<std::uint8_t>{0x07});
    // The save command's code is shown first as two hex digits.
    EXPECT_EQ(d.textHistory.front().second, "07");
    EXPECT_EQ(d.Text(ctl::kDumpDisplay), c.shown);
    EXPECT_EQ(l.SentCount, 1);
    EXPECT_EQ(l.ReceivedCount, c.received);
    EXPECT_EQ(raw->Remaining(), c.leftQueued);
  }
}

}  // namespace
}  // namespace qv
