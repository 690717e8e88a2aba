// The journal file: its lines, a journal that cannot be written, and
// journals damaged by a crash, a full disk or stray bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "files/journal_file.h"
#include "files/journal_fixture.h"

namespace qv {
namespace {

using test::BlocksFor;
using test::JournalFileTest;
namespace fs = std::filesystem;

// RecordIntent and RecordOutcome for one write give two lines with the same id, and ParseJournal
// merges them into one finished entry. With the later SaveFlash intent the text holds three
// newlines.
TEST_F(JournalFileTest, AWriteIsTwoLinesThatReadBackAsOneEntry) {
  FileJournal journal(Path());
  JournalIntent intent{"/dev/pts/4", "qvctl", "write \"set\".ini", BlocksFor(0), BlocksFor(0)};
  // Changing one digit makes the written blocks differ from the blocks before.
  intent.written[1] = "1A441222322A1A4252630A6634";
  long long id = journal.RecordIntent(intent);
  ASSERT_EQ(id, 1);
  // The intent is on disk before the write goes out; an outcome is not yet.
  std::vector<JournalEntry> entries = ParseJournal(Text());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].finished);

  // Quotes and a byte above 0x7F in the result check escaping on the way out and back.
  journal.RecordOutcome(id, intent.written, "answered \"Flash\xC0\"");
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "SaveFlash", {}, {}}), 2);

  const std::string text = Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_NE(text.find("#1 "), std::string::npos);
  EXPECT_NE(text.find("action=\"write \\\"set\\\".ini\""), std::string::npos);
  EXPECT_NE(text.find("\\xC0"), std::string::npos);  // 8-bit bytes stay readable text
  entries = ParseJournal(text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].port, "/dev/pts/4");
  EXPECT_EQ(entries[0].action, "write \"set\".ini");
  EXPECT_EQ(entries[0].before, BlocksFor(0));
  EXPECT_EQ(entries[0].written, intent.written);
  EXPECT_EQ(entries[0].after, intent.written);
  EXPECT_EQ(entries[0].result, "answered \"Flash\xC0\"");
  EXPECT_TRUE(entries[0].finished);
  // The SaveFlash intent had no blocks, so it reads back with empty lists and stays unfinished.
  EXPECT_TRUE(entries[1].before.empty());
  EXPECT_FALSE(entries[1].finished);
  EXPECT_EQ(journal.TakeFailure(), "");
}

// A file named "state" takes the place of the journal's folder, so every record fails.
// RecordIntent returns 0, and TakeFailure hands out the message once and then gives "". LastError
// still names the path.
TEST_F(JournalFileTest, AJournalThatCannotBeWrittenIsReportedOnceAndNeverThrows) {
  fs::create_directories(folder);
  std::ofstream(folder / "state") << "a file where the folder should be";
  FileJournal journal(Path());
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "Open", {}, BlocksFor(0)}), 0);
  journal.RecordOutcome(0, {}, "sent");
  EXPECT_NE(journal.TakeFailure(), "");
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "Open", {}, BlocksFor(0)}), 0);
  EXPECT_EQ(journal.TakeFailure(), "");  // told once
  EXPECT_NE(journal.LastError().find("state"), std::string::npos);
}

// A fixed time stamp keeps the lines built here the same on every run.
constexpr char kTime[] = "2026-12-13T04:01:02Z";

// Write `n` as a FileJournal records it: the device held BlocksFor(n) before
// and BlocksFor(n + 1) after.
std::string Intent(long long n) {
  // Entry n holds BlocksFor(n) before and BlocksFor(n + 1) after, so an entry's blocks show which
  // id it was built for.
  return IntentLine(n, kTime, {"COM3", "qvctl", "write", BlocksFor(int(n)), BlocksFor(int(n) + 1)});
}
std::string Outcome(long long n) {
  return OutcomeLine(n, kTime, BlocksFor(int(n) + 1), "ok");
}
std::string Whole(long long n) {
  return Intent(n) + "\n" + Outcome(n) + "\n";
}
// Keeps only the first `keep` bytes, as a crash or a full disk would leave a line.
std::string Cut(const std::string& line, std::size_t keep) {
  return line.substr(0, keep);
}

// Each case gives a journal text, the numbers of its lines expected to read as damaged (counted
// from 1), the entries expected to survive and the id the next write must get.
TEST_F(JournalFileTest, ADamagedJournalKeepsEveryWholeEntryAndTakesTheNextWrite) {
  struct Listed {
    long long id;
    bool finished;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> damaged;
    std::vector<Listed> listed;
    long long next;
  };
  std::string huge = Intent(7);
  // Position 1 is the id's first digit. Twenty nines there make an id no long long can hold, so
  // that line must read as damaged without stopping the next write.
  huge.replace(1, 1, "99999999999999999999");  // past the largest long long
  const Case cases[] = {
      {"torn last line",
       Whole(1) + Intent(2) + "\n" + Cut(Outcome(2), 60),
       {4},
       {{1, true}, {2, false}},
       3},
      {"torn intent at the end",
       Whole(1) + Cut(Intent(2), Intent(2).size() - 9),
       {3},
       {{1, true}},
       2},
      {"torn line in the middle",
       Intent(1) + "\n" + Cut(Outcome(1), 70) + "\n" + Whole(2),
       {2},
       {{1, false}, {2, true}},
       3},
      {"glued on a torn line",
       Intent(1) + "\n" + Cut(Outcome(1), 40) + Whole(2),
       {2},
       {{1, false}},
       3},
      {"garbage bytes",
       Whole(1) + std::string("\0\xFF#1 \x7F", 6) + "\n" + Whole(2),
       {3},
       {{1, true}, {2, true}},
       3},
      {"an empty line", Whole(1) + "\n" + Whole(2), {3}, {{1, true}, {2, true}}, 3},
      {"a 10 MB line",
       Whole(1) + Whole(2) + Cut(Intent(3), 60) + std::string(10 << 20, 'x') + "\n",
       {5},
       {{1, true}, {2, true}},
       3},
      {"an id out of range", Whole(1) + Whole(2) + huge + "\n", {5}, {{1, true}, {2, true}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetText(c.text);
    FileJournal journal(Path());
    // The new intent's before is BlocksFor(next), so the loop below checks it the same way as the
    // entries read back.
    const long long id =
        journal.RecordIntent({"COM3", "qvctl", "write", BlocksFor(int(c.next)), BlocksFor(0)});
    EXPECT_EQ(id, c.next) << journal.LastError();

    const JournalContents read = ReadJournalText(Text());
    EXPECT_EQ(read.damagedLines, c.damaged);
    std::vector<Listed> expected = c.listed;
    expected.push_back({c.next, false});
    EXPECT_EQ(read.entries.size(), expected.size());
    // The checks per entry are skipped when the counts differ, so indexing stays in range.
    if (read.entries.size() != expected.size()) continue;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const JournalEntry& entry = read.entries[k];
      EXPECT_EQ(entry.id, expected[k].id);
      EXPECT_EQ(entry.finished, expected[k].finished) << entry.id;
      // What `qvctl restore` writes back, and what the device held after.
      EXPECT_EQ(entry.before, BlocksFor(int(expected[k].id))) << entry.id;
      if (entry.finished) {
        EXPECT_EQ(entry.after, BlocksFor(int(entry.id) + 1)) << entry.id;
      }
    }
  }
}

// After an id of max - 1 the next intent gets max. One more cannot be numbered, so it is refused
// with id 0, reported, and nothing is appended.
TEST_F(JournalFileTest, IdsEndAtTheLargestLongLong) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  const std::string last =
      IntentLine(kMax - 1, kTime, {"COM3", "qvctl", "write", {}, BlocksFor(0)});
  SetText(last + "\n");
  FileJournal journal(Path());
  EXPECT_EQ(journal.RecordIntent({"COM3", "qvctl", "write", {}, BlocksFor(0)}), kMax);
  EXPECT_EQ(journal.TakeFailure(), "");

  const std::string full = Text();
  EXPECT_EQ(journal.RecordIntent({"COM3", "qvctl", "write", {}, BlocksFor(0)}), 0);
  EXPECT_NE(journal.TakeFailure(), "");
  EXPECT_EQ(Text(), full);  // nothing appended
  EXPECT_EQ(ReadJournalText(full).entries.back().id, kMax);
}

}  // namespace
}  // namespace qv
