#pragma once

// The capture against a scripted port and a recording display, with a fresh
// folder for its files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/link_state.h"
#include "osc/capture.h"
#include "osc/temp_folder.h"
#include "support/fake_port.h"
#include "ui/recording_display.h"

namespace qv::test {

// The device answers one poll after the request; whatever is there before
// the request counts as stale.
inline constexpr long long kAnswerAt = 10;

class CaptureFixture : public ::testing::Test {
 protected:
  CaptureFixture() {
    auto scripted = std::make_unique<ScriptedPort>(sleeper);
    port = scripted.get();
    link.DevicePort = std::move(scripted);
    link.Connected = 1;
  }

  CaptureResult Capture(int n) {
    return CaptureOscillogram(n, link, display, sleeper, folder.Prefix());
  }

  // The texts DumpDisplay showed, in order.
  std::vector<std::string> History(int control) const {
    std::vector<std::string> texts;
    for (const auto& [c, text] : display.textHistory) {
      if (c == control) texts.push_back(text);
    }
    return texts;
  }

  CountingSleeper sleeper;
  ScriptedPort* port = nullptr;
  LinkState link;
  RecordingDisplay display;
  TempFolder folder;
};

}  // namespace qv::test
