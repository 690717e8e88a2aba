/*
 * Checks that FileReplacement leaves the target's old content in place while writing. ReadBack
 * sees the bytes written so far, and only Commit puts them at the path. A replacement that is
 * discarded, or dropped without Commit, leaves the old file as it was and adds no entry to the
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "files/file_io.h"
#include "osc/temp_folder.h"

namespace qv::fileio {
namespace {

using test::ReadWhole;
using test::WriteWhole;

TEST(FileReplacement, TakesThePlaceOfTheFileOnlyWhenCommitted) {
  test::TempFolder folder;
  WriteWhole(folder / "old.txt", "a much longer earlier content");
  // Covers a target that does not exist yet and one that does. The old one is longer, so a commit
  // must also drop its extra bytes.
  for (const char* name : {"new.txt", "old.txt"}) {
    SCOPED_TRACE(name);
    const std::string before = ReadWhole(folder / name);
    FileReplacement file;
    ASSERT_TRUE(file.Begin(folder / name, LinkRule::Refuse));
    ASSERT_TRUE(file.Write("abc"));
    ASSERT_TRUE(file.Write("def"));
    EXPECT_EQ(ReadWhole(folder / name), before);  // the old content until the end
    std::string back(4, '\0');
    // Offset 1 and four bytes of "abcdef" give "bcde"; reading back does not move where the next
    // Write goes.
    ASSERT_TRUE(file.ReadBack(1, back.data(), back.size()));
    EXPECT_EQ(back, "bcde");
    ASSERT_TRUE(file.Write("g"));  // writing goes on where it stopped
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadWhole(folder / name), "abcdefg");
  }
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"new.txt", "old.txt"}));
}

TEST(FileReplacement, ThatIsNotCommittedLeavesNothingBehind) {
  test::TempFolder folder;
  WriteWhole(folder / "old.txt", "old");
  {
    FileReplacement replaced;
    ASSERT_TRUE(replaced.Begin(folder / "old.txt", LinkRule::Follow));
    ASSERT_TRUE(replaced.Write("new"));
    FileReplacement created;
    ASSERT_TRUE(created.Begin(folder / "new.txt", LinkRule::Refuse));
    // After Discard, every later Write and Commit fails. Both objects end at the closing brace
    // without a Commit.
    created.Discard();
    EXPECT_FALSE(created.Write("x"));
    EXPECT_FALSE(created.Commit());
  }
  EXPECT_EQ(ReadWhole(folder / "old.txt"), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"old.txt"});
}

}  // namespace
}  // namespace qv::fileio
