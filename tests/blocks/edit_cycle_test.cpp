#include "blocks/edit_cycle.h"

#include <gtest/gtest.h>

#include "blocks/block_model.h"
#include "link/hex.h"
#include "support/engine_port.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::CountingSleeper;
using test::EnginePort;

std::string BlockText(const sim::Blocks& all, int b) {
  return BytesToHex(all.data() + kBlockBytes * (b - 1), kBlockBytes);
}

class EditCycleTest : public ::testing::Test {
 protected:
  EditCycleTest() {
    engine.SetRecord({0, 200, 100, 50, 20});
    link.DevicePort = std::make_unique<EnginePort>(engine, sleeper);
    link.Connected = 1;
  }
  void Read() { ReadBlocksFromDevice(blocks, link, display, sleeper); }
  // Every set of blocks the device accepted.
  std::vector<sim::Blocks> Writes() const { return engine.AcceptedWrites(); }
  int Commands(std::uint8_t command) const {
    auto log = engine.CommandLog();
    return static_cast<int>(std::count(log.begin(), log.end(), command));
  }

  sim::Engine engine;
  CountingSleeper sleeper;
  LinkState link;
  BlockState blocks;
  RecordingDisplay display;
};

TEST_F(EditCycleTest, NothingHappensWithoutASelectedBlock) {
  BlockState before = blocks;
  EditCycle(EditDirection::Upward, blocks, link, display, sleeper);
  EXPECT_EQ(blocks.Blocks, before.Blocks);
  EXPECT_TRUE(display.textHistory.empty());
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(engine.CommandCount(), 0);
}

TEST_F(EditCycleTest, WithoutAPortTheEditStaysLocal) {
  link.DevicePort.reset();
  link.Connected = 0;
  blocks.Blocks[1] = "1a440000000000000005000000";
  blocks.SelectedBlock = 2;
  blocks.Cursor = 10;
  EditCycle(EditDirection::Downward, blocks, link, display, sleeper);
  EXPECT_EQ(blocks.Blocks[1], "1a440000000000000004000000");
  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].text, text::kNoLink);
  EXPECT_EQ(display.messages[0].title, "");
  EXPECT_EQ(display.Text(110), "     160");
  EXPECT_EQ(blocks.CursorText, "     160");
  EXPECT_EQ(blocks.CursorDisplay, 110);
}

TEST_F(EditCycleTest, AfterAWholeReadTheEditGoesToTheDevice) {
  Read();
  ASSERT_TRUE(blocks.BlocksKnownGood);
  blocks.SelectedBlock = 2;
  blocks.Cursor = 10;  // f_7 of block 2 holds 0x62
  EditCycle(EditDirection::Upward, blocks, link, display, sleeper);

  sim::Blocks expected = sim::DefaultBlocks();
  expected[kBlockBytes + 9] += 1;  // byte 10 of block 2
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0], expected);
  EXPECT_EQ(BlockText(engine.GetBlocks(), 2), blocks.Blocks[1]);  // read back
  EXPECT_EQ(display.Text(110), "     " + std::to_string(0x63 * 40));
  EXPECT_EQ(Commands(kReadCommand), 2);
}

// The blocks in memory are not the device's own: the program's defaults
// before any "Read" (the port just opened), zeros after "Reset", or a read
// cut short. The device must then only ever receive its own blocks back: a
// "+1" on a port just opened steps the blocks read first; after "Reset" or a
// cut read the reload replaces the local edit.
TEST_F(EditCycleTest, UnknownBlocksAreReloadedBeforeAnythingIsWritten) {
  for (bool viaUpdating : {false, true}) {
    for (int situation = 0; situation < 3; ++situation) {
      sim::Engine device;
      device.SetRecord({0, 200, 100, 50, 20});
      CountingSleeper clock;
      LinkState l;
      l.DevicePort = std::make_unique<EnginePort>(device, clock);
      l.Connected = 1;
      BlockState b;
      RecordingDisplay d;
      if (situation == 1) {
        ReadBlocksFromDevice(b, l, d, clock);
        ResetBlocks(b, l, d);
      } else if (situation == 2) {
        sim::Faults cut;
        cut.cutAfter = 30;
        device.SetNextFaults(cut);
        ReadBlocksFromDevice(b, l, d, clock);
        ASSERT_FALSE(b.BlocksKnownGood);
      }
      b.SelectedBlock = 2;
      b.Cursor = 10;
      if (viaUpdating) {
        WriteAndReadBack(b, l, d, clock);
      } else {
        EditCycle(EditDirection::Upward, b, l, d, clock);
      }
      SCOPED_TRACE(std::string(viaUpdating ? "Updating" : "+1") + ", situation " +
                   std::to_string(situation));
      ASSERT_EQ(device.AcceptedWrites().size(), 1u);
      EXPECT_TRUE(d.messages.empty());
      if (!viaUpdating && situation == 0) {
        sim::Blocks stepped = sim::DefaultBlocks();
        stepped[kBlockBytes + 9] += 1;  // byte 10 of block 2, as read
        EXPECT_EQ(device.AcceptedWrites()[0], stepped);
        EXPECT_EQ(d.Text(110), "     " + std::to_string(0x63 * 40));
        EXPECT_EQ(b.CursorText, "     " + std::to_string(0x63 * 40));
        continue;
      }
      EXPECT_EQ(device.AcceptedWrites()[0], sim::DefaultBlocks());
      if (!viaUpdating) {
        // The cell shows what the device holds, not the discarded local edit.
        EXPECT_EQ(d.Text(110), "     " + std::to_string(0x62 * 40));
        EXPECT_EQ(b.CursorText, "     " + std::to_string(situation == 2 ? 0x63 * 40 : 40));
      }
    }
  }
}

// Blocks that a parameter file gave count as fit to write, but a file whose
// `Block1` is all zeros is treated as a cleared set: the device is read first,
// and its copy (not the file's zeros, nor the local edit) is what goes back.
// Only `Block1` is looked at.
TEST_F(EditCycleTest, AZeroFirstBlockFromAFileIsReloadedBeforeWriting) {
  const std::string zero(26, '0');
  struct Case {
    const char* name;
    std::array<std::string, 4> loaded;
    bool viaUpdating;
    bool reads;
  };
  const Case cases[] = {
      {"zero file, +1", {zero, zero, zero, zero}, false, true},
      {"zero file, Updating", {zero, zero, zero, zero}, true, true},
      {"only Block1 zero, +1",
       {zero, "1a440000000000000005000000", "26440000000000000000000000",
        "30440000000000000000000000"},
       false,
       true},
      {"Block1 not zero, +1", {"0f440000000000000000000000", zero, zero, zero}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Engine device;
    device.SetRecord({0, 200, 100, 50, 20});
    CountingSleeper clock;
    LinkState l;
    l.DevicePort = std::make_unique<EnginePort>(device, clock);
    l.Connected = 1;
    BlockState b;
    b.Blocks = c.loaded;
    b.BlocksKnownGood = true;           // as "Open" leaves a file that loaded
    l.BlocksExchangedSinceOpen = true;  // as "Open" leaves it after writing them
    b.SelectedBlock = 2;
    b.Cursor = 10;
    RecordingDisplay d;
    if (c.viaUpdating) {
      WriteAndReadBack(b, l, d, clock);
    } else {
      EditCycle(EditDirection::Upward, b, l, d, clock);
    }

    const auto log = device.CommandLog();
    ASSERT_GE(log.size(), 2u);
    ASSERT_EQ(device.AcceptedWrites().size(), 1u);
    if (c.reads) {
      EXPECT_EQ(log[0], kReadCommand);
      EXPECT_EQ(log[1], kWriteCommand);
      EXPECT_EQ(device.AcceptedWrites()[0], sim::DefaultBlocks());
    } else {
      EXPECT_EQ(log[0], kWriteCommand);
      std::string sent;
      for (int k = 1; k <= 4; ++k) sent += BlockText(device.AcceptedWrites()[0], k);
      EXPECT_EQ(sent, "0F440000000000000000000000" + zero.substr(0, 18) + "01" + zero.substr(0, 6) +
                          zero + zero);
    }
    EXPECT_TRUE(d.messages.empty());
  }
}

TEST_F(EditCycleTest, ASilentDeviceGetsNothingWrittenAndTheUserIsTold) {
  sim::Faults silent;
  silent.silent = true;
  engine.SetFaults(silent);
  blocks.SelectedBlock = 1;
  blocks.Cursor = 3;
  EditCycle(EditDirection::Upward, blocks, link, display, sleeper);

  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Commands(kWriteCommand), 0);
  ASSERT_EQ(display.messages.size(), 1u);
  EXPECT_EQ(display.messages[0].title, text::kErrorTitle);
  EXPECT_EQ(display.messages[0].text, text::kNoDeviceAnswer);
  EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  // Decoding and refresh still ran on what the failed read left.
  EXPECT_EQ(display.Text(92), "     0");
  EXPECT_EQ(display.Text(68), "1000");
}

TEST_F(EditCycleTest, ResetClearsEverythingAndSendsNothing) {
  Read();
  blocks.SelectedBlock = 3;
  blocks.Cursor = 7;
  int commands = engine.CommandCount();
  ResetBlocks(blocks, link, display);

  EXPECT_EQ(engine.CommandCount(), commands);
  for (const auto& b : blocks.Blocks) EXPECT_EQ(b, std::string(26, '0'));
  EXPECT_FALSE(blocks.BlocksKnownGood);
  EXPECT_EQ(blocks.SelectedBlock, 3);
  EXPECT_EQ(blocks.Cursor, 7);
  EXPECT_EQ(link.ReplyByte1, 0);
  for (int c = 92; c <= 135; ++c) EXPECT_EQ(display.Text(c), "     0") << c;
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(display.Text(68 + 6 * r), "1000");
    EXPECT_EQ(display.Text(69 + 6 * r), " 100");
    EXPECT_EQ(display.Text(70 + 6 * r), "  50");
    EXPECT_EQ(display.Text(71 + 6 * r), "1000");
    EXPECT_EQ(display.Text(72 + 6 * r), "    0");
  }
  // The kept raw values, recomputed with block 1's (zero) scale codes from
  // held values of 0: raw Ud 200 gives 790, raw Id 100 with scale 100 gives 39.
  EXPECT_EQ(display.Text(ctl::kUdDisplay), " 790");
  EXPECT_EQ(display.Text(ctl::kIdDisplay), " 39");
  EXPECT_EQ(display.Text(ctl::kMIndexDisplay), " 0");
}

}  // namespace
}  // namespace qv
