#include <gtest/gtest.h>

#include <set>
#include <string>

#include "files/file_io.h"
#include "files/file_size_limit.h"
#include "osc/temp_folder.h"

namespace qv::fileio {
namespace {

using test::ReadWhole;
using test::WriteWhole;

// A write that fails half-way (here at the file size limit, as on a full disk)
// fails every later step and leaves the old file and no temporary one.
TEST(FileReplacement, FailedWriteLeavesTheOldFile) {
  test::TempFolder folder;
  WriteWhole(folder / "qv_1.txt", "earlier capture");

  FileReplacement file;
  bool begun = false, firstWritten = false, secondWritten = true, thirdWritten = true;
  bool committed = true;
  {
    test::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    begun = file.Begin(folder / "qv_1.txt", LinkRule::Refuse);
    firstWritten = file.Write(std::string(600, 'a'));
    secondWritten = file.Write(std::string(600, 'b'));
    thirdWritten = file.Write("c");
    committed = file.Commit();
  }

  EXPECT_TRUE(begun);
  EXPECT_TRUE(firstWritten);
  EXPECT_FALSE(secondWritten);
  EXPECT_FALSE(thirdWritten);
  EXPECT_FALSE(committed);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "earlier capture");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"qv_1.txt"});
}

}  // namespace
}  // namespace qv::fileio
