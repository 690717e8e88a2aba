// Findings of the fault campaign, each as the shortest session that shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/application.h"
#include "link/hex.h"
#include "sim/engine.h"
#include "support/engine_port.h"
#include "ui/controls.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::CountingSleeper;
using test::EnginePort;

class Session : public ::testing::Test {
 protected:
  Session() {
    app = std::make_unique<Application>(
        Platform{display, clock,
                 [this](const std::string&, int, int) -> PortHandle {
                   return std::make_unique<EnginePort>(engine, clock);
                 },
                 (std::filesystem::temp_directory_path() / "").string()});
    display.AddPortEntry("COM1");
    display.SelectPortEntry(0);
    app->HandleControl(ctl::kPortCombo);
    engine.SetRecord({1, 2, 3, 4, 5});
  }
  int NoAnswerMessages() const {
    int n = 0;
    for (const Failure& f : display.failures) n += f.kind == FailureKind::NoDeviceAnswer;
    return n;
  }

  sim::Engine engine;
  CountingSleeper clock;
  RecordingDisplay display;
  std::unique_ptr<Application> app;
};

// The device stops for 200 ms in the middle of its blocks. The read gives up
// on them after 174 ms; the rest of that answer is still on its way when "+1"
// asks for the blocks again, and it arrives while the new read listens, ahead
// of the new answer, which it pushes 27 bytes back.
// All four blocks still come whole, but they are not the device's: writing
// them would put garbage into its settings. What gives it away is the new
// answer's own tail, still waiting behind the record.
TEST_F(Session, LateBytesOfAnEarlierAnswerDoNotPassForTheBlocks) {
  const sim::Blocks own = engine.GetBlocks();
  engine.SetNextFaults({.pauses = {{30, 200}}});
  app->HandleControl(ctl::kReadButton);
  EXPECT_EQ(NoAnswerMessages(), 1);  // the read itself came short
  display.failures.clear();
  app->HandleControl(ctl::kBlockOption1 + 1);

  app->HandleControl(ctl::kIncrementButton);
  EXPECT_TRUE(engine.AcceptedWrites().empty());
  EXPECT_EQ(NoAnswerMessages(), 1);

  // Once the line is quiet again, the next step reads the blocks afresh and
  // writes the device's own.
  app->HandleControl(ctl::kIncrementButton);
  ASSERT_EQ(engine.AcceptedWrites().size(), 1u);
  EXPECT_EQ(engine.AcceptedWrites()[0], own);
}

// A read whose blocks came whole but whose record did not is not taken
// either: the bytes that came may belong to an earlier answer.
TEST_F(Session, AReadCutShortInItsRecordIsNotTakenAsTheDevicesOwn) {
  engine.SetNextFaults({.cutAfter = 55});
  app->HandleControl(ctl::kReadButton);
  EXPECT_FALSE(app->State().blocks.BlocksKnownGood);

  engine.SetNextFaults({.extra = {0x52}});
  app->HandleControl(ctl::kReadButton);
  EXPECT_FALSE(app->State().blocks.BlocksKnownGood);

  app->HandleControl(ctl::kReadButton);
  EXPECT_TRUE(app->State().blocks.BlocksKnownGood);
}

}  // namespace
}  // namespace qv
