#pragma once

#include <string>

#include "blocks/block_state.h"
#include "blocks/journalled_write.h"
#include "link/link_state.h"

namespace qv {

class Display;
class Sleeper;

enum class EditDirection { Upward, Downward };

// ReadExchange into the blocks; afterwards the blocks count as the device's
// own only when all four arrived whole.
void ReadBlocksFromDevice(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper);

// The guard before every write of the blocks ("Updating", "+1", "-1"): reads
// the device's blocks, and decodes and shows them, when `Block1` is the
// all-zero block (after "Reset", after a read the device did not answer, or
// after loading a file of zeros) or when the blocks in memory are neither the
// device's own from a whole read nor a loaded file's. Returns whether the
// blocks are now fit to be written to the device.
bool ReloadIfCleared(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper);

// After every open of the device port the blocks in memory may be another
// device's: until blocks were read from this one or written to it, a read
// runs first, with its displays, as "Read" does. Returns whether the blocks
// may now be written; when not (the read did not come whole) the user is told
// that the device did not answer.
bool ReadFirstAfterOpen(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper);

// ReadFirstAfterOpen, ReloadIfCleared, then WriteExchange and the read-back. When the device gave
// no whole set of blocks to start from, nothing is written and the user is
// told so. The write goes into the journal as `action`.
WriteOutcome WriteAndReadBack(BlockState& blocks, LinkState& link, Display& display,
                              Sleeper& sleeper, const std::string& action = "Updating");

// "+1" / "-1": with the port open, first ReadFirstAfterOpen (so the step is
// made on the blocks of the device now behind the port; nothing is stepped
// when they did not come); then steps the byte at the cursor of the selected
// block, then (port open) WriteAndReadBack, whose ReloadIfCleared may replace
// that local edit by the device's copy, or (no port) the no-link message;
// then refreshes every display. The edited cell ends showing the byte as the block now holds it.
// The journal names the step "+1 row 1 f_7".
WriteOutcome EditCycle(EditDirection direction, BlockState& blocks, LinkState& link,
                       Display& display, Sleeper& sleeper);

// "Reset": all four blocks to zeros and the held measurements cleared; nothing
// is sent.
void ResetBlocks(BlockState& blocks, LinkState& link, Display& display);

}  // namespace qv
