/*
 * Runs the device's three exchanges, each in the same order: return early without a port, hold a
 * FineWaits on the sleeper for the whole exchange, send with SendCommand, pause, poll the answer
 * with the receive routines, take any line error, then add the received bytes to the counters and
 * show the dump, the reply and the counters.
 */
#include "link/exchanges.h"

#include <cstdint>
#include <vector>

#include "link/command.h"
#include "link/receive.h"
#include "link/sleeper.h"
#include "link/wire.h"
#include "ui/controls.h"
#include "ui/display.h"

namespace qv {

void ReadExchange(LinkState& link, BlockTexts& blocks, Display& display, Sleeper& sleeper) {
  if (!link.DevicePort) return;
  FineWaits fine(sleeper);
  const std::uint8_t command[] = {kReadCommand};
  const bool sentWhole = SendCommand(link, command);
  display.SetText(ctl::kDumpDisplay, "R");
  sleeper.SleepMs(10);
  // The two pauses give the device 20 ms before the first block is polled.
  sleeper.SleepMs(10);

  int received = 0;
  // Each block is polled on its own; a block cut short still fills its slot, its missing bytes
  // reading "00", so `received` is the only sign of it.
  for (size_t k = 0; k < blocks.size(); ++k) {
    ReceivedBlock block = ReceiveBlock(*link.DevicePort, sleeper);
    blocks[k] = block.text;
    received += block.bytesRead;
  }
  std::string dump = FormatDump(blocks);
  // The record stops before any byte behind it, so that byte is still waiting for the BytesWaiting
  // test below.
  received += ReceiveMeasurement(*link.DevicePort, sleeper, link);
  // A line error means some byte of the answer may be wrong or missing.
  const bool lineError = link.DevicePort->TakeLineError();
  link.LastAnswerCount = received;
  // A shifted answer can bring in all 57 bytes and still leave some waiting, so the count alone
  // does not make a read exact.
  link.LastReadExact = sentWhole && !lineError && received == kReadAnswerBytes &&
                       link.DevicePort->BytesWaiting() == 0;
  // Set after every read, exact or not.
  link.BlocksExchangedSinceOpen = true;

  link.ReceivedCount += received;
  display.SetText(ctl::kDumpDisplay, dump + "   " + link.ReplyText);
  ShowCounters(link, display);
}

bool WriteExchange(LinkState& link, const BlockTexts& blocks, Display& display, Sleeper& sleeper) {
  if (!link.DevicePort) return false;
  FineWaits fine(sleeper);
  std::vector<std::uint8_t> message{kWriteCommand};
  for (const std::string& block : blocks) {
    RawBlock raw = HexToBytes(block);
    message.insert(message.end(), raw.begin(), raw.end());
  }
  const bool sentWhole = SendCommand(link, message);
  std::string dump = FormatDump(blocks);
  sleeper.SleepMs(10);
  int received = ReceiveMeasurement(*link.DevicePort, sleeper, link);

  const bool lineError = link.DevicePort->TakeLineError();

  display.SetText(ctl::kDumpDisplay, dump + "   " + link.ReplyText);
  link.ReceivedCount += received;
  ShowCounters(link, display);
  if (sentWhole && !lineError) link.BlocksExchangedSinceOpen = true;
  return sentWhole && !lineError;
}

void SaveFlashExchange(LinkState& link, Display& display, Sleeper& sleeper) {
  if (!link.DevicePort) return;
  FineWaits fine(sleeper);
  const std::uint8_t command[] = {kFlashCommand};
  SendCommand(link, command);
  display.SetText(ctl::kDumpDisplay, "07");
  sleeper.SleepMs(100);
  // ReceiveText sets LastReceiveCount, which the next line adds, so the two must stay in this
  // order.
  link.SaveReplyText = ReceiveText(*link.DevicePort, sleeper, link);
  link.ReceivedCount += link.LastReceiveCount;
  display.SetText(ctl::kDumpDisplay, "07 " + link.SaveReplyText);
  ShowCounters(link, display);
}

}  // namespace qv
