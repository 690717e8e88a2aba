#include "osc/stale_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "files/file_io.h"
#include "osc/capture_fixture.h"
#include "osc/links.h"
#include "osc/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::kAnswerAt;
using test::WriteWhole;
using StaleFilesTest = test::CaptureFixture;

void SetAge(const std::string& path, std::chrono::hours age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Only this program's own leftovers go: its temporary name, a plain file,
// in the capture folder itself, last written more than a day ago.
TEST_F(StaleFilesTest, CaptureStartRemovesOnlyItsOwnOldTemporaryFiles) {
  const std::chrono::hours old(48);
  WriteWhole(folder / ".qv-0123456789abcdef.tmp", "left by a killed capture");
  SetAge(folder / ".qv-0123456789abcdef.tmp", old);
  std::set<std::string> kept = {
      ".qv-fedcba9876543210.tmp",      // 23 hours: maybe still being written
      ".qv-0123456789abcde.tmp",       // not a name this program makes
      "qv-0123456789abcdef.tmp",       //
      ".qv-0123456789abcdef.tmp.bak",  //
      "notes.txt",                     //
  };
  // Upper-case digits are not this program's, unless the folder ignores case
  // (Windows): there the name is the old file's own.
  if (!fs::exists(folder / ".qv-0123456789ABCDEF.tmp")) kept.insert(".qv-0123456789ABCDEF.tmp");
  for (const std::string& name : kept) {
    WriteWhole(folder / name, name);
    SetAge(folder / name, name == ".qv-fedcba9876543210.tmp" ? std::chrono::hours(23) : old);
  }
  fs::create_directory(folder / ".qv-1111111111111111.tmp");
  fs::create_directory(folder / "sub");
  WriteWhole(folder / "sub/.qv-3333333333333333.tmp", "not in the capture folder");
  SetAge(folder / "sub/.qv-3333333333333333.tmp", old);
  // The library cannot set a folder's time on Windows; a new folder of that
  // name must be kept all the same.
  std::error_code folderTime;
  fs::last_write_time(folder / ".qv-1111111111111111.tmp", fs::file_time_type::clock::now() - old,
                      folderTime);
  std::set<std::string> expected = kept;
  expected.insert({".qv-1111111111111111.tmp", "sub", "qv_2.txt"});
  // A second name of an old file (where the system lets a test make one).
  const std::string link = folder / ".qv-2222222222222222.tmp";
  if (test::MakeLinkTo(folder / "notes.txt", link)) {
    if (fs::is_symlink(link) || fs::hard_link_count(link) > 1) {
      expected.insert(".qv-2222222222222222.tmp");
    } else {
      fs::remove(link);  // a plain copy: no link to test
    }
  }

  port->Arrive(kAnswerAt, "End\nEnd\n");
  EXPECT_EQ(Capture(2).end, CaptureEnd::Complete);

  EXPECT_EQ(folder.Entries(), expected);
  EXPECT_TRUE(fs::exists(folder / "sub/.qv-3333333333333333.tmp"));
}

// The name the files are written under while they are incomplete is the one
// the clean-up looks for.
TEST(StaleFileNames, MatchTheTemporaryFilesOfAReplacement) {
  test::TempFolder folder;
  fileio::FileReplacement replacement;
  ASSERT_TRUE(replacement.Begin(folder / "qv_1.txt", fileio::LinkRule::Refuse));
  const std::set<std::string> entries = folder.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(IsTempFileName(*entries.begin())) << *entries.begin();
}

}  // namespace
}  // namespace qv
