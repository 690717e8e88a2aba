// The journal file on POSIX: writers in several processes, symbolic links,
// the journal's folder, a full disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "files/file_size_limit.h"
#include "files/journal_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::BlocksFor;
using test::JournalFileTest;

// Four forked children each record 25 intents and outcomes on one path, each through its own
// FileJournal. A set of 100 ids whose largest is 100 means the ids are exactly 1 to 100, with no
// repeat and no gap.
TEST_F(JournalFileTest, IdsStayUniqueWithWritersInSeveralProcesses) {
  constexpr int kWriters = 4;
  constexpr int kWrites = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileJournal journal(Path());
      for (int k = 0; k < kWrites; ++k) {
        long long id =
            journal.RecordIntent({"p" + std::to_string(w), "qvctl", "write", {}, BlocksFor(0)});
        // _exit ends the child without running the copied test framework's exit handlers. Status 1
        // tells the parent that an intent was refused.
        if (id == 0) _exit(1);
        journal.RecordOutcome(id, BlocksFor(0), "ok");
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<long long> ids;
  for (const JournalEntry& e : ParseJournal(Text())) {
    EXPECT_TRUE(e.finished) << e.id;
    ids.insert(e.id);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kWriters * kWrites));
  EXPECT_EQ(*ids.rbegin(), kWriters * kWrites);
}

// The journal's path is a symbolic link to an empty file. RecordIntent must refuse with id 0, and
// the link's target must stay at zero bytes.
TEST_F(JournalFileTest, TheJournalIsNeverWrittenThroughASymbolicLink) {
  fs::create_directories(folder / "state");
  std::ofstream(folder / "elsewhere") << "";
  fs::create_symlink(folder / "elsewhere", Path());
  FileJournal journal(Path());
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "Open", {}, BlocksFor(0)}), 0);
  EXPECT_EQ(fs::file_size(folder / "elsewhere"), 0u);
}

TEST_F(JournalFileTest, AnOutcomeTheDiskCannotTakeIsReportedAndLeavesNoPartOfItself) {
  FileJournal journal(Path());
  ASSERT_EQ(journal.RecordIntent({"COM3", "qvctl", "write", BlocksFor(1), BlocksFor(2)}), 1);
  const std::string intentOnly = Text();
  {
    // Room for a part of the outcome line only.
    test::FileSizeLimit limit(intentOnly.size() + 40);
    ASSERT_TRUE(limit.Active());
    // The outcome line is longer than the 40 bytes of room left, so it cannot go in whole. The
    // failure must be reported and the text must stay exactly the intent line.
    journal.RecordOutcome(1, BlocksFor(2), "ok");
  }
  EXPECT_NE(journal.TakeFailure(), "");
  EXPECT_EQ(Text(), intentOnly);
  // The next intent still gets id 2, and no line reads as damaged, so no part of the refused
  // outcome remains in the file.
  EXPECT_EQ(journal.RecordIntent({"COM3", "qvctl", "write", BlocksFor(2), BlocksFor(3)}), 2);
  const JournalContents read = ReadJournalText(Text());
  EXPECT_TRUE(read.damagedLines.empty());
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_FALSE(read.entries[0].finished);
  EXPECT_EQ(read.entries[1].before, BlocksFor(2));
}

TEST(JournalLocation, StateFolderByEnvironment) {
  struct Case {
    const char* qvState;
    const char* xdg;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/q", "/x", "/h", "/q/journal"},
      {nullptr, "/x", "/h", "/x/du-vozizir/journal"},
      {nullptr, nullptr, "/h", "/h/.local/state/du-vozizir/journal"},
      {nullptr, "relative", "/h", "/h/.local/state/du-vozizir/journal"},
  };
  // QV_STATE_DIR wins over XDG_STATE_HOME, which wins over HOME. A relative XDG_STATE_HOME is
  // passed over in favour of HOME.
  const char* names[] = {"QV_STATE_DIR", "XDG_STATE_HOME", "HOME"};
  std::vector<std::string> saved;
  // The three variables are put back after the loop. A variable that was unset and one that was
  // empty are both saved as "", and both end up unset.
  for (const char* name : names) saved.push_back(getenv(name) ? getenv(name) : "");
  for (const Case& c : cases) {
    const char* values[] = {c.qvState, c.xdg, c.home};
    for (int k = 0; k < 3; ++k) {
      if (values[k] != nullptr)
        setenv(names[k], values[k], 1);
      else
        unsetenv(names[k]);
    }
    EXPECT_EQ(DefaultJournalPath(), c.path);
  }
  for (int k = 0; k < 3; ++k) {
    if (saved[static_cast<size_t>(k)].empty())
      unsetenv(names[k]);
    else
      setenv(names[k], saved[static_cast<size_t>(k)].c_str(), 1);
  }
}

}  // namespace
}  // namespace qv
