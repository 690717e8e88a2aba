#pragma once

#include "link/hex.h"
#include "link/link_state.h"

namespace qv {

class Display;
class Sleeper;

// Every exchange first discards input still waiting from an earlier answer:
// the protocol has no framing, so a stale byte would shift every block of the
// answer. Discarded bytes count as received. The counters grow by the bytes
// that really went over the line. All three need an open DevicePort; without
// one they do nothing.

// "R": the four blocks into `blocks`, then the MeasurementRecord; shows the
// dump and the counters. Records in link.LastReadBlockWhole which blocks came
// whole, and in link.LastReadExact whether the answer was exactly 57 bytes
// with nothing behind it.
void ReadExchange(LinkState& link, BlockTexts& blocks, Display& display, Sleeper& sleeper);

// "T" and the four blocks as 52 raw bytes; receives a MeasurementRecord.
void WriteExchange(LinkState& link, const BlockTexts& blocks, Display& display, Sleeper& sleeper);

// 0x07: the device saves its settings to flash and answers a short text.
void SaveFlashExchange(LinkState& link, Display& display, Sleeper& sleeper);

}  // namespace qv
