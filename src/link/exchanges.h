#pragma once

#include "link/hex.h"
#include "link/link_state.h"

namespace qv {

class Display;
class Sleeper;

// Every exchange sends its command with SendCommand (link/command.h): input
// still waiting from an earlier answer is discarded first, and the counters
// grow by the bytes that really went over the line. Their callers run them only
// while Connected is 1; without an open DevicePort they do nothing.

// "R": the four blocks into `blocks`, then the MeasurementRecord; shows the
// dump and the counters. Records in link.LastReadExact whether the answer was
// exactly 57 bytes with nothing behind it (never when "R" could not be sent
// whole or the driver reported a line error during the answer), and in
// link.LastAnswerCount how many bytes came.
void ReadExchange(LinkState& link, BlockTexts& blocks, Display& display, Sleeper& sleeper);

// "T" and the four blocks as 52 raw bytes; receives a MeasurementRecord.
// Returns whether the whole command went out and the answer came without a
// line error. When not, the device may have taken the first byte of the next
// command as block data, or garbled ones, so no blocks may be written again
// before a whole read. A whole write makes the blocks this device's
// (link.BlocksExchangedSinceOpen), as a read does.
bool WriteExchange(LinkState& link, const BlockTexts& blocks, Display& display, Sleeper& sleeper);

// 0x07: the device saves its settings to flash and answers a short text.
void SaveFlashExchange(LinkState& link, Display& display, Sleeper& sleeper);

}  // namespace qv
