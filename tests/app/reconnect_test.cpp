// A device that is unplugged and comes back, through the action table: the
// action under way ends as an unanswered one, the next one opens the port
// again (by name; by the stable identity in reconnect_by_id_test.cpp),
// and the port list is read afresh.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reconnect_fixture.h"
#include "link/hex.h"
#include "ui/controls.h"
#include "ui/messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReconnectTest;

const std::vector<std::uint8_t> kRead{kReadCommand};

TEST_F(ReconnectTest, HangUpBetweenTwoReadsIsMendedByTheNextRead) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  Click(ctl::kReadButton);
  EXPECT_TRUE(S().link.LastReadExact);

  // A later choice that did not open leaves the link, and its name, as it was.
  display.AddPortEntry("ttyUSB9");
  display.SelectPortEntry(1);
  Click(ctl::kPortCombo);
  ASSERT_EQ(display.messages.size(), 1u);
  display.messages.clear();

  bench.Unplug("ttyUSB0");
  bench.Plug("ttyUSB0");
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(bench.Opens("ttyUSB9"), 1);
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device.CommandLog(), (std::vector<std::uint8_t>{'R', 'R'}));
  EXPECT_EQ(S().link.SentCount, 2);
  EXPECT_EQ(S().link.ReceivedCount, 2 * kReadAnswerBytes);
}

TEST_F(ReconnectTest, HangUpInTheMiddleOfAnAnswerLeavesItUntrustedAndUnrepeated) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  // The bytes before the hang-up arrive; the rest of the answer never does.
  device.SetNextFaults({.pauses = {{20, 100}}, .hangUpAfter = 20});
  Click(ctl::kReadButton);
  EXPECT_FALSE(S().link.LastReadExact);
  EXPECT_FALSE(S().blocks.BlocksKnownGood);
  EXPECT_EQ(S().link.ReceivedCount, 20);
  EXPECT_TRUE(S().link.DevicePort->Failed());
  EXPECT_EQ(device.CommandCount(), 1);  // not sent again by itself
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{text::kNoDeviceAnswer});
  display.messages.clear();

  // "+1" needs whole blocks first: it opens the port again and reads.
  Click(ctl::kBlockOption1);
  Click(ctl::kIncrementButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(device.CommandLog(), (std::vector<std::uint8_t>{'R', 'R', 'T', 'R'}));
  EXPECT_TRUE(S().blocks.BlocksKnownGood);
}

std::vector<std::string> BlockTexts(const sim::Blocks& all) {
  std::vector<std::string> texts;
  for (int b = 0; b < 4; ++b)
    texts.push_back(BytesToHex(all.data() + kBlockBytes * b, kBlockBytes));
  return texts;
}

// Device A is read; then another device, B, is behind the port: plugged in
// under A's name, or chosen by the user. Whatever the next write is, B
// receives only its own blocks (with the user's step), read first, and the
// journal holds B's blocks as what B held before.
TEST_F(ReconnectTest, AnotherDeviceBehindThePortIsReadBeforeAnythingIsWrittenToIt) {
  sim::Blocks bBlocks = sim::DefaultBlocks();
  for (int i = 2; i < kBlocksBytes; ++i) bBlocks[static_cast<size_t>(i)] ^= 0x21;
  constexpr size_t kStepped = kBlockBytes + 9;  // byte 10 ("f_7") of row 1
  struct Case {
    const char* name;
    bool userChoosesB;
    int control;
    int step;
  };
  const Case cases[] = {
      {"replug, +1", false, ctl::kIncrementButton, +1},
      {"replug, -1", false, ctl::kDecrementButton, -1},
      {"replug, Updating", false, ctl::kUpdatingButton, 0},
      {"B chosen, +1", true, ctl::kIncrementButton, +1},
      {"B chosen, Updating", true, ctl::kUpdatingButton, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string aName = std::string("ttyUSB9-") + c.name;
    const std::string bName = c.userChoosesB ? aName + "-B" : aName;
    sim::Engine& a = bench.Plug(aName, aName + " A");
    Choose(aName);
    Click(ctl::kReadButton);
    Click(ctl::kBlockOption1 + 1);
    Click(ctl::kFieldOptionFirst + 7);
    if (!c.userChoosesB) bench.Unplug(aName);
    sim::Engine& b = bench.Plug(bName, bName + " B");
    b.SetBlocks(bBlocks);
    if (c.userChoosesB) Choose(bName);
    display.messages.clear();
    journal.records.clear();

    Click(c.control);
    EXPECT_TRUE(display.messages.empty());
    EXPECT_EQ(b.CommandLog(), (std::vector<std::uint8_t>{'R', 'T', 'R'}));
    sim::Blocks expected = bBlocks;
    expected[kStepped] = static_cast<std::uint8_t>(expected[kStepped] + c.step);
    ASSERT_EQ(b.AcceptedWrites().size(), 1u);
    EXPECT_EQ(b.AcceptedWrites()[0], expected);
    EXPECT_TRUE(a.AcceptedWrites().empty());
    ASSERT_EQ(journal.records.size(), 1u);
    EXPECT_EQ(journal.records[0].intent.before, BlockTexts(bBlocks));
  }
}

// "Open" writes the file's blocks as it always does; after the port was
// opened again nothing is known of the device there, and the journal says so.
TEST_F(ReconnectTest, OpenAfterAReplugRecordsNoBeforeInTheJournal) {
  bench.Plug("ttyUSB0", "A");
  Choose("ttyUSB0");
  Click(ctl::kReadButton);
  bench.Unplug("ttyUSB0");
  sim::Engine& b = bench.Plug("ttyUSB0", "B");
  const fs::path file = folder / "set.ini";
  std::ofstream(file, std::ios::binary)
      << "[qv]\r0F440000000000000000000001\r1A440000000000000000000000\r"
         "26440000000000000000000000\r30440000000000000000000000\r";
  display.fileAnswers.push_back(file.string());
  Click(ctl::kOpenButton);
  EXPECT_EQ(b.CommandLog(), (std::vector<std::uint8_t>{'T'}));
  ASSERT_EQ(journal.records.size(), 1u);
  EXPECT_EQ(journal.records[0].intent.action, "Open");
  EXPECT_TRUE(journal.records[0].intent.before.empty());
}

TEST_F(ReconnectTest, ChoosingTheDeadPortAgainOpensItAgain) {
  bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  bench.Unplug("ttyUSB0");
  bench.Plug("ttyUSB0");
  Click(ctl::kPortCombo);  // the same entry: the dead handle no longer holds it
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_FALSE(S().link.DevicePort->Failed());
}

TEST_F(ReconnectTest, ADeviceNotBackShowsThePortBoxAndSendsNothing) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  Click(ctl::kBlockOption1 + 1);
  bench.Unplug("ttyUSB0");
  const int actions[] = {ctl::kReadButton,      ctl::kUpdatingButton,
                         ctl::kSaveFlashButton, ctl::kIncrementButton,
                         ctl::kDecrementButton, ctl::kOscillogramButton1 + 1};
  for (int control : actions) {
    display.messages.clear();
    Click(control);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : ttyUSB0."})
        << control;
    EXPECT_EQ(display.messages[0].title, "");
    EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  }
  EXPECT_EQ(bench.Opens("ttyUSB0"), 1 + std::size(actions));  // each action tried again
  EXPECT_EQ(device.CommandCount(), 0);
  EXPECT_EQ(S().link.SentCount, 0);
  EXPECT_FALSE(fs::exists(folder / "qv_2.txt"));
  EXPECT_EQ(S().link.Connected, 1);

  bench.Plug("ttyUSB0");
  display.messages.clear();
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(S().link.SentCount, 1);
}

TEST_F(ReconnectTest, HangUpDuringAnOscillogramKeepsWhatArrived) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  const std::string text = "Head\nCorrect 1\n12 34\nEnd_Oscillog\nCorrect 2\nEnd_Oscillog\n";
  device.SetOscillogram(2, sim::Bytes(text.begin(), text.end()));
  const size_t lines = text.find("12 34");  // the complete lines before the cut
  const int cut = static_cast<int>(lines + 2);
  device.SetNextFaults({.pauses = {{cut, 100}}, .hangUpAfter = cut});
  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_EQ(S().link.ReceivedCount, cut);
  EXPECT_EQ(CaptureFile(2).substr(0, lines), text.substr(0, lines));
  EXPECT_EQ(display.clipboardHistory.back().substr(0, lines), text.substr(0, lines));
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(device.CommandCount(), 1);

  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(CaptureFile(2), text);
  EXPECT_EQ(S().link.SentCount, 2);
}

// Windows gives a replugged adapter a new COM number: the system's port list
// leads to it by its vendor, product and serial, and not to another adapter
// of the same kind.
TEST_F(ReconnectTest, ANewNumberForTheSameAdapterIsFoundThroughThePortList) {
  const auto adapter = [](const std::string& name, const std::string& serial) {
    PortInfo port = PortsNamed({name}).front();
    port.stableId = "1a2b:3c4d:" + serial;
    return port;
  };
  std::vector<PortInfo> system{adapter("COM7", "SN0001"), adapter("COM8", "SN0002")};
  MakeApp(ListedIdentities([&system] { return system; }));
  sim::Engine& device = bench.Plug("COM7", "SN0001");
  bench.Plug("COM8", "SN0002");
  Choose("COM7");
  EXPECT_EQ(S().link.DeviceIdentity, "1a2b:3c4d:SN0001");

  bench.Unplug("COM7");
  bench.Plug("COM12", "SN0001");
  system = {adapter("COM8", "SN0002"), adapter("COM12", "SN0001")};
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("COM12"), 1);
  EXPECT_EQ(bench.Opens("COM8"), 0);
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device.CommandCount(), 1);

  // Pulled out for good: the box names the port it was chosen as.
  bench.Unplug("COM12");
  system = {adapter("COM8", "SN0002")};
  Click(ctl::kReadButton);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : COM7."});
  EXPECT_EQ(bench.Opens("COM8"), 0);
}

TEST_F(ReconnectTest, PortListIsReadAfreshAndKeepsTheChosenEntry) {
  candidates = {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0"};
  bench.Plug("ttyUSB1");
  bench.Plug("ttyS0");
  app->DiscoverPorts(PortsNamed(candidates));
  EXPECT_EQ(display.portEntries, (std::vector<std::string>{"ttyUSB1", "ttyS0"}));
  display.SelectPortEntry(0);
  Click(ctl::kPortCombo);
  ASSERT_EQ(S().link.Connected, 1);

  // Plugged in after start-up. The open port is in use, so discovery leaves
  // it out, yet it stays listed and chosen.
  bench.Plug("ttyUSB0");
  bench.Plug("ttyUSB2");
  app->RefreshPortList();
  EXPECT_EQ(display.portEntries,
            (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0"}));
  EXPECT_EQ(display.SelectedPortEntry(), "ttyUSB1");
  EXPECT_TRUE(display.messages.empty());

  // An entry shown but not opened stays shown; one that went away does not.
  display.SelectPortEntry(3);
  bench.Unplug("ttyUSB0");
  app->RefreshPortList();
  EXPECT_EQ(display.portEntries, (std::vector<std::string>{"ttyUSB1", "ttyUSB2", "ttyS0"}));
  EXPECT_EQ(display.SelectedPortEntry(), "ttyS0");
  bench.Unplug("ttyS0");
  app->RefreshPortList();
  EXPECT_EQ(display.SelectedPortEntry(), "ttyUSB1");

  // Refreshing opened nothing for good and sent nothing.
  EXPECT_EQ(S().shell.PortName, "ttyUSB1");
  EXPECT_EQ(S().link.SentCount, 0);
}

}  // namespace
}  // namespace qv
