#include "sim/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace qv::sim {
namespace {

// Fixed so that read answers are byte-for-byte predictable. The read answer is 52 block bytes
// followed by these 5 bytes, 57 in all.
constexpr Record kFixed{0x02, 0x11, 0x22, 0x33, 0x44};

// Bytes 1 to 52 with no zero among them, so any shift, loss or zeroing shows in a comparison.
Blocks Numbered() {
  Blocks b{};
  for (int i = 0; i < kBlocksBytes; ++i)
    b[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  return b;
}

// Builds a read answer: the 52 block bytes followed by the record.
Bytes Concat(const Blocks& blocks, const Record& record) {
  Bytes out(blocks.begin(), blocks.end());
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

// A write command is the command byte followed by all 52 block bytes, 53 bytes in all.
Bytes WriteCommand(const Blocks& blocks) {
  Bytes out{kWriteCommand};
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

// Splits after each newline and keeps it, so a final fragment without one becomes a last line that
// fails the newline check.
std::vector<std::string> Lines(const Bytes& text) {
  std::vector<std::string> lines;
  std::string line;
  for (auto b : text) {
    line.push_back(static_cast<char>(b));
    if (b == '\n') lines.push_back(std::exchange(line, {}));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class EngineTest : public ::testing::Test {
 protected:
  // A fixed record keeps every answer in these tests from drifting.
  void SetUp() override { engine.SetRecord(kFixed); }
  std::vector<Answer> Send(const Bytes& bytes, long long atMs = 0) {
    return engine.Feed(bytes, atMs);
  }
  Engine engine;
};

TEST_F(EngineTest, ReadAnswersBlocksThenRecord) {
  engine.SetBlocks(Numbered());
  const auto answers = Send({kReadCommand});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].command, kReadCommand);
  EXPECT_EQ(*answers[0].bytes, Concat(Numbered(), kFixed));
  EXPECT_EQ(answers[0].bytes->size(), static_cast<size_t>(kReadAnswerBytes));
  // With no faults there is no delay, no pause, and a hangUpAfter of -1, which means no hang-up.
  EXPECT_EQ(answers[0].delayMs, 0);
  EXPECT_TRUE(answers[0].pauses.empty());
  EXPECT_EQ(answers[0].hangUpAfter, -1);
}

TEST_F(EngineTest, WriteStoresBlocksEvenWhenTheyHoldCommandBytes) {
  // Data bytes equal to commands must not be taken as commands.
  Blocks blocks = Numbered();
  // While a write command collects its 52 bytes, these values count as data, not commands.
  blocks[0] = kReadCommand;
  blocks[1] = kFlashCommand;
  blocks[2] = 0x03;
  blocks[51] = kWriteCommand;
  const Bytes command = WriteCommand(blocks);

  // Arriving in pieces, as a line delivers it.
  auto first = Send(Bytes(command.begin(), command.begin() + 20));
  EXPECT_TRUE(first.empty());
  auto rest = Send(Bytes(command.begin() + 20, command.end()));
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(*rest[0].bytes, Bytes(kFixed.begin(), kFixed.end()));

  EXPECT_EQ(engine.GetBlocks(), blocks);
  EXPECT_EQ(engine.AcceptedWrites(), std::vector<Blocks>{blocks});
  // The command log holds the write's command byte only, not its data.
  EXPECT_EQ(engine.CommandLog(), Bytes{kWriteCommand});

  const auto read = Send({kReadCommand});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(*read[0].bytes, Concat(blocks, kFixed));
}

TEST_F(EngineTest, WriteCutShortIsDroppedAfterTheGapLimit) {
  const Blocks before = engine.GetBlocks();
  const Bytes command = WriteCommand(Numbered());
  Send(Bytes(command.begin(), command.begin() + 30), 1000);
  // Within the limit a "R" would still be block data; past it, it is a command.
  const auto answers = Send({kReadCommand}, 1000 + 501);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].command, kReadCommand);
  EXPECT_EQ(engine.GetBlocks(), before);
  EXPECT_TRUE(engine.AcceptedWrites().empty());
  EXPECT_EQ(engine.CommandLog(), (Bytes{kWriteCommand, kReadCommand}));
}

TEST_F(EngineTest, BlockAccessors) {
  RawBlock third{};
  third.fill(0xAB);
  engine.SetBlock(2, third);
  EXPECT_EQ(engine.GetBlock(2), third);
  const Blocks all = engine.GetBlocks();
  // Blocks are 13 bytes each, so block 2 covers bytes 2 × 13 = 26 up to 39.
  EXPECT_TRUE(std::all_of(all.begin() + 26, all.begin() + 39, [](auto b) { return b == 0xAB; }));
  EXPECT_EQ(engine.GetBlock(0)[0], DefaultBlocks()[0]);
}

TEST_F(EngineTest, FlashAnswersShortTextAndKeepsTheBlocks) {
  engine.SetBlocks(Numbered());
  const auto answers = Send({kFlashCommand});
  ASSERT_EQ(answers.size(), 1u);
  // The default flash text is 14 bytes. Flashing records the current blocks and leaves them in
  // place.
  EXPECT_EQ(*answers[0].bytes, Bytes(kDefaultFlashText, kDefaultFlashText + 14));
  EXPECT_LT(answers[0].bytes->size(), 17u);
  EXPECT_EQ(engine.FlashedBlocks(), Numbered());

  // The flash text is sent as given, including 0x00 and 0xFF.
  engine.SetFlashText({'o', 'k', 0x00, 0xFF});
  EXPECT_EQ(*Send({kFlashCommand})[0].bytes, (Bytes{'o', 'k', 0x00, 0xFF}));
}

TEST_F(EngineTest, DefaultOscillogramHasNSectionsAndEndsAtTheNthEndLine) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // A single byte from 1 to 6 asks for the default oscillogram with that many sections.
    const auto answers = Send({static_cast<std::uint8_t>(n)});
    ASSERT_EQ(answers.size(), 1u);
    const auto lines = Lines(*answers[0].bytes);
    ASSERT_FALSE(lines.empty());
    int corrects = 0;
    int ends = 0;
    for (const auto& line : lines) {
      EXPECT_EQ(line.back(), '\n');
      // rfind with position 0 tests whether the line starts with the prefix. Each opening line
      // must find every earlier section already closed.
      if (line.rfind("Correct", 0) == 0) {
        EXPECT_EQ(corrects++, ends) << "a section opens inside another";
      }
      if (line.rfind("End", 0) == 0) {
        EXPECT_EQ(line, "End_Oscillog\n");
        EXPECT_EQ(++ends, corrects);
      }
    }
    EXPECT_EQ(corrects, n);
    EXPECT_EQ(ends, n);
    EXPECT_EQ(lines.back(), "End_Oscillog\n") << "the n-th End line is the last";
    // At least three header lines, plus three lines per section.
    EXPECT_GE(lines.size(), static_cast<size_t>(3 + 3 * n));  // headers and data lines
  }
}

TEST_F(EngineTest, OscillogramCanBeSetToExactBytes) {
  // Returned unchanged, including zero bytes, CR LF and a missing final newline.
  const Bytes custom{'C', 0x00, 0xFF, '\r', '\n', 'E', 'n'};
  engine.SetOscillogram(3, custom);
  EXPECT_EQ(*Send({0x03})[0].bytes, custom);
  EXPECT_EQ(*Send({0x02})[0].bytes, DefaultOscillogram(2));

  // A large buffer is shared, not copied, answer after answer.
  auto big = std::make_shared<const Bytes>(1 << 20, 'x');
  engine.SetOscillogram(4, big);
  // Equal pointers show that the answer holds the same buffer.
  EXPECT_EQ(Send({0x04})[0].bytes.get(), big.get());

  engine.ResetOscillogram(3);
  EXPECT_EQ(*Send({0x03})[0].bytes, DefaultOscillogram(3));
}

TEST_F(EngineTest, StrayBytesAreIgnored) {
  // None of these is a command byte, so all 4 count as received and as stray, and no command is
  // counted.
  EXPECT_TRUE(Send({0x00, 0x08, 'r', 0xFF}).empty());
  EXPECT_EQ(engine.StrayBytes(), 4);
  EXPECT_EQ(engine.CommandCount(), 0);
  EXPECT_EQ(engine.BytesReceived(), 4);
}

// What goes on the line for a read answer (57 bytes 1..52 + record) under each fault.
struct FaultCase {
  const char* name;
  Faults faults;
  Bytes expected{};
  int delayMs = 0;
  std::vector<std::pair<int, int>> pauses{};
  int hangUpAfter = -1;
};

TEST_F(EngineTest, FaultsShapeTheAnswer) {
  engine.SetBlocks(Numbered());
  const Bytes full = Concat(Numbered(), kFixed);
  auto prefix = [&](size_t n) { return Bytes(full.begin(), full.begin() + static_cast<long>(n)); };
  Bytes zeroed = full;
  // Indices 1, 13 and 56 lie inside the 57 bytes, with 56 being the record's last byte. Indices
  // 999 and -1 are ignored.
  zeroed[1] = zeroed[13] = zeroed[56] = 0;
  Bytes cutPlusExtra = prefix(7);
  cutPlusExtra.insert(cutPlusExtra.end(), {0xEE, 0x00});
  Bytes extraZeroed = full;
  extraZeroed.insert(extraZeroed.end(), {0x00, 0xEE});

  const std::vector<FaultCase> cases = {
      {"none", {}, full},
      {"cut", {.cutAfter = 7}, prefix(7)},
      {"cut to nothing", {.cutAfter = 0}, {}},
      {"cut longer than the answer", {.cutAfter = 100}, full},
      {"extra after cut", {.cutAfter = 7, .extra = {0xEE, 0x00}}, cutPlusExtra},
      {"zeros", {.zeroAt = {1, 13, 56, 999, -1}}, zeroed},
      {"zeros reach the extra", {.extra = {0xDD, 0xEE}, .zeroAt = {57}}, extraZeroed},
      {"delay", {.delayMs = 300}, full, 300},
      {"pauses sorted, out-of-range dropped",
       {.pauses = {{20, 5}, {3, 7}, {57, 9}, {58, 1}, {-1, 1}}},
       full,
       0,
       {{3, 7}, {20, 5}, {57, 9}}},
      {"hang-up", {.hangUpAfter = 20}, full, 0, {}, 20},
      {"hang-up past the end", {.hangUpAfter = 80}, full, 0, {}, 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case's faults replace the previous ones, so no case inherits another's faults.
    engine.SetFaults(c.faults);
    const auto answers = Send({kReadCommand});
    ASSERT_EQ(answers.size(), 1u);
    const Answer& a = answers[0];
    EXPECT_EQ(*a.bytes, c.expected);
    EXPECT_EQ(a.delayMs, c.delayMs);
    std::vector<std::pair<int, int>> pauses;
    for (const auto& p : a.pauses) pauses.emplace_back(p.before, p.ms);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(a.hangUpAfter, c.hangUpAfter);
  }
}

TEST_F(EngineTest, SilentHearsCommandsButDoesNothing) {
  const Blocks before = engine.GetBlocks();
  // Silent still logs every command, including the complete write, but answers nothing and stores
  // no blocks.
  engine.SetFaults({.silent = true});
  EXPECT_TRUE(Send({kReadCommand, 0x01, kFlashCommand}).empty());
  EXPECT_TRUE(Send(WriteCommand(Numbered())).empty());
  EXPECT_EQ(engine.GetBlocks(), before);
  EXPECT_TRUE(engine.AcceptedWrites().empty());
  EXPECT_EQ(engine.CommandLog(), (Bytes{kReadCommand, 0x01, kFlashCommand, kWriteCommand}));

  engine.SetFaults({});
  EXPECT_EQ(Send({kReadCommand}).size(), 1u);
}

TEST_F(EngineTest, NextFaultsApplyToOneAnswerOnly) {
  // The next faults override the standing cut of 50 for one answer. In the expected results, that
  // answer is the write's, cut to 3.
  engine.SetFaults({.cutAfter = 50});
  engine.SetNextFaults({.cutAfter = 3});
  EXPECT_TRUE(engine.NextFaultsPending());
  // Stray bytes and an unfinished "T" do not use it up.
  Send({0x00});
  Send({kWriteCommand, 1, 2});
  EXPECT_TRUE(engine.NextFaultsPending());
  Send(Bytes(50, 0x00));  // completes the "T"
  EXPECT_FALSE(engine.NextFaultsPending());
  EXPECT_EQ(engine.AcceptedWrites().size(), 1u);

  // The one-shot faults are used up, so the standing cut applies again.
  EXPECT_EQ(Send({kReadCommand})[0].bytes->size(), 50u);

  // A one-shot silence is used up by a single unanswered read.
  engine.SetNextFaults({.silent = true});
  EXPECT_TRUE(Send({kReadCommand}).empty());
  EXPECT_EQ(Send({kReadCommand})[0].bytes->size(), 50u);
  EXPECT_EQ(engine.GetFaults(), (Faults{.cutAfter = 50}));
}

TEST(EngineDriftTest, RecordDriftsNearTheCentreAndCanBeFixed) {
  // A fixed seed makes the drift repeatable. Over 200 reads, each drifting byte stays within 3 of
  // the centre, and more than 10 different records appear.
  Engine engine(EngineOptions{.seed = 7});
  const Record centre{0x01, 100, 100, 100, 100};
  engine.SetDrift(centre);
  std::set<Record> seen;
  for (int i = 0; i < 200; ++i) {
    const auto answers = engine.Feed({kReadCommand}, i);
    const Bytes& bytes = *answers.at(0).bytes;
    Record r{};
    // The record is the last kRecordBytes bytes of the read answer, and LastRecord must report the
    // same bytes.
    std::copy(bytes.end() - kRecordBytes, bytes.end(), r.begin());
    EXPECT_EQ(r, engine.LastRecord());
    EXPECT_EQ(r[0], centre[0]) << "the active block does not drift";
    for (int k = 1; k < kRecordBytes; ++k) {
      EXPECT_LE(std::abs(r[static_cast<size_t>(k)] - centre[static_cast<size_t>(k)]), 3);
    }
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 10u);

  // Setting a fixed record stops the drift.
  engine.SetRecord(kFixed);
  for (int i = 0; i < 5; ++i) {
    const Bytes bytes = *engine.Feed({kReadCommand}, 0).at(0).bytes;
    EXPECT_EQ(Bytes(bytes.end() - kRecordBytes, bytes.end()), Bytes(kFixed.begin(), kFixed.end()));
  }
}

TEST(EngineDriftTest, SameSeedSameRecords) {
  // Two engines with the same seed give identical answers, read after read.
  Engine a(EngineOptions{.seed = 3});
  Engine b(EngineOptions{.seed = 3});
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(*a.Feed({kReadCommand}, 0).at(0).bytes, *b.Feed({kReadCommand}, 0).at(0).bytes);
  }
}

}  // namespace
}  // namespace qv::sim
