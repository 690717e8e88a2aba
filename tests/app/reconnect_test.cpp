// A device that is unplugged and comes back, through the action table: the
// action under way ends as an unanswered one, the next one opens the port
// again (by name; by the stable identity in reconnect_by_id_test.cpp),
// and the port list is read afresh.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reconnect_fixture.h"
#include "ui/controls.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReconnectTest;

const std::vector<std::uint8_t> kRead{sim::kReadCommand};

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
  EXPECT_EQ(S().link.ReceivedCount, 2 * sim::kReadAnswerBytes);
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
  EXPECT_TRUE(display.messages.empty());

  // "+1" needs whole blocks first: it opens the port again and reads.
  Click(ctl::kBlockOption1);
  Click(ctl::kIncrementButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(device.CommandLog(), (std::vector<std::uint8_t>{'R', 'R', 'T', 'R'}));
  EXPECT_TRUE(S().blocks.BlocksKnownGood);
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

TEST_F(ReconnectTest, PortListIsReadAfreshAndKeepsTheChosenEntry) {
  candidates = {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0"};
  bench.Plug("ttyUSB1");
  bench.Plug("ttyS0");
  app->DiscoverPorts(candidates);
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
