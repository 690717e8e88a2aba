#pragma once

// The fixture of the reconnect tests: an application whose ports are USB
// devices on a simulated bench that can be unplugged and plugged in again.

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
#include "support/recording_journal.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv::test {

namespace fs = std::filesystem;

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
    return [this](const std::vector<PortInfo>& ports) {
      std::vector<PortSurvey> survey;
      for (const PortInfo& info : ports) {
        const bool held = std::any_of(open_.begin(), open_.end(),
                                      [&](const Port* port) { return port->name == info.name; });
        survey.push_back({info, present_.count(info.name) != 0 && !held, ""});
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
    MakeApp({});
  }
  // The application afresh, finding devices again through `identities`
  // (none: the by-id links in folder/by-id).
  void MakeApp(const IdentityLookup& identities) {
    app.reset();
    Platform platform{display, sleeper, bench.Opener(), folder.string() + "/"};
    platform.surveyPorts = bench.Surveyor();
    platform.systemPorts = [this] { return PortsNamed(candidates); };
    platform.identities = identities;
    platform.serialByIdFolder = (folder / "by-id").string();
    platform.journal = &journal;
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
  test::RecordingJournal journal;
  Bench bench;
  std::vector<std::string> candidates;
  std::unique_ptr<Application> app;
};

}  // namespace qv::test
