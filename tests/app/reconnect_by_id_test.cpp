// The device found again by its stable identity (Linux: the links udev makes
// in /dev/serial/by-id) when its name is gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/reconnect_fixture.h"
#include "ui/controls.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReconnectTest;

TEST_F(ReconnectTest, NameGoneTheDeviceIsFoundByItsStableIdentity) {
  // Nodes and by-id links as udev makes them, in a folder of our own.
  fs::create_directories(folder / "dev");
  const std::string first = (folder / "dev" / "ttyUSB0").string();
  const std::string second = (folder / "dev" / "ttyUSB1").string();
  const fs::path byId = folder / "by-id" / "usb-qv_Device_0042-if00-port0";
  std::ofstream(first).put('\0');
  fs::create_symlink("../dev/ttyUSB0", byId);

  sim::Engine& device = bench.Plug(first, "qv-0042");
  Choose(first);
  EXPECT_EQ(S().link.DeviceIdentity, byId.string());

  // Plugged in again while ttyUSB0 was still held: it comes back as ttyUSB1.
  bench.Unplug(first);
  fs::remove(first);
  std::ofstream(second).put('\0');
  fs::remove(byId);
  fs::create_symlink("../dev/ttyUSB1", byId);
  bench.Plug(second, "qv-0042");

  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens(second), 1);
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device.CommandCount(), 1);

  // Gone again, and its link with it: the name's box, nothing sent.
  bench.Unplug(second);
  fs::remove(second);
  fs::remove(byId);
  Click(ctl::kReadButton);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : " + first + "."});
  EXPECT_EQ(device.CommandCount(), 1);
}

TEST_F(ReconnectTest, ANameThatStillExistsIsNotLeftForTheIdentity) {
  // The name is there but will not open (another program took it): the
  // identity is not a way around that.
  fs::create_directories(folder / "dev");
  const std::string name = (folder / "dev" / "ttyUSB0").string();
  std::ofstream(name).put('\0');
  fs::create_symlink("../dev/ttyUSB0", folder / "by-id" / "usb-qv");
  bench.Plug(name);
  Choose(name);
  bench.Unplug(name);
  Click(ctl::kReadButton);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : " + name + "."});
  EXPECT_EQ(bench.Opens(name), 2);
}

}  // namespace
}  // namespace qv
