#include "osc/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "osc/temp_folder.h"

namespace qv {
namespace {

using test::ReadWhole;
using test::WriteWhole;

TEST(OutputFile, CreatesOrEmptiesAPlainFile) {
  test::TempFolder folder;
  WriteWhole(folder / "old.txt", "a much longer earlier content");
  for (const char* name : {"new.txt", "old.txt"}) {
    SCOPED_TRACE(name);
    OutputFile file;
    ASSERT_TRUE(file.Create(folder / name));
    EXPECT_TRUE(file.Write("abc", 3));
    file.Close();
    EXPECT_EQ(ReadWhole(folder / name), "abc");
  }
}

// Anything but a plain file of its own under the name could send the bytes
// somewhere else, or hang the capture.
TEST(OutputFile, RefusesWhatIsNotAPlainFileOfItsOwn) {
  test::TempFolder folder;
  WriteWhole(folder / "victim", "keep");
  ASSERT_EQ(::symlink((folder / "victim").c_str(), (folder / "link").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "absent").c_str(), (folder / "dangling").c_str()), 0);
  ASSERT_EQ(::link((folder / "victim").c_str(), (folder / "hard").c_str()), 0);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dir");

  for (const char* name : {"link", "dangling", "hard", "fifo", "dir", "missing/x.txt"}) {
    SCOPED_TRACE(name);
    OutputFile file;
    EXPECT_FALSE(file.Create(folder / name));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("x", 1));
  }
  EXPECT_EQ(ReadWhole(folder / "victim"), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

}  // namespace
}  // namespace qv
