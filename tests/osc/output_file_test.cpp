/*
 * Tests that OutputFile writes a plain file from scratch, emptying any earlier content, and that
 * Create refuses every name that is not a plain file of its own, leaving the linked file
 * untouched.
 */
#include "osc/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "osc/links.h"
#include "osc/temp_folder.h"

namespace qv {
namespace {

using test::ReadWhole;
using test::WriteWhole;

TEST(OutputFile, CreatesOrEmptiesAPlainFile) {
  test::TempFolder folder;
  // The earlier content is longer than "abc", so any tail left behind would make the read differ.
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
  // After this the victim has two names, which is what makes "hard" a name the output file must
  // refuse.
  std::filesystem::create_hard_link(folder / "victim", folder / "hard");
  std::filesystem::create_directory(folder / "dir");
  ASSERT_TRUE(test::MakeLinkTo(folder / "victim", folder / "link"));
  std::vector<std::string> names = {"link", "hard", "dir", "missing/x.txt"};
  if (test::MakeDanglingLink(folder / "absent", folder / "dangling")) names.push_back("dangling");
  if (test::MakeSpecialFile(folder / "fifo")) names.push_back("fifo");

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    OutputFile file;
    EXPECT_FALSE(file.Create(folder / name));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("x", 1));
  }
  EXPECT_EQ(ReadWhole(folder / "victim"), "keep");
  // No write may have gone through the dangling link and created its target.
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

}  // namespace
}  // namespace qv
