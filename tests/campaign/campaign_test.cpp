#include "campaign/campaign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

#include "app/app_state.h"
#include "ui/controls.h"

namespace qv::campaign {
namespace {

TEST(Campaign, FixedSeedFindsNoCorruption) {
  Options options;
  options.seed = 7;
  options.sequences = 300;
  Figures figures = RunCampaign(options);
  PrintFigures(figures, std::cout);
  for (const std::string& report : figures.reports) std::cout << report;

  EXPECT_EQ(figures.corruptions, 0);
  EXPECT_EQ(figures.oracleSelfCheckFailures, 0);
  EXPECT_EQ(figures.trustTooEager, 0);
  // The run must have exercised what it claims to check.
  EXPECT_GT(figures.writesChecked, 500);
  EXPECT_GT(figures.readsWhole, 500);
  EXPECT_GT(figures.readsNotWhole, 500);
  EXPECT_GT(figures.readsBehindStaleBytes, 100);
  EXPECT_GT(figures.fileLoadsValid, 100);
  EXPECT_GT(figures.fileLoadsDamaged, 100);
  EXPECT_GT(figures.deviceSwaps, 20);
}

// Refusing to write is safe, but with a device that answers properly every
// step must reach it.
TEST(Campaign, AFaultlessDeviceGetsEveryWrite) {
  Options options;
  options.seed = 3;
  options.sequences = 100;
  options.faultFree = true;
  const Figures figures = RunCampaign(options);
  EXPECT_EQ(figures.corruptions, 0);
  EXPECT_EQ(figures.refusedWrites, 0);
  EXPECT_EQ(figures.trustTooCautious, 0);
  EXPECT_EQ(figures.readsNotWhole, 0);
  EXPECT_GT(figures.writesChecked, 300);
}

// The oracle is only worth its figures if it sees a program that writes what
// it must not. Two such programs, made by overruling the real one's verdict
// on its blocks after some actions.
TEST(Campaign, OracleCatchesAProgramThatWritesWhatItMustNot) {
  struct Case {
    const char* name;
    std::function<void(AppState&, int)> breakIt;
  };
  const Case cases[] = {
      {"takes the defaults it resets to for the device's blocks",
       [](AppState& s, int control) {
         if (control != ctl::kResetButton) return;
         s.blocks.Blocks = BlockState{}.Blocks;
         s.blocks.BlocksKnownGood = true;
       }},
      {"trusts every read, whole or not",
       [](AppState& s, int control) {
         if (control == ctl::kReadButton && s.link.Connected == 1) s.blocks.BlocksKnownGood = true;
       }},
      {"keeps trusting its blocks when a port is opened",
       [](AppState& s, int control) {
         if (control == ctl::kPortCombo) s.link.BlocksExchangedSinceOpen = true;
       }},
  };
  for (const Case& c : cases) {
    Options options;
    options.seed = 11;
    options.sequences = 200;
    options.maxReports = 0;
    options.afterAction = c.breakIt;
    EXPECT_GT(RunCampaign(options).corruptions, 0) << c.name;
  }
}

}  // namespace
}  // namespace qv::campaign
