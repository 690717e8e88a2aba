/*
 * Tests ReadParameterFile and WriteParameterFile through the fixture's Load and Save. A file is
 * taken when its second to fifth lines hold exactly 26 hex digits each, whatever its first line
 * and line ends. Whatever follows becomes the tail, kept as CR-ended lines. A save writes
 * ParamFileHeader, the four blocks and the tail, all ended by CR, and replaces the target whole or
 * not at all, through a symbolic link if one is named. Every refusal or failure names the path.
 * WithIniExtension adds ".ini" only when the last part of a path has no dot.
 */
#include "files/param_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "files/param_file_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::kDefaultFile;
using test::ParamFileTest;

// Mixed letter case shows that blocks are kept as strings exactly as read, so a save writes them
// back unchanged.
const std::string kBlockA = "0123456789ABCDEFabcdef0A1b";
const std::string kBlockB = "FFEEDDCCBBAA99887766554433";
const std::string kBlockC = "00000000000000000000000000";
const std::string kBlockD = "a1B2c3D4e5F6a7B8c9D0e1F2a3";

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// These blocks differ from the defaults and from every test block, so a load that fails to replace
// them shows.
BlockState MarkedBlocks() {
  BlockState blocks;
  blocks.Blocks = {"11111111111111111111111111", "22222222222222222222222222",
                   "33333333333333333333333333", "44444444444444444444444444"};
  return blocks;
}

// Five lines of 26 characters plus a CR each give 5 × 27 = 135 bytes.
TEST_F(ParamFileTest, DefaultBlocksSaveAsTheExact135Bytes) {
  BlockState blocks;
  ASSERT_TRUE(Save(PathOf("set.ini"), blocks, files_));
  EXPECT_EQ(Read("set.ini"), kDefaultFile);
  EXPECT_EQ(Read("set.ini").size(), 135u);
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(Entries(), std::set<std::string>{"set.ini"});  // no temporary file left
}

TEST_F(ParamFileTest, LoadThenSaveGivesBackTheSameBytes) {
  const std::string original =
      Join({"any ruler at all", kBlockA, kBlockB, kBlockC, kBlockD, "note 1", "", "note\t3"}, "\r");
  Write("in.ini", original);

  BlockState blocks = MarkedBlocks();
  ASSERT_TRUE(Load(PathOf("in.ini"), blocks, files_));
  EXPECT_EQ(blocks.Blocks, (std::array<std::string, 4>{kBlockA, kBlockB, kBlockC, kBlockD}));
  EXPECT_EQ(files_.ParamFileTail, "note 1\r\rnote\t3\r");

  ASSERT_TRUE(Save(PathOf("out.ini"), blocks, files_));
  const std::string saved = Read("out.ini");
  // The first line is not kept: the save writes ParamFileHeader in its place, and everything from
  // the first CR on comes back byte for byte.
  EXPECT_EQ(saved, std::string(ParamFileHeader) + original.substr(original.find('\r')));

  // Loading the saved file and saving it again gives the same bytes, so repeated round trips do
  // not drift.
  BlockState again = MarkedBlocks();
  ParamFileState againFiles;
  ASSERT_TRUE(Load(PathOf("out.ini"), again, againFiles));
  ASSERT_TRUE(Save(PathOf("out2.ini"), again, againFiles));
  EXPECT_EQ(Read("out2.ini"), saved);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(ParamFileTest, AnyLineEndReadsTheSameAndSavesAsCarriageReturns) {
  const std::vector<std::string> lines = {"hdr", kBlockA, kBlockB, kBlockC, kBlockD, "t1", "t2"};
  const std::string expectedSave =
      Join({ParamFileHeader, kBlockA, kBlockB, kBlockC, kBlockD, "t1", "t2"}, "\r");
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Lines here end in CR LF, LF, CR, CR LF, LF and CR LF, and the last line ends with the file.
  const std::string mixed =
      "hdr\r\n" + kBlockA + "\n" + kBlockB + "\r" + kBlockC + "\r\n" + kBlockD + "\nt1\r\nt2";
  const std::vector<Case> cases = {
      {"CR", Join(lines, "\r")},
      {"LF", Join(lines, "\n")},
      {"CR LF", Join(lines, "\r\n")},
      {"mixed, last line unterminated", mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("in.ini", c.bytes);
    BlockState blocks = MarkedBlocks();
    ParamFileState files;
    ASSERT_TRUE(Load(PathOf("in.ini"), blocks, files));
    EXPECT_EQ(files.ParamFileTail, "t1\rt2\r");
    ASSERT_TRUE(Save(PathOf("out.ini"), blocks, files));
    EXPECT_EQ(Read("out.ini"), expectedSave);
  }
  EXPECT_TRUE(failures_.empty());
}

// Each case puts `after` right behind the fourth block. A CR LF there is one line end, so "\n"
// leaves an empty tail. "\n\n" adds one empty line, giving "\r".
TEST_F(ParamFileTest, TailEndsWhereTheFileEnds) {
  const std::string head = Join({"h", kBlockA, kBlockB, kBlockC, kBlockD}, "\r");
  struct Case {
    std::string after;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"\n", ""},  // the LF belongs to the CR before it
      {"\r", "\r"},
      {"\n\r", "\r"},
      {"\r\n", "\r"},
      {"\n\n", "\r"},
      {"x", "x\r"},
      {"\r\rx\n", "\r\rx\r"},
      {std::string("a\0b\r", 4), std::string("a\0b\r", 4)},  // bytes pass untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.after));
    // The head loses its final CR, and a CR comes back only when `after` is not empty. That CR and
    // the first byte of `after` form the fourth block's line end.
    Write("in.ini", head.substr(0, head.size() - 1) + (c.after.empty() ? "" : "\r") + c.after);
    BlockState blocks;
    ASSERT_TRUE(Load(PathOf("in.ini"), blocks, files_));
    EXPECT_EQ(files_.ParamFileTail, c.tail);
  }
}

TEST_F(ParamFileTest, TailIsCarriedIntoEveryLaterSave) {
  Write("in.ini", Join({"h", kBlockA, kBlockB, kBlockC, kBlockD, "six", "seven"}, "\n"));
  BlockState blocks;
  ASSERT_TRUE(Load(PathOf("in.ini"), blocks, files_));

  // The tail read at load time stays in files_ and goes unchanged into both saves, next to the
  // edited block.
  blocks.Blocks[0] = kBlockD;  // an edit between load and save
  const std::string expected =
      Join({ParamFileHeader, kBlockD, kBlockB, kBlockC, kBlockD, "six", "seven"}, "\r");
  for (const char* name : {"a.ini", "b.ini"}) {
    ASSERT_TRUE(Save(PathOf(name), blocks, files_));
    EXPECT_EQ(Read(name), expected);
  }
}

// Each file is refused as BadFileFormat naming its path, and the tail stays empty.
TEST_F(ParamFileTest, RefusedFilesAreNamedAndBringNothing) {
  const std::string good = Join({"h", kBlockA, kBlockB, kBlockC, kBlockD}, "\r");
  // good plus bigTail comes to kMaxParamFileBytes + 1 bytes, one past the largest size taken.
  const std::string bigTail(kMaxParamFileBytes - good.size() + 1, 'x');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"header only", "h\r"},
      {"three lines", Join({"h", kBlockA, kBlockB}, "\r")},
      {"no header: the blocks shift up", Join({kBlockA, kBlockB, kBlockC, kBlockD}, "\r")},
      {"25 digits", Join({"h", kBlockA, kBlockB, kBlockC.substr(1), kBlockD}, "\r")},
      {"27 digits", Join({"h", kBlockA, kBlockB, kBlockC, kBlockD + "0"}, "\r")},
      {"not a digit", Join({"h", "0g440000000000000000000000", kBlockB, kBlockC, kBlockD}, "\r")},
      {"blank inside", Join({"h", kBlockA, "1a44000000000 000000000000", kBlockC, kBlockD}, "\r")},
      {"empty block line", Join({"h", kBlockA, "", kBlockC, kBlockD}, "\r")},
      {"over 1 MiB", good + bigTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("bad.ini", c.bytes);
    const ParamFileRead read = ReadParameterFile(PathOf("bad.ini"));
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->kind, FailureKind::BadFileFormat);
    EXPECT_EQ(read.failure->detail, PathOf("bad.ini"));
    EXPECT_EQ(read.files.ParamFileTail, "");
  }
}

// Exactly kMaxParamFileBytes is still taken. The tail is the filler plus the CR that ends it, one
// byte more than the filler.
TEST_F(ParamFileTest, FileOfExactly1MiBLoads) {
  const std::string good = Join({"h", kBlockA, kBlockB, kBlockC, kBlockD}, "\r");
  Write("big.ini", good + std::string(kMaxParamFileBytes - good.size(), 'x'));
  BlockState blocks;
  ASSERT_TRUE(Load(PathOf("big.ini"), blocks, files_));
  EXPECT_EQ(files_.ParamFileTail.size(), kMaxParamFileBytes - good.size() + 1);
}

// A missing file and a folder both count as unopenable, reported as FileOpenFailed rather than
// BadFileFormat.
TEST_F(ParamFileTest, UnopenableFileIsNamed) {
  fs::create_directory(dir_ / "folder.ini");
  for (const char* name : {"missing.ini", "folder.ini"}) {
    SCOPED_TRACE(name);
    const ParamFileRead read = ReadParameterFile(PathOf(name));
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->kind, FailureKind::FileOpenFailed);
    EXPECT_EQ(read.failure->detail, PathOf(name));
  }
}

// The new 135 bytes must not keep any of the old file's 5000.
TEST_F(ParamFileTest, SavingOverALongerFileLeavesOnlyTheNewText) {
  Write("set.ini", std::string(5000, 'z'));
  ASSERT_TRUE(Save(PathOf("set.ini"), BlockState{}, files_));
  EXPECT_EQ(Read("set.ini"), kDefaultFile);
  EXPECT_EQ(Entries(), std::set<std::string>{"set.ini"});
}

// A missing folder, a folder in the target's place and an empty path each give one FileSaveFailed
// naming the path. The folder and its contents stay untouched, and no temporary file is left.
TEST_F(ParamFileTest, FailedSaveIsNamedAndLeavesNoFile) {
  fs::create_directory(dir_ / "folder.ini");
  Write("folder.ini/inside", "keep");
  for (const std::string& name :
       {std::string("no such folder/set.ini"), std::string("folder.ini"), std::string("")}) {
    SCOPED_TRACE(name);
    failures_.clear();
    // An empty name stays empty instead of becoming the test folder's own path.
    const std::string path = name.empty() ? name : PathOf(name);
    EXPECT_FALSE(Save(path, BlockState{}, files_));
    ExpectOneFailure(FailureKind::FileSaveFailed, path);
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"folder.ini"});
  EXPECT_EQ(Read("folder.ini/inside"), "keep");
}

TEST_F(ParamFileTest, ReadOnlyTargetIsNotReplaced) {
  Write("set.ini", "old");
  fs::permissions(dir_ / "set.ini", fs::perms::owner_read | fs::perms::group_read);
  // A process that can still open a read-only file for writing cannot show the refusal, so the
  // test is skipped.
  if (std::ofstream(dir_ / "set.ini", std::ios::app)) {
    GTEST_SKIP() << "this process may write read-only files";
  }
  EXPECT_FALSE(Save(PathOf("set.ini"), BlockState{}, files_));
  ExpectOneFailure(FailureKind::FileSaveFailed, PathOf("set.ini"));
  EXPECT_EQ(Read("set.ini"), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"set.ini"});
}

TEST_F(ParamFileTest, SavingThroughASymlinkReplacesTheFileItNames) {
  fs::create_directory(dir_ / "real");
  Write("real/set.ini", "old");
  std::error_code ec;
  fs::create_symlink(dir_ / "real" / "set.ini", dir_ / "link.ini", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";

  // The save writes the file the link names and keeps the link itself. Afterwards "real" holds
  // only set.ini.
  ASSERT_TRUE(Save(PathOf("link.ini"), BlockState{}, files_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
  EXPECT_EQ(Read("real/set.ini"), kDefaultFile);
  EXPECT_EQ(Entries(), (std::set<std::string>{"link.ini", "real"}));
  EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path().filename(), "set.ini");

  fs::create_symlink(dir_ / "nowhere.ini", dir_ / "dangling.ini");
  // A dangling link is not saved through, and no file is created at its target.
  EXPECT_FALSE(Save(PathOf("dangling.ini"), BlockState{}, files_));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.ini"));
}

// A dot in a folder name does not count. A trailing dot is not an extension, so "set." becomes
// "set..ini". Both kinds of slash separate parts.
TEST(WithIniExtensionTest, AppendsOnlyWhenTheLastPartHasNoExtension) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"(C:\data\set)", R"(C:\data\set.ini)"},
      {R"(C:\data\set.txt)", R"(C:\data\set.txt)"},
      {R"(C:\my.dir\set)", R"(C:\my.dir\set.ini)"},
      {R"(C:\data\set.)", R"(C:\data\set..ini)"},
      {"/data/set", "/data/set.ini"},
      {"/data/set.txt", "/data/set.txt"},
      {"/my.dir/set", "/my.dir/set.ini"},
      {"/data/set.", "/data/set..ini"},
      {"set", "set.ini"},
      {"set.ini", "set.ini"},
      {R"(C:/my.dir\set)", R"(C:/my.dir\set.ini)"},
      {R"(C:\my.dir/set)", R"(C:\my.dir/set.ini)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithIniExtension(c.name), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace qv
