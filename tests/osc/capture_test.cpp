#include "osc/capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/link_state.h"
#include "osc/capture_fixture.h"
#include "osc/links.h"
#include "osc/temp_folder.h"
#include "support/fake_port.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::kAnswerAt;
using test::ReadWhole;
using test::WriteWhole;
using CaptureTest = test::CaptureFixture;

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
  const CaptureResult result = Capture(1);

  EXPECT_EQ(result.end, CaptureEnd::Complete);
  EXPECT_EQ(result.endLines, 1);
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

// The window's stop: asked again and again, it says yes once the clock has
// reached `stopAtMs`, or from its `stopAtCall`-th question on.
class StoppingDisplay : public RecordingDisplay {
 public:
  explicit StoppingDisplay(const test::CountingSleeper& clock) : clock_(clock) {}
  bool StopRequested() override {
    ++calls;
    return calls >= stopAtCall || clock_.elapsedMs >= stopAtMs;
  }
  int calls = 0;
  int stopAtCall = 1 << 30;
  long long stopAtMs = 1LL << 60;

 private:
  const test::CountingSleeper& clock_;
};

// A port that hangs up at a given time: nothing more comes, and it says so.
class HangingUpPort : public test::ScriptedPort {
 public:
  HangingUpPort(const test::CountingSleeper& clock, long long failAtMs)
      : ScriptedPort(clock), clock_(clock), failAtMs_(failAtMs) {}
  int BytesWaiting() override { return Failed() ? 0 : ScriptedPort::BytesWaiting(); }
  bool Failed() const override { return clock_.elapsedMs >= failAtMs_; }

 private:
  const test::CountingSleeper& clock_;
  long long failAtMs_;
};

// The idle limit, the user's stop and a port that hung up all end a capture
// the same way: the complete lines go to the capture file (then "t"), the
// clipboard and the sections; the unfinished line goes nowhere but the dump.
TEST_F(CaptureTest, EveryOtherEndKeepsOnlyTheCompleteLines) {
  constexpr long long kNever = 1LL << 60;
  const std::string complete = "Correct\n1\nEnd_Oscillog\n";
  const std::string unfinished = "Correct 2 End_Oscillog without its line end";
  struct Case {
    const char* name;
    long long stopAtMs;
    long long failAtMs;
    int sleeps;  // one empty poll before the answer, then those after it
    CaptureEnd end;
  };
  const Case cases[] = {
      {"idle limit", kNever, kNever, 1 + 525, CaptureEnd::TimedOut},
      {"stop", 300, kNever, 30, CaptureEnd::Stopped},
      {"hang-up", kNever, 200, 20, CaptureEnd::PortFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CountingSleeper clock;
    auto hangingUp = std::make_unique<HangingUpPort>(clock, c.failAtMs);
    hangingUp->Arrive(kAnswerAt, complete + unfinished);
    hangingUp->Arrive(c.failAtMs + 10, "bytes after the end\n");
    LinkState line;
    line.DevicePort = std::move(hangingUp);
    line.Connected = 1;
    StoppingDisplay shown(clock);
    shown.stopAtMs = c.stopAtMs;
    const CaptureResult result = CaptureOscillogram(2, line, shown, clock, folder.Prefix());

    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.bytes, complete.size());
    EXPECT_EQ(result.endLines, 1);
    EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), complete + "t");
    EXPECT_EQ(shown.clipboardHistory, std::vector<std::string>{complete});
    EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "Correct\n1\nEnd_Oscillog");
    EXPECT_EQ(result.sectionFiles, std::vector<std::string>{folder.Prefix() + "qv_1.txt"});
    EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "Correct 2 End_Os");
    EXPECT_EQ(line.ReceivedCount, static_cast<int>(complete.size() + unfinished.size()));
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"qv_1.txt", "qv_2.txt"}));
  }
}

// After a line end nothing is unfinished: the head shown afterwards is empty.
TEST_F(CaptureTest, TimeOutAfterALineEndShowsAnEmptyHead) {
  port->Arrive(kAnswerAt, "End 1\nCorrect 2\n");
  const CaptureResult result = Capture(2);
  EXPECT_EQ(result.end, CaptureEnd::TimedOut);
  EXPECT_EQ(result.endLines, 1);
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), "End 1\nCorrect 2\nt");
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "");
}

// A port that always has more: the device never pauses and never ends.
class EndlessPort : public SerialPort {
 public:
  int BytesWaiting() override { return 4096; }
  int ReadBytes(std::uint8_t* buffer, int count) override {
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(kLine[sent++ % 10]);
    return count;
  }
  int WriteBytes(const std::uint8_t*, int count) override { return count; }
  int Purge() override { return 0; }

  static constexpr char kLine[] = "12;345;67\n";
  long long sent = 0;
};

// Without a pause the window is still asked every few kilobytes, and the
// capture ends at the first yes, as after the idle limit.
TEST_F(CaptureTest, StopEndsACaptureThatNeverPauses) {
  auto endless = std::make_unique<EndlessPort>();
  EndlessPort& port = *endless;
  link.DevicePort = std::move(endless);
  StoppingDisplay shown(sleeper);
  shown.stopAtCall = 3;
  const CaptureResult result = CaptureOscillogram(2, link, shown, sleeper, folder.Prefix());

  EXPECT_EQ(result.end, CaptureEnd::Stopped);
  EXPECT_EQ(shown.calls, 3);
  EXPECT_EQ(port.sent, 3 * 8192);
  EXPECT_EQ(link.ReceivedCount, 3 * 8192);
  std::string arrived;
  for (long long i = 0; i < port.sent; ++i) arrived += EndlessPort::kLine[i % 10];
  const std::size_t lineEnds = arrived.rfind('\n') + 1;
  ASSERT_LT(lineEnds, arrived.size());  // it stopped in the middle of a line
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), arrived.substr(0, lineEnds) + "t");
  EXPECT_EQ(shown.clipboardHistory, std::vector<std::string>{arrived.substr(0, lineEnds)});
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), arrived.substr(lineEnds));
  EXPECT_EQ(sleeper.sleeps, 0);
}

// A large capture reaches the clipboard in parts read back from its file, the
// whole of it and nothing after ("t" stays in the file only).
TEST_F(CaptureTest, LargeCaptureGoesToTheClipboardInParts) {
  auto endless = std::make_unique<EndlessPort>();
  link.DevicePort = std::move(endless);
  StoppingDisplay shown(sleeper);
  shown.stopAtCall = 20;
  CaptureOscillogram(2, link, shown, sleeper, folder.Prefix());

  std::string arrived;
  for (int i = 0; i < 20 * 8192; ++i) arrived += EndlessPort::kLine[i % 10];
  EXPECT_EQ(ReadWhole(folder / "qv_2.txt"), arrived + "t");
  EXPECT_EQ(shown.clipboardHistory, std::vector<std::string>{arrived});
  EXPECT_GT(shown.largestClipboardPart, 0u);
  EXPECT_LE(shown.largestClipboardPart, 64u * 1024);
}

TEST_F(CaptureTest, SilentDeviceLeavesOnlyTheTimeOutMark) {
  WriteWhole(folder / "qv_1.txt", "earlier section");
  display.SetClipboard("earlier clipboard");
  const CaptureResult result = Capture(4);

  EXPECT_EQ(result.end, CaptureEnd::TimedOut);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_EQ(ReadWhole(folder / "qv_4.txt"), "t");
  EXPECT_EQ(ReadWhole(folder / "qv_1.txt"), "earlier section");
  EXPECT_EQ(display.clipboardHistory, std::vector<std::string>{"earlier clipboard"});
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "");
  EXPECT_EQ(sleeper.sleeps, 525);
  // Every wait inside the capture's one span of fine waits, closed at its end.
  EXPECT_EQ(sleeper.spans, 1);
  EXPECT_EQ(sleeper.openSpans, 0);
  EXPECT_EQ(sleeper.sleepsOutsideSpans, 0);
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
