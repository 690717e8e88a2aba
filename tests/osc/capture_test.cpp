#include "osc/capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/link_state.h"
#include "osc/links.h"
#include "osc/temp_folder.h"
#include "support/fake_port.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::ReadWhole;
using test::WriteWhole;

// The device answers one poll after the request; whatever is there before
// the request counts as stale.
constexpr long long kAnswerAt = 10;

class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    auto scripted = std::make_unique<test::ScriptedPort>(sleeper);
    port = scripted.get();
    link.DevicePort = std::move(scripted);
    link.Connected = 1;
  }

  void Capture(int n) { CaptureOscillogram(n, link, display, sleeper, folder.Prefix()); }

  // The texts DumpDisplay showed, in order.
  std::vector<std::string> History(int control) const {
    std::vector<std::string> texts;
    for (const auto& [c, text] : display.textHistory) {
      if (c == control) texts.push_back(text);
    }
    return texts;
  }

  test::CountingSleeper sleeper;
  test::ScriptedPort* port = nullptr;
  LinkState link;
  RecordingDisplay display;
  test::TempFolder folder;
};

TEST_F(CaptureTest, WithoutLinkOnlyTheMessageIsShown) {
  link.Connected = 0;
  port->Arrive(0, "Correct x End_Oscillog\n");
  Capture(1);

  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].title, "");
  EXPECT_EQ(display.messages[0].text, text::kNoLink);
  EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(display.textHistory.empty());
  EXPECT_TRUE(port->written.empty());
  EXPECT_EQ(port->Remaining(), 23u);
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(CaptureTest, CaptureFileThatCannotBeCreatedStopsBeforeAnythingIsSent) {
  WriteWhole(folder / "victim", "keep");
  ASSERT_TRUE(test::MakeLinkTo(folder / "victim", folder / "qv_2.txt"));
  std::vector<std::pair<int, std::string>> cases = {
      {1, folder / "missing/"},  // the folder is never created
      {2, folder.Prefix()},      // a link to another file
  };
  std::set<std::string> entries = {"victim", "qv_2.txt"};
  if (test::MakeDanglingLink(folder / "nowhere", folder / "qv_3.txt")) {
    cases.push_back({3, folder.Prefix()});  // a link to nothing yet
    entries.insert("qv_3.txt");
  }
  for (const auto& [n, prefix] : cases) {
    SCOPED_TRACE(n);
    RecordingDisplay fresh;
    port->Arrive(0, "stale\n");
    CaptureOscillogram(n, link, fresh, sleeper, prefix);

    ASSERT_EQ(fresh.messages.size(), 1u);
    EXPECT_EQ(fresh.messages[0].title, "");
    EXPECT_EQ(fresh.messages[0].text,
              std::string(text::kCreateFileFailed) + prefix + "qv_" + std::to_string(n) + ".txt");
    EXPECT_EQ(fresh.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(fresh.textHistory.empty());
  }
  EXPECT_TRUE(port->written.empty());
  EXPECT_EQ(port->purged, 0);
  EXPECT_EQ(link.SentCount, 0);
  EXPECT_EQ(link.ReceivedCount, 0);
  EXPECT_EQ(ReadWhole(folder / "victim"), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
  EXPECT_EQ(folder.Entries(), entries);
}

TEST_F(CaptureTest, OscillogramOneEndsAtItsFirstEndLineAndKeepsOnlyItsSection) {
  port->Arrive(0, "stale\n");
  const std::string answer = "head\r\nCorrect 1\n10;20\nEnd_Oscillog\n";
  port->Arrive(kAnswerAt, answer + "after\n");
  Capture(1);

  EXPECT_EQ(port->written, std::vector<std::uint8_t>{0x01});
  EXPECT_EQ(port->purged, 6);
  EXPECT_EQ(port->Remaining(), 6u);  // the bytes after the last line stay queued
  EXPECT_EQ(link.SentCount, 1);
  EXPECT_EQ(link.ReceivedCount, static_cast<int>(6 + answer.size()));
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "1");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), std::to_string(6 + answer.size()));
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End_Oscillog\n");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{answer});
  EXPECT_TRUE(display.messages.empty());
  // The capture file and the first section share the name; the section wins.
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"qv_1.txt"});
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "Correct 1\n10;20\nEnd_Oscillog");
}

TEST_F(CaptureTest, OscillogramOneWithoutSectionKeepsTheWholeCapture) {
  port->Arrive(kAnswerAt, "a\nEnd\n");
  Capture(1);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "a\nEnd\n");
}

TEST_F(CaptureTest, OscillogramThreeWritesEverySectionAfterHighBytes) {
  WriteWhole(folder / "qv_1(2).txt", "older capture");
  const std::vector<std::string> lines = {
      "Correct A\r\n",
      "1;2\n",
      "End_Oscillog\n",  // End 1
      "x End\n",         // "End" later in the line does not count
      "end\n",           // nor in lower case
      "Correct B \xC0\xFF\x80\xE9\n",
      "End_Oscillog, then End\n",  // End 2
      "End\n",                     // End 3: the capture stops here
  };
  std::string answer;
  for (const auto& line : lines) answer += line;
  port->Arrive(kAnswerAt, answer + "Correct C\nEnd_Oscillog\n");
  Capture(3);

  EXPECT_EQ(port->written, std::vector<std::uint8_t>{0x03});
  EXPECT_EQ(link.ReceivedCount, static_cast<int>(answer.size()));
  EXPECT_EQ(ReadWhole(folder / "qv_3.txt"), answer);
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{answer});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End\n");
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "Correct A\r\n1;2\nEnd_Oscillog");
  EXPECT_EQ(ReadWhole(folder / "qv_1(1).txt"), "Correct B \xC0\xFF\x80\xE9\nEnd_Oscillog");
  EXPECT_EQ(ReadWhole(folder / "qv_1(2).txt"), "older capture");
  EXPECT_EQ(folder.Entries(),
            (std::set<std::string>{"qv_1.txt", "qv_1(1).txt", "qv_1(2).txt", "qv_3.txt"}));
}

TEST_F(CaptureTest, DisplaysFollowEachLineEnd) {
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
  port->Arrive(kAnswerAt, a + "\n" + b + "\n" + c + "\nEnd of the capture\n");
  Capture(1);

  const std::string all = a + "\n" + b + "\n" + c + "\nEnd of the capture\n";
  const std::vector<std::string> dump = {
      a + "\n",
      a + "\n" + b + "\n",
      all.substr(82 + 41 - 86, 86),
      all.substr(all.size() - 86),
      "End of the captu",  // afterwards: the head of the last line
  };
  EXPECT_EQ(History(ctl::kDumpDisplay), dump);
  EXPECT_EQ(History(ctl::kReceivedCountDisplay),
            (std::vector<std::string>{"0", "41", "82", "123", "142"}));
  EXPECT_EQ(History(ctl::kSentCountDisplay), std::vector<std::string>{"1"});
}

TEST_F(CaptureTest, TimeOutInTheMiddleOfALine) {
  const std::string unfinished = "End_Oscillog without its line end";
  port->Arrive(kAnswerAt, "Correct\n1\n" + unfinished);
  Capture(1);

  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "Correct\n1\nt");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{"Correct\n1\n"});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End_Oscillog wit");
  EXPECT_EQ(link.ReceivedCount, static_cast<int>(10 + unfinished.size()));
  // One empty poll before the answer, then 525 in a row after its last byte.
  EXPECT_EQ(sleeper.sleeps, 1 + 525);
  EXPECT_EQ(sleeper.elapsedMs, 10 * (1 + 525));
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"qv_1.txt"});
}

TEST_F(CaptureTest, SilentDeviceLeavesOnlyTheTimeOutMark) {
  WriteWhole(folder / "qv_1.txt", "earlier section");
  display.SetClipboard("earlier clipboard");
  Capture(4);

  EXPECT_EQ(ReadWhole(folder / "qv_4.txt"), "t");
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "earlier section");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{"earlier clipboard"});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "");
  EXPECT_EQ(sleeper.sleeps, 525);
  EXPECT_EQ(link.SentCount, 1);
  EXPECT_EQ(link.ReceivedCount, 0);
}

TEST_F(CaptureTest, ZeroBytesAreCountedButBelongToNoLine) {
  port->Arrive(kAnswerAt, std::string("\0A\0B\n\0\0\nE\0nd\n", 13));
  Capture(1);

  EXPECT_EQ(link.ReceivedCount, 13);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "AB\n\nEnd\n");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{"AB\n\nEnd\n"});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "End\n");
}

TEST_F(CaptureTest, SentCountHoldsOnlyWhatWentOut) {
  port->writeLimit = 0;
  Capture(2);
  EXPECT_EQ(link.SentCount, 0);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "0");
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), "t");
}

TEST_F(CaptureTest, SectionFileThatIsALinkIsSkipped) {
  WriteWhole(folder / "victim", "keep");
  ASSERT_TRUE(test::MakeLinkTo(folder / "victim", folder / "qv_1.txt"));
  port->Arrive(kAnswerAt, "Correct 1 End_Oscillog\nCorrect 2 End_Oscillog\nEnd\nEnd\n");
  Capture(2);

  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "keep");
  EXPECT_EQ(ReadWhole(folder / "victim"), "keep");
  EXPECT_EQ(ReadWhole(folder / "qv_1(1).txt"), "Correct 2 End_Oscillog");
}

// A port that announces a byte it never delivers, as a line may when it breaks.
class EmptyPromisePort : public SerialPort {
 public:
  int BytesWaiting() override { return 1; }
  int ReadBytes(std::uint8_t*, int) override { return 0; }
  int WriteBytes(const std::uint8_t*, int count) override { return count; }
  int Purge() override { return 0; }
};

TEST_F(CaptureTest, PortThatDeliversNothingStillTimesOut) {
  link.DevicePort = std::make_unique<EmptyPromisePort>();
  Capture(1);
  EXPECT_EQ(sleeper.sleeps, 525);
  EXPECT_EQ(link.ReceivedCount, 0);
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "t");
}

}  // namespace
}  // namespace qv
