// Every write of the window goes into the journal: "Updating", "+1"/"-1",
// "Open" and "SaveFlash", with the device's blocks before, the blocks
// written and the read-back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "link/hex.h"
#include "support/engine_port.h"
#include "support/recording_journal.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

// Hex-encodes each of the device's four 13-byte blocks, so journal records can be compared as
// text; block b starts at byte 13*b, which needs GetBlocks to hold at least 52 bytes.
std::vector<std::string> DeviceBlocks(const sim::Engine& engine) {
  std::vector<std::string> texts;
  sim::Blocks all = engine.GetBlocks();
  for (int b = 0; b < 4; ++b) texts.push_back(BytesToHex(all.data() + 13 * b, 13));
  return texts;
}

// Every port the factory opens is a new EnginePort on the same `engine`, whatever name and sizes
// are asked for, so picking the port again gives a fresh port to the same device.
class JournalHooksTest : public ::testing::Test {
 protected:
  JournalHooksTest() {
    Platform platform{display, clock,
                      [this](const std::string&, int, int) -> PortHandle {
                        return std::make_unique<test::EnginePort>(engine, clock);
                      },
                      "/nonexistent/"};
    // The journal has to be set before `platform` is moved into the Application.
    platform.journal = &journal;
    app = std::make_unique<Application>(std::move(platform));
    // Choosing entry 0 and handling the combo opens the port, and each record then names it
    // "COM3".
    display.portEntries = {"COM3"};
    display.selectedPort = 0;
    app->HandleControl(ctl::kPortCombo);
  }

  sim::Engine engine;
  test::CountingSleeper clock;
  RecordingDisplay display;
  test::RecordingJournal journal;
  std::unique_ptr<Application> app;
};

TEST_F(JournalHooksTest, EveryWriteOfTheWindowIsRecorded) {
  // Taken before anything is written, so the "Open" at the end can be checked to restore exactly
  // this.
  const std::vector<std::string> original = DeviceBlocks(engine);
  app->HandleControl(ctl::kReadButton);
  app->HandleControl(ctl::kBlockOption1 + 1);
  app->HandleControl(ctl::kFieldOptionFirst + 7);  // f_7, byte 10
  app->HandleControl(ctl::kIncrementButton);
  // The device's blocks after "+1": the written and read-back blocks of the first record.
  const std::vector<std::string> stepped = DeviceBlocks(engine);
  // "Updating" writes `stepped` again and "SaveFlash" writes no blocks; each adds one record.
  app->HandleControl(ctl::kUpdatingButton);
  app->HandleControl(ctl::kSaveFlashButton);

  const auto folder = std::filesystem::temp_directory_path() / "qv-journal-hooks.ini";
  // A header row, then the four original blocks in hex, each line ended by CR alone; "Open" writes
  // them to the device.
  std::ofstream(folder) << " 0 1 0 1 2 3 4 5 6 7 8 9 A\r" << original[0] << "\r" << original[1]
                        << "\r" << original[2] << "\r" << original[3] << "\r";
  // Queued so the file dialog that "Open" asks is answered with this path.
  display.fileAnswers.push_back(folder.string());
  app->HandleControl(ctl::kOpenButton);
  std::filesystem::remove(folder);

  // Four records for four writes: the read and the row and field choices add none.
  ASSERT_EQ(journal.records.size(), 4u);
  const auto& step = journal.records[0];
  EXPECT_EQ(step.intent.action, "+1 row 1 f_7");
  EXPECT_EQ(step.intent.port, "COM3");
  EXPECT_EQ(step.intent.source, "window");
  EXPECT_EQ(step.intent.before, original);
  EXPECT_EQ(step.intent.written, stepped);
  EXPECT_EQ(step.after, stepped);
  EXPECT_EQ(step.result, "ok");

  EXPECT_EQ(journal.records[1].intent.action, "Updating");
  EXPECT_EQ(journal.records[1].intent.before, stepped);

  const auto& flash = journal.records[2];
  EXPECT_EQ(flash.intent.action, "SaveFlash");
  EXPECT_TRUE(flash.intent.written.empty());
  EXPECT_TRUE(flash.after.empty());
  EXPECT_EQ(flash.result, std::string("answered \"") + sim::kDefaultFlashText + "\"");

  const auto& open = journal.records[3];
  EXPECT_EQ(open.intent.action, "Open");
  // The read-back of "Updating" is the last whole read, so that is what `before` holds.
  EXPECT_EQ(open.intent.before, stepped);  // the last whole read
  EXPECT_EQ(open.intent.written, original);
  EXPECT_TRUE(open.after.empty());  // "Open" reads nothing back
  EXPECT_TRUE(open.finished);
  EXPECT_EQ(DeviceBlocks(engine), original);
}

// Handling the combo again opens a new port, so the blocks read on the old one no longer count as
// this device's.
TEST_F(JournalHooksTest, ANewPortForgetsTheDeviceReadBefore) {
  app->HandleControl(ctl::kReadButton);
  app->HandleControl(ctl::kPortCombo);  // the same entry again: a fresh port
  app->HandleControl(ctl::kSaveFlashButton);
  // The blocks read before may be another device's: "Updating" reads this
  // one first, and that read is what the journal knows of it.
  app->HandleControl(ctl::kUpdatingButton);
  ASSERT_EQ(journal.records.size(), 2u);
  // "SaveFlash" came before any read on the new port, so it has nothing to show as `before`.
  EXPECT_TRUE(journal.records[0].intent.before.empty());
  EXPECT_EQ(journal.records[1].intent.before, DeviceBlocks(engine));
  const auto log = engine.CommandLog();
  // The last three commands are the read "Updating" makes first, its write, and the read-back.
  EXPECT_EQ(std::vector<std::uint8_t>(log.end() - 3, log.end()),
            (std::vector<std::uint8_t>{kReadCommand, kWriteCommand, kReadCommand}));
}

// Every journal call fails: one message for the first failure, and both writes and the flash
// command still reach the device.
TEST_F(JournalHooksTest, AJournalThatFailsIsReportedOnceAndTheWritesGoOn) {
  journal.failing = true;
  app->HandleControl(ctl::kReadButton);
  app->HandleControl(ctl::kUpdatingButton);
  app->HandleControl(ctl::kUpdatingButton);
  app->HandleControl(ctl::kSaveFlashButton);
  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].text, text::kJournalFailed);
  EXPECT_EQ(engine.AcceptedWrites().size(), 2u);
  EXPECT_EQ(engine.CommandLog().back(), kFlashCommand);
}

// Intents are taken but outcomes refused, so the message comes with the first write and no later
// action repeats it.
TEST_F(JournalHooksTest, AnOutcomeTheJournalCannotTakeIsReportedOnceAndTheWritesGoOn) {
  journal.failingOutcomes = true;
  app->HandleControl(ctl::kReadButton);
  app->HandleControl(ctl::kUpdatingButton);
  // Told with the write whose outcome was lost, not at some later write.
  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(journal.told);
  app->HandleControl(ctl::kSaveFlashButton);
  EXPECT_EQ(display.messages.size(), 1u);
  // One intent each for "Updating" and "SaveFlash"; only "Updating" wrote blocks.
  EXPECT_EQ(journal.records.size(), 2u);  // both intents
  EXPECT_EQ(engine.AcceptedWrites().size(), 1u);
  EXPECT_EQ(engine.CommandLog().back(), kFlashCommand);
}

}  // namespace
}  // namespace qv
