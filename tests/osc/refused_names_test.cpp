// The names of the capture folder that the oscillogram files refuse: anyone
// may place a name there, so nothing under it may redirect the bytes onto
// another file or hang the capture.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "osc/links.h"
#include "osc/temp_folder.h"

namespace qv {
namespace {

using test::ReadWhole;
using test::WriteWhole;

TEST(CaptureFolderNames, AnythingButAPlainFileOfItsOwnIsRefused) {
  test::TempFolder folder;
  WriteWhole(folder / "victim", "keep");
  std::filesystem::create_hard_link(folder / "victim", folder / "hard");
  std::filesystem::create_directory(folder / "dir");
  ASSERT_TRUE(test::MakeLinkTo(folder / "victim", folder / "link"));
  std::vector<std::string> names = {"link", "hard", "dir", "missing/x.txt"};
  if (test::MakeDanglingLink(folder / "absent", folder / "dangling")) names.push_back("dangling");
  if (test::MakeSpecialFile(folder / "fifo")) names.push_back("fifo");
  const std::set<std::string> entries = folder.Entries();

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fileio::FileReplacement file;
    EXPECT_FALSE(file.Begin(folder / name, fileio::LinkRule::Refuse));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(ReadWhole(folder / "victim"), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
  EXPECT_EQ(folder.Entries(), entries);
}

}  // namespace
}  // namespace qv
