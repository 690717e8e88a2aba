// A device that is unplugged and comes back, through the action table: the
// action under way ends as an unanswered one, the next one opens the port
// again (by name, or by the device's stable identity when the name is gone),
// and the port list is read afresh.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/application.h"
#include "support/engine_port.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::CountingSleeper;

// USB devices on a bench, on the counting sleeper's clock. Unplugging one
// makes every port open on it fail for good and its name unknown until it is
// plugged in again, under the same name or another.
class Bench {
 public:
  explicit Bench(const CountingSleeper& clock) : clock_(clock) {}

  sim::Engine& Plug(const std::string& name, const std::string& device = "") {
    const std::string id = device.empty() ? name : device;
    present_[name] = id;
    return devices_[id];
  }
  void Unplug(const std::string& name) {
    present_.erase(name);
    for (Port* port : open_) {
      if (port->name == name) port->unplugged = true;
    }
  }
  int Opens(const std::string& name) const {
    auto it = opens_.find(name);
    return it == opens_.end() ? 0 : it->second;
  }

  // Discovery: a device that is plugged in and not held open is listed.
  PortSurveyor Surveyor() {
    return [this](const std::vector<std::string>& names) {
      std::vector<PortSurvey> survey;
      for (const std::string& name : names) {
        const bool held = std::any_of(open_.begin(), open_.end(),
                                      [&](const Port* port) { return port->name == name; });
        survey.push_back({name, present_.count(name) != 0 && !held, ""});
      }
      return survey;
    };
  }

  PortOpener Opener() {
    return [this](const std::string& name, int, int) -> PortHandle {
      ++opens_[name];
      auto it = present_.find(name);
      if (it == present_.end()) return nullptr;
      for (Port* port : open_) {
        if (port->name == name) return nullptr;  // exclusive, also a dead handle
      }
      return std::make_unique<Port>(*this, devices_[it->second], name);
    };
  }

 private:
  struct Port : test::EnginePort {
    Port(Bench& b, sim::Engine& e, std::string n)
        : EnginePort(e, b.clock_), bench(b), name(std::move(n)) {
      bench.open_.insert(this);
    }
    ~Port() override { bench.open_.erase(this); }
    int BytesWaiting() override { return unplugged ? 0 : EnginePort::BytesWaiting(); }
    int ReadBytes(std::uint8_t* buffer, int count) override {
      return unplugged ? 0 : EnginePort::ReadBytes(buffer, count);
    }
    int WriteBytes(const std::uint8_t* bytes, int count) override {
      return unplugged ? 0 : EnginePort::WriteBytes(bytes, count);
    }
    bool Failed() const override { return unplugged || HungUp(); }

    Bench& bench;
    std::string name;
    bool unplugged = false;
  };

  const CountingSleeper& clock_;
  std::map<std::string, sim::Engine> devices_;
  std::map<std::string, std::string> present_;  // name -> device
  std::set<Port*> open_;
  std::map<std::string, int> opens_;
};

class ReconnectTest : public ::testing::Test {
 protected:
  ReconnectTest()
      : folder(fs::temp_directory_path() / ("qv-reconnect-test-" + std::to_string(getpid()))),
        bench(sleeper) {
    fs::create_directories(folder / "by-id");
    folder = fs::canonical(folder);
    Platform platform{display, sleeper, bench.Opener(), folder.string() + "/"};
    platform.surveyPorts = bench.Surveyor();
    platform.portCandidates = [this] { return candidates; };
    platform.serialByIdFolder = (folder / "by-id").string();
    app = std::make_unique<Application>(std::move(platform));
  }
  ~ReconnectTest() override {
    app.reset();
    fs::remove_all(folder);
  }
  void Click(int control) { EXPECT_TRUE(app->HandleControl(control)); }
  void Choose(const std::string& name) {
    display.ClearPortEntries();
    display.AddPortEntry(name);
    display.SelectPortEntry(0);
    Click(ctl::kPortCombo);
    ASSERT_EQ(S().link.Connected, 1);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : display.messages) texts.push_back(m.text);
    return texts;
  }
  AppState& S() { return app->State(); }
  std::string CaptureFile(int n) const {
    std::ifstream in(folder / ("qv_" + std::to_string(n) + ".txt"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
  CountingSleeper sleeper;
  RecordingDisplay display;
  Bench bench;
  std::vector<std::string> candidates;
  std::unique_ptr<Application> app;
};

const std::vector<std::uint8_t> kRead{sim::kReadCommand};

TEST_F(ReconnectTest, HangUpBetweenTwoReadsIsMendedByTheNextRead) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  Click(ctl::kReadButton);
  EXPECT_TRUE(S().link.LastReadExact);

  // A later choice that did not open leaves the link, and its name, as it was.
  display.AddPortEntry("ttyUSB9");
  display.SelectPortEntry(1);
  Click(ctl::kPortCombo);
  ASSERT_EQ(display.messages.size(), 1u);
  display.messages.clear();

  bench.Unplug("ttyUSB0");
  bench.Plug("ttyUSB0");
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(bench.Opens("ttyUSB9"), 1);
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(device.CommandLog(), (std::vector<std::uint8_t>{'R', 'R'}));
  EXPECT_EQ(S().link.SentCount, 2);
  EXPECT_EQ(S().link.ReceivedCount, 2 * sim::kReadAnswerBytes);
}

TEST_F(ReconnectTest, HangUpInTheMiddleOfAnAnswerLeavesItUntrustedAndUnrepeated) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  // The bytes before the hang-up arrive; the rest of the answer never does.
  device.SetNextFaults({.pauses = {{20, 100}}, .hangUpAfter = 20});
  Click(ctl::kReadButton);
  EXPECT_FALSE(S().link.LastReadExact);
  EXPECT_FALSE(S().blocks.BlocksKnownGood);
  EXPECT_EQ(S().link.ReceivedCount, 20);
  EXPECT_TRUE(S().link.DevicePort->Failed());
  EXPECT_EQ(device.CommandCount(), 1);  // not sent again by itself
  EXPECT_TRUE(display.messages.empty());

  // "+1" needs whole blocks first: it opens the port again and reads.
  Click(ctl::kBlockOption1);
  Click(ctl::kIncrementButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(device.CommandLog(), (std::vector<std::uint8_t>{'R', 'R', 'T', 'R'}));
  EXPECT_TRUE(S().blocks.BlocksKnownGood);
}

TEST_F(ReconnectTest, ChoosingTheDeadPortAgainOpensItAgain) {
  bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  bench.Unplug("ttyUSB0");
  bench.Plug("ttyUSB0");
  Click(ctl::kPortCombo);  // the same entry: the dead handle no longer holds it
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_FALSE(S().link.DevicePort->Failed());
}

TEST_F(ReconnectTest, ADeviceNotBackShowsThePortBoxAndSendsNothing) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  Click(ctl::kBlockOption1 + 1);
  bench.Unplug("ttyUSB0");
  const int actions[] = {ctl::kReadButton,      ctl::kUpdatingButton,
                         ctl::kSaveFlashButton, ctl::kIncrementButton,
                         ctl::kDecrementButton, ctl::kOscillogramButton1 + 1};
  for (int control : actions) {
    display.messages.clear();
    Click(control);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : ttyUSB0."})
        << control;
    EXPECT_EQ(display.messages[0].title, "");
    EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  }
  EXPECT_EQ(bench.Opens("ttyUSB0"), 1 + std::size(actions));  // each action tried again
  EXPECT_EQ(device.CommandCount(), 0);
  EXPECT_EQ(S().link.SentCount, 0);
  EXPECT_FALSE(fs::exists(folder / "qv_2.txt"));
  EXPECT_EQ(S().link.Connected, 1);

  bench.Plug("ttyUSB0");
  display.messages.clear();
  Click(ctl::kReadButton);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_TRUE(S().link.LastReadExact);
  EXPECT_EQ(S().link.SentCount, 1);
}

TEST_F(ReconnectTest, HangUpDuringAnOscillogramKeepsWhatArrived) {
  sim::Engine& device = bench.Plug("ttyUSB0");
  Choose("ttyUSB0");
  const std::string text = "Head\nCorrect 1\n12 34\nEnd_Oscillog\nCorrect 2\nEnd_Oscillog\n";
  device.SetOscillogram(2, sim::Bytes(text.begin(), text.end()));
  const size_t lines = text.find("12 34");  // the complete lines before the cut
  const int cut = static_cast<int>(lines + 2);
  device.SetNextFaults({.pauses = {{cut, 100}}, .hangUpAfter = cut});
  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_EQ(S().link.ReceivedCount, cut);
  EXPECT_EQ(CaptureFile(2).substr(0, lines), text.substr(0, lines));
  EXPECT_EQ(display.clipboardHistory.back().substr(0, lines), text.substr(0, lines));
  EXPECT_TRUE(display.messages.empty());
  EXPECT_EQ(device.CommandCount(), 1);

  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_EQ(bench.Opens("ttyUSB0"), 2);
  EXPECT_EQ(CaptureFile(2), text);
  EXPECT_EQ(S().link.SentCount, 2);
}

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

TEST_F(ReconnectTest, PortListIsReadAfreshAndKeepsTheChosenEntry) {
  candidates = {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0"};
  bench.Plug("ttyUSB1");
  bench.Plug("ttyS0");
  app->DiscoverPorts(candidates);
  EXPECT_EQ(display.portEntries, (std::vector<std::string>{"ttyUSB1", "ttyS0"}));
  display.SelectPortEntry(0);
  Click(ctl::kPortCombo);
  ASSERT_EQ(S().link.Connected, 1);

  // Plugged in after start-up. The open port is in use, so discovery leaves
  // it out, yet it stays listed and chosen.
  bench.Plug("ttyUSB0");
  bench.Plug("ttyUSB2");
  app->RefreshPortList();
  EXPECT_EQ(display.portEntries,
            (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0"}));
  EXPECT_EQ(display.SelectedPortEntry(), "ttyUSB1");
  EXPECT_TRUE(display.messages.empty());

  // An entry shown but not opened stays shown; one that went away does not.
  display.SelectPortEntry(3);
  bench.Unplug("ttyUSB0");
  app->RefreshPortList();
  EXPECT_EQ(display.portEntries, (std::vector<std::string>{"ttyUSB1", "ttyUSB2", "ttyS0"}));
  EXPECT_EQ(display.SelectedPortEntry(), "ttyS0");
  bench.Unplug("ttyS0");
  app->RefreshPortList();
  EXPECT_EQ(display.SelectedPortEntry(), "ttyUSB1");

  // Refreshing opened nothing for good and sent nothing.
  EXPECT_EQ(S().shell.PortName, "ttyUSB1");
  EXPECT_EQ(S().link.SentCount, 0);
}

}  // namespace
}  // namespace qv
