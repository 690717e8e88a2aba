// The Win32 serial layer: what it hands to the driver, and how an opened port
// behaves on a line with the simulated device behind it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "link/serial_port.h"
#include "link/serial_port_win32.h"
#include "windows/test_ports.h"

namespace qv::test {
namespace {

TEST(Win32DevicePath, PrefixesTheNameAndUsesAtMost59Characters) {
  const std::string longName = "COM7" + std::string(60, 'x');
  const struct {
    std::string name;
    std::string path;
  } cases[] = {
      {"COM3", "\\\\.\\COM3"},
      {"COM55", "\\\\.\\COM55"},
      {"", "\\\\.\\"},
      {std::string(59, 'a'), "\\\\.\\" + std::string(59, 'a')},
      {longName, "\\\\.\\" + longName.substr(0, 59)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::DevicePath(c.name), c.path) << c.name;
  }
}

TEST(Win32LineSettings, SetsTheDeviceFieldsAndKeepsTheDriversOthers) {
  DCB reported;
  std::memset(&reported, 0xA5, sizeof(reported));
  reported.DCBlength = sizeof(reported);
  // The worst an earlier program can leave behind.
  reported.fOutxCtsFlow = TRUE;
  reported.fRtsControl = RTS_CONTROL_HANDSHAKE;
  reported.fParity = FALSE;
  reported.fBinary = FALSE;
  reported.fOutX = TRUE;
  reported.fInX = TRUE;
  reported.fNull = TRUE;
  reported.fErrorChar = TRUE;
  reported.fAbortOnError = TRUE;
  reported.fOutxDsrFlow = TRUE;
  reported.fDsrSensitivity = TRUE;
  reported.fDtrControl = DTR_CONTROL_ENABLE;

  DCB dcb = reported;
  win32::ApplyDeviceLineSettings(dcb);

  EXPECT_EQ(dcb.BaudRate, 19200u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fOutxCtsFlow, static_cast<DWORD>(FALSE));
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
  EXPECT_EQ(dcb.fBinary, static_cast<DWORD>(TRUE));
  const DWORD off[] = {dcb.fOutX,         dcb.fInX,         dcb.fNull,          dcb.fErrorChar,
                       dcb.fAbortOnError, dcb.fOutxDsrFlow, dcb.fDsrSensitivity};
  for (DWORD flag : off) EXPECT_EQ(flag, static_cast<DWORD>(FALSE));
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fParity, static_cast<DWORD>(FALSE));

  // Everything else stays as the driver said.
  DCB expected = reported;
  expected.BaudRate = dcb.BaudRate;
  expected.ByteSize = dcb.ByteSize;
  expected.Parity = dcb.Parity;
  expected.StopBits = dcb.StopBits;
  expected.fOutxCtsFlow = dcb.fOutxCtsFlow;
  expected.fRtsControl = dcb.fRtsControl;
  expected.fBinary = TRUE;
  expected.fOutX = expected.fInX = expected.fNull = expected.fErrorChar = FALSE;
  expected.fAbortOnError = expected.fOutxDsrFlow = expected.fDsrSensitivity = FALSE;
  EXPECT_EQ(std::memcmp(&dcb, &expected, sizeof(DCB)), 0);
}

TEST(Win32Timeouts, AreTheLinksTimeouts) {
  COMMTIMEOUTS t = win32::DeviceTimeouts();
  EXPECT_EQ(t.ReadIntervalTimeout, 100u);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 10u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 100u);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 100u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 10u);
}

TEST(Win32OpenPort, ANameThatDoesNotExistFails) {
  for (const char* name : {"COM42", "NOSUCHPORT", ""}) {
    EXPECT_EQ(OpenPort(name, kDeviceQueueSize, kDeviceQueueSize), nullptr) << name;
  }
}

class Win32PortOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = DevicePortName();
    QV_REQUIRE_PORT(name_);
    port_ = OpenPort(name_, kDeviceQueueSize, kDeviceQueueSize);
    ASSERT_NE(port_, nullptr) << "cannot open " << name_;
    // The device side keeps the line open between tests, so an answer an
    // earlier test left unread would still be queued.
    port_->Purge();
  }

  // Sends `command` and waits until `count` bytes of the answer are queued. The
  // limit only keeps a broken line from hanging the run.
  void AskAndWaitFor(std::uint8_t command, int count) {
    ASSERT_EQ(port_->WriteBytes(&command, 1), 1);
    for (int i = 0; i < 10000 && port_->BytesWaiting() < count; ++i) Sleep(1);
    ASSERT_EQ(port_->BytesWaiting(), count);
  }

  std::string name_;
  PortHandle port_;
};

TEST_F(Win32PortOnDevice, TheLineHasTheDeviceSettingsAndTimeouts) {
  HANDLE handle = win32::NativeHandle(*port_);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);

  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  ASSERT_TRUE(GetCommState(handle, &dcb));
  EXPECT_EQ(dcb.BaudRate, 19200u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fOutxCtsFlow, static_cast<DWORD>(FALSE));
  // Wine does not report the RTS mode as it was set; the settings test above
  // covers what is handed to the driver.
  if (!RunningUnderWine()) {
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
  }

  COMMTIMEOUTS t{};
  ASSERT_TRUE(GetCommTimeouts(handle, &t));
  EXPECT_EQ(t.ReadIntervalTimeout, 100u);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 10u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 100u);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 100u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 10u);
}

TEST_F(Win32PortOnDevice, BytesWaitingCountsTheQueueAndReadsTakeFromIt) {
  AskAndWaitFor('R', 57);

  std::uint8_t buffer[64] = {};
  EXPECT_EQ(port_->ReadBytes(buffer, 1), 1);
  EXPECT_EQ(port_->BytesWaiting(), 56);
  EXPECT_EQ(port_->ReadBytes(buffer, 12), 12);
  EXPECT_EQ(port_->BytesWaiting(), 44);
  EXPECT_EQ(port_->ReadBytes(buffer, 44), 44);
  EXPECT_EQ(port_->BytesWaiting(), 0);
}

TEST_F(Win32PortOnDevice, PurgeDiscardsWhatIsWaitingAndCountsIt) {
  AskAndWaitFor('R', 57);
  std::uint8_t first = 0;
  ASSERT_EQ(port_->ReadBytes(&first, 1), 1);

  EXPECT_EQ(port_->Purge(), 56);
  EXPECT_EQ(port_->BytesWaiting(), 0);
  EXPECT_EQ(port_->Purge(), 0);

  // The line still works after a purge.
  AskAndWaitFor('R', 57);
}

// A read takes everything queued at once; what the driver queues meanwhile
// is counted behind it and handed out after it, in order.
TEST_F(Win32PortOnDevice, BytesQueuedBehindTheTakenOnesFollowThem) {
  AskAndWaitFor('R', 57);
  std::uint8_t first[57] = {};
  ASSERT_EQ(port_->ReadBytes(first, 1), 1);
  const std::uint8_t command = 'R';
  ASSERT_EQ(port_->WriteBytes(&command, 1), 1);
  for (int i = 0; i < 10000 && port_->BytesWaiting() < 56 + 57; ++i) Sleep(1);
  ASSERT_EQ(port_->BytesWaiting(), 56 + 57);

  ASSERT_EQ(port_->ReadBytes(first + 1, 56), 56);
  std::uint8_t second[57] = {};
  for (std::uint8_t& byte : second) ASSERT_EQ(port_->ReadBytes(&byte, 1), 1);
  EXPECT_EQ(port_->BytesWaiting(), 0);
  // The four blocks are the same both times; the record after them may not be.
  EXPECT_EQ(std::memcmp(first, second, 52), 0);
}

TEST_F(Win32PortOnDevice, WritesReportWhatWentOut) {
  // A "T" with its four blocks: the device takes the 53 bytes and answers.
  std::uint8_t message[53] = {'T'};
  EXPECT_EQ(port_->WriteBytes(message, 53), 53);
  for (int i = 0; i < 10000 && port_->BytesWaiting() < 5; ++i) Sleep(1);
  EXPECT_EQ(port_->BytesWaiting(), 5);
  EXPECT_EQ(port_->WriteBytes(message, 0), 0);
}

TEST_F(Win32PortOnDevice, AClosedPortCanBeOpenedAgain) {
  ClosePort(port_);
  EXPECT_EQ(port_, nullptr);
  // The start-up probe's queue sizes, and none at all (SetupComm left out).
  for (int queue : {kProbeQueueSize, 0}) {
    PortHandle again = OpenPort(name_, queue, queue);
    EXPECT_NE(again, nullptr) << "queue size " << queue;
  }
}

TEST_F(Win32PortOnDevice, ASecondOpenOfAnOpenPortFails) {
  if (RunningUnderWine()) {
    GTEST_SKIP() << "Wine does not refuse a second open of a port that is already open";
  }
  EXPECT_EQ(OpenPort(name_, kDeviceQueueSize, kDeviceQueueSize), nullptr);
  // The first one is still usable.
  AskAndWaitFor('R', 57);
}

TEST(Win32PortOnSilentLine, NothingArrivesAndReadsDoNotHang) {
  const std::string name = SilentPortName();
  QV_REQUIRE_PORT(name);
  PortHandle port = OpenPort(name, kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(port, nullptr);
  const std::uint8_t command = 'R';
  EXPECT_EQ(port->WriteBytes(&command, 1), 1);
  EXPECT_EQ(port->BytesWaiting(), 0);
  // Even a read that should never have been made returns, after the read
  // time-out, with nothing.
  std::uint8_t byte = 0;
  EXPECT_EQ(port->ReadBytes(&byte, 1), 0);
  EXPECT_EQ(port->Purge(), 0);
}

}  // namespace
}  // namespace qv::test
