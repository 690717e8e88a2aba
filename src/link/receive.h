#pragma once

#include <string>

#include "link/link_state.h"

namespace qv {

class Sleeper;

// The three polling receive routines. Each polls BytesWaiting; on an arrival it
// takes at most one byte, on an empty poll it sleeps and counts, and it gives
// up after its idle limit of empty polls in a row. None of them ever blocks
// beyond that.

struct ReceivedBlock {
  std::string text;   // 26 upper-case digits; bytes that did not come read "00"
  int bytesRead = 0;  // 13 when the block arrived whole
};

// Up to 13 bytes; 1 ms per empty poll, gives up after 51.
ReceivedBlock ReceiveBlock(SerialPort& port, Sleeper& sleeper);

// The 5-byte MeasurementRecord into ReplyByte1..5 (bytes that do not come keep
// the old values), then ReplyText. Stops at the first byte waiting after the
// fifth without reading it. 1 ms per empty poll, gives up after 52. Returns
// the number of bytes read.
int ReceiveMeasurement(SerialPort& port, Sleeper& sleeper, LinkState& link);

// Up to 17 bytes as 8-bit text (zero bytes are counted but add nothing); sets
// LastReceiveCount. 10 ms per empty poll, gives up after 92.
std::string ReceiveText(SerialPort& port, Sleeper& sleeper, LinkState& link);

}  // namespace qv
