#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qv {

// One open serial port with the device's line settings. Closing is
// destruction: ClosePort below, or the owner letting go of it.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Bytes already received and not yet read; never blocks. 0 on any error.
  virtual int BytesWaiting() = 0;
  // Reads up to `count` bytes that are waiting; returns how many were read.
  virtual int ReadBytes(std::uint8_t* buffer, int count) = 0;
  // Writes the bytes in order, bounded by the write time-out; returns how
  // many really went out.
  virtual int WriteBytes(const std::uint8_t* bytes, int count) = 0;
  // Discards everything received and not yet read; returns how many bytes
  // were discarded.
  virtual int Purge() = 0;

  // Whether the driver reported a line error (framing, parity, overrun) since
  // the last call; asking clears it.
  virtual bool TakeLineError() { return false; }
  // Whether the port has hung up or gone away (a comm call failed for good).
  // Once true it stays true: the handle is dead and must be reopened.
  virtual bool Failed() const { return false; }
};

using PortHandle = std::unique_ptr<SerialPort>;

// Queue sizes of the device port and of the start-up probe.
inline constexpr int kDeviceQueueSize = 256;
inline constexpr int kProbeQueueSize = 255;

// Names that are refused before anything is opened or configured.
enum class PortRefusal {
  None,
  // The system console, the controlling terminal (/dev/tty) or a virtual
  // console: setting it to 19200 raw and sending it commands would take the
  // machine's own terminal away.
  SystemConsole,
};
// Looks at `name` (as OpenPort would open it, links and "." resolved) without
// opening it.
PortRefusal RefusalOf(const std::string& name);

// The node a port name means on Linux: a name without "/" is looked up in
// /dev ("ttyUSB0" is "/dev/ttyUSB0"); one with "/" is a path as it stands.
// Plain text, the same on every system: qvctl compares port names with it on
// Windows too.
inline std::string PortNodePath(const std::string& name) {
  return name.find('/') == std::string::npos ? "/dev/" + name : name;
}

// Opens `name` with the device's settings (19200 8N1, no handshake, the link's
// time-outs), exclusively. On Linux the port is PortNodePath(name).
// Returns nullptr when the port is refused (RefusalOf), does not exist, is
// held, or refuses the settings; nothing stays open then.
PortHandle OpenPort(const std::string& name, int inQueueSize, int outQueueSize);

inline void ClosePort(PortHandle& port) {
  port.reset();
}

}  // namespace qv
