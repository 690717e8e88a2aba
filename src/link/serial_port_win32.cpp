// The serial port on Windows, over the Win32 communications calls.
//
// The handle is opened for plain blocking transfers. Reads never wait in
// practice: the receive routines only read what ClearCommError has reported as
// queued, and the read time-outs bound the rare case where the driver lost it
// in between.
//
// Everything queued is taken with one ReadFile and handed out from a buffer:
// each comm call is a trip into the driver (under Wine, to its server, some
// 10 us), and a capture that made two of them per byte ran at 0.1 MiB/s.

#include "link/serial_port_win32.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "link/serial_port.h"

namespace qv {
namespace win32 {
namespace {

int ToInt(DWORD value) {
  return static_cast<int>(std::min<DWORD>(value, INT_MAX));
}

// Most bytes one ReadFile takes: more than a driver's queue ever holds, so a
// fast device's burst comes in with one call.
constexpr int kRefillBytes = 64 * 1024;

// The line errors that make an answer untrusted.
constexpr DWORD kLineErrors = CE_FRAME | CE_OVERRUN | CE_RXOVER | CE_RXPARITY;

// The errors a comm call reports when the device has gone (unplugged, its
// driver stopped) rather than for one call; the handle is dead for good then.
bool MeansPortGone(DWORD error) {
  switch (error) {
    case ERROR_BAD_COMMAND:
    case ERROR_ACCESS_DENIED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_NOT_READY:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
      return true;
    default:
      return false;
  }
}

class Win32Port final : public SerialPort {
 public:
  explicit Win32Port(HANDLE handle) : handle_(handle) {}
  ~Win32Port() override { CloseHandle(handle_); }
  Win32Port(const Win32Port&) = delete;
  Win32Port& operator=(const Win32Port&) = delete;

  HANDLE Handle() const { return handle_; }

  // What the buffer still holds and what the driver has queued.
  int BytesWaiting() override { return Buffered() + DriverWaiting(); }

  // Bytes taken from the driver before a failure are still handed out: they
  // came over the line. Nothing else touches a dead handle.
  int ReadBytes(std::uint8_t* buffer, int count) override {
    if (count <= 0) return 0;
    if (Buffered() == 0) Refill(count);
    const int n = std::min(count, Buffered());
    std::memcpy(buffer, buffer_.data() + next_, static_cast<size_t>(n));
    next_ += static_cast<size_t>(n);
    return n;
  }

  int WriteBytes(const std::uint8_t* bytes, int count) override {
    if (count <= 0 || failed_) return 0;
    DWORD written = 0;
    // A write cut short by the time-out still reports what went out.
    if (!WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr)) NoteError();
    return ToInt(written);
  }

  int Purge() override {
    // A byte that lands between the count and the purge is discarded
    // uncounted; at 19200 baud that window holds at most a byte or two.
    int discarded = BytesWaiting();
    next_ = end_ = 0;
    if (failed_) return discarded;
    if (!PurgeComm(handle_, PURGE_RXCLEAR)) {
      NoteError();
      return 0;
    }
    return discarded;
  }

  bool TakeLineError() override {
    BytesWaiting();  // collects what the driver has reported since
    const bool any = lineErrors_ != 0;
    lineErrors_ = 0;
    return any;
  }

  bool Failed() const override { return failed_; }

 private:
  int Buffered() const { return static_cast<int>(end_ - next_); }

  void NoteError() {
    if (MeansPortGone(GetLastError())) failed_ = true;
  }

  // What the driver has queued. Also clears a pending line error, which would
  // otherwise stop all further reads until someone cleared it; it is kept for
  // TakeLineError.
  int DriverWaiting() {
    if (failed_) return 0;
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle_, &errors, &status)) {
      NoteError();
      return 0;
    }
    lineErrors_ |= errors & kLineErrors;
    return ToInt(status.cbInQue);
  }

  // One ReadFile of everything queued, and of at least `wanted` bytes: asked
  // for more than is queued, it waits for them as a plain read would, bounded
  // by the read time-outs.
  void Refill(int wanted) {
    if (buffer_.empty()) buffer_.resize(kRefillBytes);
    next_ = end_ = 0;
    if (failed_) return;
    const int size = std::min(std::max(DriverWaiting(), wanted), kRefillBytes);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer_.data(), static_cast<DWORD>(size), &got, nullptr)) NoteError();
    end_ = got;
  }

  HANDLE handle_;
  DWORD lineErrors_ = 0;  // line errors reported and not yet taken
  bool failed_ = false;
  // buffer_[next_, end_) was taken from the driver and not yet handed out.
  std::vector<std::uint8_t> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace

std::string DevicePath(const std::string& name) {
  return "\\\\.\\" + name.substr(0, kMaxPortNameChars);
}

void ApplyDeviceLineSettings(DCB& dcb) {
  dcb.BaudRate = CBR_19200;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  // What an earlier program may have left that would drop, alter or hold
  // back bytes of a binary answer (0x11 and 0x13 are ordinary block bytes)
  // or stop reads and writes after a line error.
  dcb.fBinary = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  // fDtrControl stays as the driver has it: DTR is never dropped here, and
  // many USB serial devices stop sending without it. fParity stays too: with
  // no parity bit on the line it checks nothing.
}

COMMTIMEOUTS DeviceTimeouts() {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 100;
  timeouts.ReadTotalTimeoutMultiplier = 10;
  timeouts.ReadTotalTimeoutConstant = 100;
  timeouts.WriteTotalTimeoutMultiplier = 100;
  timeouts.WriteTotalTimeoutConstant = 10;
  return timeouts;
}

HANDLE NativeHandle(SerialPort& port) {
  auto* win32Port = dynamic_cast<Win32Port*>(&port);
  return win32Port ? win32Port->Handle() : INVALID_HANDLE_VALUE;
}

}  // namespace win32

PortHandle OpenPort(const std::string& name, int inQueueSize, int outQueueSize) {
  std::string path = win32::DevicePath(name);
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // From here on the port object owns the handle: every early return closes it.
  auto port = std::make_unique<win32::Win32Port>(handle);

  if (inQueueSize > 0 && outQueueSize > 0 &&
      !SetupComm(handle, static_cast<DWORD>(inQueueSize), static_cast<DWORD>(outQueueSize))) {
    return nullptr;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(handle, &dcb)) return nullptr;
  win32::ApplyDeviceLineSettings(dcb);
  if (!SetCommState(handle, &dcb)) return nullptr;
  COMMTIMEOUTS timeouts = win32::DeviceTimeouts();
  if (!SetCommTimeouts(handle, &timeouts)) return nullptr;
  return port;
}

// COM names lead to serial drivers only; the console is not reached by them.
PortRefusal RefusalOf(const std::string& /*name*/) {
  return PortRefusal::None;
}

}  // namespace qv
