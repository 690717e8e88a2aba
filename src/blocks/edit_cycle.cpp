/*
 * Drives the reading, editing, writing and read-back of the four blocks over the link. A write
 * goes ahead only after a read since the port opened, and only while the blocks are known good.
 * The texts to be written are journalled before the write, and the read-back outcome after it. The
 * edit and reset paths end by decoding the blocks and refreshing the grid, so the shown values
 * follow what the blocks now hold.
 */
#include "blocks/edit_cycle.h"

#include <algorithm>

#include "blocks/block_model.h"
#include "blocks/decode.h"
#include "link/exchanges.h"
#include "ui/display.h"

namespace qv {

namespace {
const std::string kZeroBlock(26, '0');
}

void ReadBlocksFromDevice(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper) {
  ReadExchange(link, blocks.Blocks, display, sleeper);
  // A read that is not exact marks the blocks unknown, which keeps them from being written until
  // an exact read succeeds; only an exact read is recorded as the last whole read.
  blocks.BlocksKnownGood = link.LastReadExact;
  if (link.LastReadExact) link.journal.lastWholeRead = BlockList(blocks.Blocks);
}

bool ReloadIfCleared(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper) {
  // A first block of all zeros, as ResetBlocks leaves it, or blocks not known good, cause a fresh
  // read; the return value says whether the blocks may be written now.
  if (blocks.Blocks[0] == kZeroBlock || !blocks.BlocksKnownGood) {
    ReadBlocksFromDevice(blocks, link, display, sleeper);
    DecodeAndShow(blocks, link, display);
    RefreshValueDisplays(blocks, display);
  }
  return blocks.BlocksKnownGood;
}

bool ReadFirstAfterOpen(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper) {
  if (link.BlocksExchangedSinceOpen) return true;
  ReadBlocksFromDevice(blocks, link, display, sleeper);
  DecodeAndShow(blocks, link, display);
  RefreshValueDisplays(blocks, display);
  if (blocks.BlocksKnownGood) return true;
  display.ShowFailure({FailureKind::NoDeviceAnswer, ""});
  return false;
}

WriteOutcome WriteAndReadBack(BlockState& blocks, LinkState& link, Display& display,
                              Sleeper& sleeper, const std::string& action) {
  if (!ReadFirstAfterOpen(blocks, link, display, sleeper)) return WriteOutcome::NotWritten;
  if (!ReloadIfCleared(blocks, link, display, sleeper)) {
    display.ShowFailure({FailureKind::NoDeviceAnswer, ""});
    return WriteOutcome::NotWritten;
  }
  // This copy is taken before the read-back overwrites blocks.Blocks, so JudgeReadBack can compare
  // what was sent with what came back.
  const BlockTexts written = blocks.Blocks;
  long long entry = JournalWriteIntent(link, display, action, BlockList(written));
  WriteExchange(link, written, display, sleeper);
  ReadBlocksFromDevice(blocks, link, display, sleeper);
  WriteOutcome outcome = JudgeReadBack(written, blocks.Blocks, link.LastReadExact);
  JournalWriteOutcome(link, display, entry,
                      link.LastReadExact ? BlockList(blocks.Blocks) : std::vector<std::string>{},
                      OutcomeText(outcome));
  return outcome;
}

WriteOutcome EditCycle(EditDirection direction, BlockState& blocks, LinkState& link,
                       Display& display, Sleeper& sleeper) {
  int b = blocks.SelectedBlock;
  if (b < 1 || b > 4) return WriteOutcome::NotWritten;
  // Only with the link open (Connected == 1) must the first read succeed before the edit;
  // otherwise the edit is made locally and the no-link message is shown instead of a write.
  if (link.Connected == 1 && !ReadFirstAfterOpen(blocks, link, display, sleeper))
    return WriteOutcome::NotWritten;
  std::string& block = Block(blocks, b);
  block = direction == EditDirection::Upward ? IncrementPair(block, blocks.Cursor)
                                             : DecrementPair(block, blocks.Cursor);
  blocks.CursorText = ValueText(blocks, b, blocks.Cursor);
  blocks.CursorDisplay = static_cast<std::int16_t>(ValueCellControl(b, blocks.Cursor));

  WriteOutcome outcome = WriteOutcome::NotWritten;
  if (link.Connected == 1) {
    std::string action = direction == EditDirection::Upward ? "+1" : "-1";
    action += " row " + std::to_string(b - 1) + " " + FieldName(blocks.Cursor);
    outcome = WriteAndReadBack(blocks, link, display, sleeper, action);
  } else {
    ShowNoLinkMessage(display);
  }
  DecodeAndShow(blocks, link, display);
  RefreshValueDisplays(blocks, display);
  // The edited cell shows the byte as the block now holds it (the device's
  // copy after a read-back, with the step registers just decoded), so it
  // never contradicts its neighbours; CursorText keeps the edit as made.
  display.SetText(blocks.CursorDisplay, ValueText(blocks, b, blocks.Cursor));
  return outcome;
}

void ResetBlocks(BlockState& blocks, LinkState& link, Display& display) {
  // All four blocks become zeros and unknown, so the next write path reads the device first; the
  // held values and the active block number are cleared before the grid is redrawn.
  blocks.Blocks.fill(kZeroBlock);
  blocks.BlocksKnownGood = false;
  blocks.Ud = blocks.Id = blocks.P = blocks.f = 0;
  link.ReplyByte1 = 0;
  RefreshValueDisplays(blocks, display);
  DecodeAndShow(blocks, link, display);
  ShowMeasurements(blocks, link, display);
}

}  // namespace qv
