#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/journal.h"
#include "link/serial_port.h"
#include "link/wire.h"

namespace qv {

class Display;

// The state of the device link.
struct LinkState {
  // The one open connection to the device; the exchanges do nothing without
  // it. A port the user chooses replaces it only once it opened; a port that
  // failed is closed before it is opened again; the program's end closes it.
  PortHandle DevicePort;
  // 1 once DevicePort has opened; never back to 0. The guard of every action
  // that talks to the device (NoLinkMessage while it is 0).
  std::uint8_t Connected = 0;

  // The MeasurementRecord that ends the answers to "R" and "T".
  std::int8_t ReplyByte1 = 0;   // M_Index; 0x80..0xFF held as -128..-1
  std::int16_t ReplyByte2 = 0;  // raw Ud
  std::int16_t ReplyByte3 = 0;  // raw Id
  std::int16_t ReplyByte4 = 0;  // raw P
  std::int16_t ReplyByte5 = 0;  // raw f; decoding folds it above 255
  std::string ReplyText;

  // The name DevicePort was opened under, and the stable identity of the
  // device behind it then (its /dev/serial/by-id link on Linux, its USB
  // vendor, product and serial on Windows; "" when it had none): where to
  // find the device when it comes back, under the same name or another.
  std::string DeviceName;
  std::string DeviceIdentity;

  // Bytes that really went over the line since start or the last "Clear".
  std::int32_t ReceivedCount = 0;
  std::int32_t SentCount = 0;
  std::int32_t LastReceiveCount = 0;  // bytes read by the last ReceiveText
  // Bytes of the answer to the last "R" (kReadAnswerBytes when whole).
  std::int32_t LastAnswerCount = 0;
  std::string SaveReplyText;

  // Whether the last read exchange got exactly what a faultless answer is: four
  // whole blocks, the whole record, and no further byte behind it. Bytes of
  // an earlier answer that come late queue ahead of the answer and shift it;
  // all four blocks can still come whole then, but the answer's own last
  // bytes are left over.
  bool LastReadExact = false;

  // False from every open of DevicePort (the first, a port the user chose, a
  // reconnect after a hang-up) until blocks were read from the device on it
  // or written to it whole. Until then the blocks in memory may be another
  // device's: a device unplugged and another plugged in under the same name
  // looks the same to the link.
  bool BlocksExchangedSinceOpen = false;

  // Where every write to the device is recorded.
  JournalContext journal;
};

// Shows ReceivedCount beside "T:" and SentCount beside "R:".
void ShowCounters(const LinkState& link, Display& display);
// "Clear": both counters to 0, shown, and three blanks in the dump.
void ClearCounters(LinkState& link, Display& display);
// The message box of every action that needs the device while no port is open.
void ShowNoLinkMessage(Display& display);

}  // namespace qv
