#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "files/file_size_limit.h"
#include "files/param_file.h"
#include "files/param_file_fixture.h"

namespace qv {
namespace {

using test::kDefaultFile;
using test::ParamFileTest;

// A write that fails half-way (here: the file size limit) must not touch the
// file being replaced.
TEST_F(ParamFileTest, WriteFailingMidwayLeavesTheOldFileIntact) {
  Write("set.ini", "old content");
  ParamFileState longTail{std::string(4096, 't') + "\r"};

  bool saved = true;
  {
    test::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    saved = Save(PathOf("set.ini"), BlockState{}, longTail);
  }

  EXPECT_FALSE(saved);
  ExpectOneFailure(FailureKind::FileSaveFailed, PathOf("set.ini"));
  EXPECT_EQ(Read("set.ini"), "old content");
  EXPECT_EQ(Entries(), std::set<std::string>{"set.ini"});
}

// The save puts a new file in the old one's place: who may read and write
// it must not change with it.
TEST_F(ParamFileTest, SaveKeepsTheModeAndTheOwnerOfTheFile) {
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  const bool root = ::geteuid() == 0;
  std::vector<Case> cases = {
      {"private.ini", 0600, ::geteuid(), ::getegid()},
      {"shared.ini", 0664, ::geteuid(), ::getegid()},
  };
  // Only a privileged process can give a file to someone else.
  if (root) cases.push_back({"theirs.ini", 0640, 4321, 8765});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, "old");
    ASSERT_EQ(::chown(PathOf(c.name).c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(PathOf(c.name).c_str(), c.mode), 0);

    ASSERT_TRUE(Save(PathOf(c.name), BlockState{}, files_));
    struct stat st {};
    ASSERT_EQ(::stat(PathOf(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(Read(c.name), kDefaultFile);
  }
  EXPECT_TRUE(failures_.empty());
  if (!root) GTEST_SKIP() << "keeping another user's ownership needs root; the modes were kept";
}

}  // namespace
}  // namespace qv
