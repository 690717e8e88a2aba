// The journal file: its lines, ids shared by concurrent writers, and a
// journal that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "files/journal_file.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kBlocksA{"0F441020302818405060086432", "1A441222322A1A4252620A6634",
                                        "26441424342C1C4454640C6836", "30441626362E1E4656660E6A38"};

class JournalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("qv-journal-test-" + std::to_string(getpid()));
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Path() const { return (folder / "state" / "journal").string(); }
  std::string Text() const {
    std::string text, error;
    EXPECT_TRUE(journalio::ReadJournal(Path(), text, error)) << error;
    return text;
  }
  fs::path folder;
};

TEST_F(JournalFileTest, AWriteIsTwoLinesThatReadBackAsOneEntry) {
  FileJournal journal(Path());
  JournalIntent intent{"/dev/pts/4", "qvctl", "write \"set\".ini", kBlocksA, kBlocksA};
  intent.written[1] = "1A441222322A1A4252630A6634";
  long long id = journal.RecordIntent(intent);
  ASSERT_EQ(id, 1);
  // The intent is on disk before the write goes out; an outcome is not yet.
  std::vector<JournalEntry> entries = ParseJournal(Text());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].finished);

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
  EXPECT_EQ(entries[0].before, kBlocksA);
  EXPECT_EQ(entries[0].written, intent.written);
  EXPECT_EQ(entries[0].after, intent.written);
  EXPECT_EQ(entries[0].result, "answered \"Flash\xC0\"");
  EXPECT_TRUE(entries[0].finished);
  EXPECT_TRUE(entries[1].before.empty());
  EXPECT_FALSE(entries[1].finished);
  EXPECT_EQ(journal.TakeFailure(), "");
}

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
            journal.RecordIntent({"p" + std::to_string(w), "qvctl", "write", {}, kBlocksA});
        if (id == 0) _exit(1);
        journal.RecordOutcome(id, kBlocksA, "ok");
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

TEST_F(JournalFileTest, AJournalThatCannotBeWrittenIsReportedOnceAndNeverThrows) {
  fs::create_directories(folder);
  std::ofstream(folder / "state") << "a file where the folder should be";
  FileJournal journal(Path());
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "Open", {}, kBlocksA}), 0);
  journal.RecordOutcome(0, {}, "sent");
  EXPECT_NE(journal.TakeFailure(), "");
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "Open", {}, kBlocksA}), 0);
  EXPECT_EQ(journal.TakeFailure(), "");  // told once
  EXPECT_NE(journal.LastError().find("state"), std::string::npos);
}

TEST_F(JournalFileTest, TheJournalIsNeverWrittenThroughASymbolicLink) {
  fs::create_directories(folder / "state");
  std::ofstream(folder / "elsewhere") << "";
  fs::create_symlink(folder / "elsewhere", Path());
  FileJournal journal(Path());
  EXPECT_EQ(journal.RecordIntent({"COM3", "window", "Open", {}, kBlocksA}), 0);
  EXPECT_EQ(fs::file_size(folder / "elsewhere"), 0u);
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
  const char* names[] = {"QV_STATE_DIR", "XDG_STATE_HOME", "HOME"};
  std::vector<std::string> saved;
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
