#include "link/command.h"

namespace qv {

bool SendCommand(LinkState& link, std::span<const std::uint8_t> command) {
  SerialPort& port = *link.DevicePort;
  link.ReceivedCount += port.Purge();
  // A line error from before the command belongs to the discarded input.
  port.TakeLineError();
  const int asked = static_cast<int>(command.size());
  const int written = port.WriteBytes(command.data(), asked);
  const int sent = written > 0 ? (written < asked ? written : asked) : 0;
  link.SentCount += sent;
  return sent == asked;
}

}  // namespace qv
