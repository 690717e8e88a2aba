#include "link/receive.h"

#include <cstdint>

#include "link/hex.h"
#include "link/sleeper.h"
#include "link/wire.h"

namespace qv {

namespace {

struct PollLimits {
  int arrivalLimit;
  int sleepMs;
  int idleLimit;
};

constexpr PollLimits kBlockLimits{kBlockBytes, 1, 51};
// One arrival more than the record: the byte behind it is seen, not read.
constexpr PollLimits kMeasurementLimits{kRecordBytes + 1, 1, 52};
constexpr PollLimits kTextLimits{17, 10, 92};

// Runs the shared polling loop. `takeByte(arrival)` says whether arrival
// number `arrival` (1-based) reads a byte; `store(arrival, byte)` keeps it.
// A poll that reported a byte which then could not be read (the line went
// away between the two calls) counts as an empty poll, so the loop always ends;
// a port that has failed for good ends it at once.
template <typename TakeByte, typename Store>
void PollLoop(SerialPort& port, Sleeper& sleeper, const PollLimits& limits, TakeByte takeByte,
              Store store) {
  int arrivals = 0;
  int idle = 0;
  while (arrivals < limits.arrivalLimit) {
    bool arrived = false;
    // A port that is gone gives nothing more: no point sitting out the limit.
    if (port.Failed()) break;
    if (port.BytesWaiting() > 0) {
      if (!takeByte(arrivals + 1)) {
        arrived = true;
      } else {
        std::uint8_t byte = 0;
        if (port.ReadBytes(&byte, 1) == 1) {
          store(arrivals + 1, byte);
          arrived = true;
        }
      }
    }
    if (arrived) {
      ++arrivals;
      idle = 0;
    } else {
      sleeper.SleepMs(limits.sleepMs);
      if (++idle >= limits.idleLimit) break;
    }
  }
}

constexpr auto kEveryArrival = [](int) { return true; };

}  // namespace

ReceivedBlock ReceiveBlock(SerialPort& port, Sleeper& sleeper) {
  std::uint8_t bytes[kBlockBytes] = {};
  int count = 0;
  PollLoop(port, sleeper, kBlockLimits, kEveryArrival,
           [&](int, std::uint8_t byte) { bytes[count++] = byte; });
  return {BytesToHex(bytes, count), count};
}

int ReceiveMeasurement(SerialPort& port, Sleeper& sleeper, LinkState& link) {
  int count = 0;
  PollLoop(
      port, sleeper, kMeasurementLimits, [](int arrival) { return arrival <= kRecordBytes; },
      [&](int arrival, std::uint8_t byte) {
        ++count;
        switch (arrival) {
          case 1:
            link.ReplyByte1 = static_cast<std::int8_t>(byte);
            break;
          case 2:
            link.ReplyByte2 = byte;
            break;
          case 3:
            link.ReplyByte3 = byte;
            break;
          case 4:
            link.ReplyByte4 = byte;
            break;
          default:
            link.ReplyByte5 = byte;
            break;
        }
      });
  auto low = [](int v) { return ByteToHex(static_cast<std::uint8_t>(v & 0xFF)); };
  link.ReplyText = low(link.ReplyByte1) + " " + low(link.ReplyByte2) + " " + low(link.ReplyByte3) +
                   " " + low(link.ReplyByte4) + " " + low(link.ReplyByte5);
  return count;
}

std::string ReceiveText(SerialPort& port, Sleeper& sleeper, LinkState& link) {
  std::string text;
  int count = 0;
  PollLoop(port, sleeper, kTextLimits, kEveryArrival, [&](int, std::uint8_t byte) {
    ++count;
    if (byte != 0) text += static_cast<char>(byte);
  });
  link.LastReceiveCount = count;
  return text;
}

}  // namespace qv
