// A full disk under the capture, made the ways a POSIX system lets a test
// make one: the size limit of a file, and a small tmpfs where mounting is
// permitted.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/file_size_limit.h"
#include "osc/capture_fixture.h"
#include "ui/messages.h"

namespace qv {
namespace {

using test::kAnswerAt;
using test::ReadWhole;
using test::WriteWhole;
using FullDiskCaptureTest = test::CaptureFixture;

// A capture file that cannot be written whole ends the capture with a
// message; every file it would have replaced stays as it was.
TEST_F(FullDiskCaptureTest, CaptureFileThatCannotBeWrittenChangesNoFile) {
  const std::string line = "Correct 1;2;3 End_Oscillog\n";
  struct Case {
    const char* name;
    int lines;         // then the two End lines
    bool stopsAtOnce;  // the failure comes while the device still sends
  };
  const Case cases[] = {
      {"the first large write", 10000, true},  // 280 kB, written in 64 kB pieces
      {"the last write", 100, false},          // 2.8 kB, written at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWhole(folder / "qv_2.txt", "earlier capture");
    WriteWhole(folder / "qv_1.txt", "earlier section");
    display = RecordingDisplay();
    std::string answer;
    for (int i = 0; i < c.lines; ++i) answer += line;
    port->Arrive(sleeper.elapsedMs + kAnswerAt, answer + "End\nEnd\n");
    {
      test::FileSizeLimit limit(1000);
      Capture(2);
    }
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].title, "");
    EXPECT_EQ(display.messages[0].text,
              std::string(text::kWriteFileFailed) + (folder / "qv_2.txt"));
    EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(display.clipboardHistory.empty());
    EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), "earlier capture");
    EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "earlier section");
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"qv_1.txt", "qv_2.txt"}));
    EXPECT_EQ(port->Remaining() > 0, c.stopsAtOnce);
    while (port->Remaining() > 0) port->Purge();
  }
}

// Unmounts on every way out of a test.
class SmallFilesystem {
 public:
  SmallFilesystem(const std::string& where, const char* size) : where_(where) {
    std::filesystem::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string where_;
  bool mounted_ = false;
};

// A real full disk, as a technician's may be: the capture fits, its second
// section does not. The sections before it are in place, every other file
// as it was, and nothing is left half-written.
TEST_F(FullDiskCaptureTest, FullDiskStopsAtTheFirstSectionThatDoesNotFit) {
  SmallFilesystem disk(folder / "small", "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
  const std::string place = folder / "small/";
  WriteWhole(place + "qv_1.txt", "earlier first section");
  WriteWhole(place + "qv_1(1).txt", "earlier second section");
  WriteWhole(place + "qv_1(2).txt", "earlier third section");
  const std::string first = "Correct 1\n" + std::string(8000, 'a') + "\nEnd_Oscillog";
  const std::string second = "Correct 2\n" + std::string(30000, 'b') + "\nEnd_Oscillog";
  // The two End_Oscillog lines and one more "End" line end the capture.
  const std::string capture = first + "\n" + second + "\nCorrect 3 End_Oscillog\nEnd\n";
  port->Arrive(kAnswerAt, capture + "End\n");
  CaptureOscillogram(3, link, display, sleeper, place);

  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].text, std::string(text::kWriteFileFailed) + place + "qv_1(1).txt");
  EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  // (Compared as truth values: the texts are long.)
  EXPECT_TRUE(ReadWhole(place + "qv_3.txt") == capture);
  EXPECT_TRUE(display.clipboardHistory == std::vector<std::string>{capture});
  EXPECT_TRUE(ReadWhole(place + "qv_1.txt") == first);
  EXPECT_EQ(ReadWhole(place + "qv_1(1).txt"), "earlier second section");
  EXPECT_EQ(ReadWhole(place + "qv_1(2).txt"), "earlier third section");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(place)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"qv_1.txt", "qv_1(1).txt", "qv_1(2).txt", "qv_3.txt"}));
}

}  // namespace
}  // namespace qv
