#include "link/exchanges.h"

#include <cstdint>
#include <vector>

#include "link/receive.h"
#include "link/sleeper.h"
#include "ui/controls.h"
#include "ui/display.h"

namespace qv {

namespace {

constexpr std::uint8_t kReadCommand = 0x52;   // "R"
constexpr std::uint8_t kWriteCommand = 0x54;  // "T"
constexpr std::uint8_t kSaveFlashCommand = 0x07;
constexpr int kReadAnswerBytes = 4 * kBlockBytes + 5;  // the blocks and the record

// Discards leftovers and sends the command; returns the bytes that went out.
int PurgeAndSend(LinkState& link, const std::vector<std::uint8_t>& bytes) {
  SerialPort& port = *link.DevicePort;
  link.ReceivedCount += port.Purge();
  int written = port.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
  return written > 0 ? written : 0;
}

}  // namespace

void ReadExchange(LinkState& link, BlockTexts& blocks, Display& display, Sleeper& sleeper) {
  if (!link.DevicePort) return;
  int sent = PurgeAndSend(link, {kReadCommand});
  display.SetText(ctl::kDumpDisplay, "R");
  sleeper.SleepMs(10);
  sleeper.SleepMs(10);

  int received = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
    ReceivedBlock block = ReceiveBlock(*link.DevicePort, sleeper);
    blocks[k] = block.text;
    link.LastReadBlockWhole[k] = block.bytesRead == kBlockBytes;
    received += block.bytesRead;
  }
  std::string dump = FormatDump(blocks);
  received += ReceiveMeasurement(*link.DevicePort, sleeper, link);
  link.LastReadExact = received == kReadAnswerBytes && link.DevicePort->BytesWaiting() == 0;

  link.SentCount += sent;
  link.ReceivedCount += received;
  display.SetText(ctl::kDumpDisplay, dump + "   " + link.ReplyText);
  ShowCounters(link, display);
}

void WriteExchange(LinkState& link, const BlockTexts& blocks, Display& display, Sleeper& sleeper) {
  if (!link.DevicePort) return;
  std::vector<std::uint8_t> message{kWriteCommand};
  for (const std::string& block : blocks) {
    RawBlock raw = HexToBytes(block);
    message.insert(message.end(), raw.begin(), raw.end());
  }
  int sent = PurgeAndSend(link, message);
  std::string dump = FormatDump(blocks);
  sleeper.SleepMs(10);
  int received = ReceiveMeasurement(*link.DevicePort, sleeper, link);

  display.SetText(ctl::kDumpDisplay, dump + "   " + link.ReplyText);
  link.SentCount += sent;
  link.ReceivedCount += received;
  ShowCounters(link, display);
}

void SaveFlashExchange(LinkState& link, Display& display, Sleeper& sleeper) {
  if (!link.DevicePort) return;
  int sent = PurgeAndSend(link, {kSaveFlashCommand});
  display.SetText(ctl::kDumpDisplay, "07");
  sleeper.SleepMs(100);
  link.SentCount += sent;
  link.SaveReplyText = ReceiveText(*link.DevicePort, sleeper, link);
  link.ReceivedCount += link.LastReceiveCount;
  display.SetText(ctl::kDumpDisplay, "07 " + link.SaveReplyText);
  ShowCounters(link, display);
}

}  // namespace qv
