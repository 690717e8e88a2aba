#pragma once

#include "blocks/block_state.h"
#include "link/link_state.h"

namespace qv {

class Display;
class Sleeper;

enum class EditDirection { Upward, Downward };

// ReadExchange into the blocks; afterwards the blocks count as the device's
// own only when all four arrived whole.
void ReadBlocksFromDevice(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper);

// Reads the device's blocks (and decodes and shows them) unless the blocks in
// memory are already the device's own or a loaded file's. Returns whether they
// are now fit to be written to the device.
bool ReloadIfCleared(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper);

// ReloadIfCleared, then WriteExchange and the read-back. When the device gave
// no whole set of blocks to start from, nothing is written and the user is
// told so.
void WriteAndReadBack(BlockState& blocks, LinkState& link, Display& display, Sleeper& sleeper);

// "+1" / "-1": steps the byte at the cursor of the selected block, sends the
// blocks and reads them back (or shows the no-link message), then refreshes
// every display; the edited cell ends showing the byte as it now stands.
void EditCycle(EditDirection direction, BlockState& blocks, LinkState& link, Display& display,
               Sleeper& sleeper);

// "Reset": all four blocks to zeros and the held measurements cleared; nothing
// is sent.
void ResetBlocks(BlockState& blocks, LinkState& link, Display& display);

}  // namespace qv
