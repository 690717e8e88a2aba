#include "app/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "link/hex.h"
#include "support/engine_port.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

using test::CountingSleeper;
using test::EnginePort;

// Devices by port name; opening is exclusive, as on the real system.
class FakePorts {
 public:
  explicit FakePorts(const CountingSleeper& clock) : clock_(clock) {}

  sim::Engine& Add(const std::string& name) { return devices_[name]; }
  bool IsOpen(const std::string& name) const { return open_->count(name) != 0; }

  PortOpener Opener() {
    return [this](const std::string& name, int in, int out) -> PortHandle {
      queueSizes.emplace_back(in, out);
      auto it = devices_.find(name);
      if (it == devices_.end() || open_->count(name)) return nullptr;
      return std::make_unique<Port>(it->second, clock_, name, open_);
    };
  }
  // Discovery's view: a device that exists and is not open is listed.
  PortSurveyor Surveyor() {
    return [this](const std::vector<std::string>& names) {
      std::vector<PortSurvey> surveys;
      for (const std::string& name : names) {
        std::string reason = devices_.count(name) ? "" : "no such port";
        surveys.push_back({name, reason.empty(), reason});
      }
      return surveys;
    };
  }
  std::vector<std::pair<int, int>> queueSizes;

 private:
  struct Port : EnginePort {
    Port(sim::Engine& e, const CountingSleeper& c, std::string n,
         std::shared_ptr<std::set<std::string>> open)
        : EnginePort(e, c), name(std::move(n)), openSet(std::move(open)) {
      openSet->insert(name);
    }
    ~Port() override { openSet->erase(name); }
    std::string name;
    std::shared_ptr<std::set<std::string>> openSet;
  };
  const CountingSleeper& clock_;
  std::map<std::string, sim::Engine> devices_;
  std::shared_ptr<std::set<std::string>> open_ = std::make_shared<std::set<std::string>>();
};

class ApplicationTest : public ::testing::Test {
 protected:
  static constexpr char kGuide[] = "file:///opt/du%20vozizir/share/doc/du-vozizir/guide.html";
  ApplicationTest()
      : folder(std::filesystem::temp_directory_path() /
               ("qv-app-test-" + std::to_string(::getpid()))),
        ports(sleeper) {
    std::filesystem::create_directories(folder);
    Platform platform{display, sleeper, ports.Opener(), folder.string() + "/", ports.Surveyor()};
    platform.userGuide = kGuide;
    app = std::make_unique<Application>(std::move(platform));
  }
  ~ApplicationTest() override {
    app.reset();
    std::filesystem::remove_all(folder);
  }
  void Click(int control) { EXPECT_TRUE(app->HandleControl(control)); }
  void ChoosePort(const std::string& name) {
    auto& entries = display.portEntries;
    auto it = std::find(entries.begin(), entries.end(), name);
    ASSERT_NE(it, entries.end());
    display.SelectPortEntry(static_cast<int>(it - entries.begin()));
    Click(ctl::kPortCombo);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : display.messages) texts.push_back(m.text);
    return texts;
  }
  AppState& S() { return app->State(); }

  std::filesystem::path folder;
  CountingSleeper sleeper;
  RecordingDisplay display;
  FakePorts ports;
  std::unique_ptr<Application> app;
};

TEST_F(ApplicationTest, DiscoveryListsWhatTheSurveyListsAndOpensNone) {
  ports.Add("COM3");
  ports.Add("COM7");
  app->DiscoverPorts({"COM1", "COM3", "COM5", "COM7"});
  EXPECT_EQ(display.portEntries, (std::vector<std::string>{"COM3", "COM7"}));
  EXPECT_EQ(display.selectedPort, 0);
  EXPECT_TRUE(ports.queueSizes.empty());
  EXPECT_EQ(S().link.Connected, 0);
}

TEST_F(ApplicationTest, WithoutAPortEveryDeviceActionSaysSo) {
  struct Case {
    int control;
    int noLinkMessages;
    const char* dump;  // what the dump shows afterwards ("" = untouched)
  };
  const Case cases[] = {
      {ctl::kReadButton, 1, ""},      {ctl::kUpdatingButton, 1, ""},
      {ctl::kSaveFlashButton, 1, ""}, {ctl::kIncrementButton, 0, ""},  // no block chosen yet
      {ctl::kDecrementButton, 0, ""}, {ctl::kOscillogramButton1 + 2, 1, "3"},
      {ctl::kBlockOption1, 0, ""},    {ctl::kFieldOptionFirst, 0, ""},
  };
  for (const auto& c : cases) {
    RecordingDisplay d;
    CountingSleeper clock;
    Application fresh(Platform{d, clock, [](const std::string&, int, int) { return nullptr; },
                               folder.string() + "/"});
    EXPECT_TRUE(fresh.HandleControl(c.control));
    EXPECT_EQ(static_cast<int>(d.messages.size()), c.noLinkMessages) << c.control;
    for (const auto& m : d.messages) {
      EXPECT_EQ(m.text, text::kNoLink);
      EXPECT_EQ(m.icon, MessageIcon::Error);
    }
    EXPECT_EQ(d.Text(ctl::kDumpDisplay), c.dump) << c.control;
    if (c.control != ctl::kOscillogramButton1 + 2) {
      EXPECT_TRUE(d.textHistory.empty()) << c.control;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));  // the capture created nothing
}

TEST_F(ApplicationTest, PortSelection) {
  sim::Engine& com3 = ports.Add("COM3");
  ports.Add("COM7");
  app->DiscoverPorts({"COM3", "COM7", "COM9"});
  ChoosePort("COM3");
  EXPECT_EQ(S().link.Connected, 1);
  EXPECT_TRUE(ports.IsOpen("COM3"));
  EXPECT_EQ(ports.queueSizes.back(), std::make_pair(256, 256));

  // The open port chosen again: exclusive, so it fails and stays in use.
  ChoosePort("COM3");
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : COM3."});
  EXPECT_EQ(display.messages[0].title, "");
  EXPECT_TRUE(ports.IsOpen("COM3"));
  Click(ctl::kReadButton);
  EXPECT_EQ(com3.CommandCount(), 1);

  // A second port replaces the first.
  ChoosePort("COM7");
  EXPECT_FALSE(ports.IsOpen("COM3"));
  EXPECT_TRUE(ports.IsOpen("COM7"));
  EXPECT_EQ(S().shell.PortName, "COM7");

  // Shutdown closes it.
  app->Shutdown();
  EXPECT_FALSE(ports.IsOpen("COM7"));
}

TEST_F(ApplicationTest, AFailingPortIsNamedAndTheOldOneStays) {
  ports.Add("COM3");
  display.AddPortEntry("COM3");
  display.AddPortEntry("COM8");  // listed, then taken by another program
  ChoosePort("COM3");
  ChoosePort("COM8");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Не удалось открыть порт : COM8."});
  EXPECT_TRUE(ports.IsOpen("COM3"));
  EXPECT_EQ(S().link.Connected, 1);
}

TEST_F(ApplicationTest, FieldOptionsSetTheCursorByCaption) {
  const int expected[11] = {3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13};
  for (int k = 0; k < 11; ++k) {
    Click(ctl::kFieldOptionFirst + k);
    EXPECT_EQ(S().blocks.Cursor, expected[k]);
  }
  for (int b = 1; b <= 4; ++b) {
    Click(ctl::kBlockOption1 + b - 1);
    EXPECT_EQ(S().blocks.SelectedBlock, b);
  }
  EXPECT_TRUE(display.textHistory.empty());
}

TEST_F(ApplicationTest, LinksClearAndExit) {
  Click(ctl::kHelpButton);
  EXPECT_EQ(S().shell.EventKind, kControlEvent);
  EXPECT_EQ(S().shell.EventControl, ctl::kHelpButton);
  Click(ctl::kHomeLink);
  // Without the maker's address (a build setting) both open the guide that
  // came with the program, and the link says "User guide".
  const std::string maker = text::kMakerUrl;
  if (maker.empty()) {
    EXPECT_EQ(display.urls, (std::vector<std::string>{kGuide, kGuide}));
    EXPECT_STREQ(text::kHomeLinkCaption, "User guide");
  } else {
    std::string host = maker.back() == '/' ? maker.substr(0, maker.size() - 1) : maker;
    EXPECT_EQ(display.urls,
              (std::vector<std::string>{host + "/Archive/html/du-vozizir_User_Guide.html", maker}));
    EXPECT_EQ(text::kHomeLinkCaption, maker);
  }
  S().link.SentCount = 5;
  Click(ctl::kClearButton);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "0");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), "0");
  EXPECT_EQ(display.Text(ctl::kDumpDisplay), "   ");
  EXPECT_FALSE(app->HandleControl(ctl::kExitButton));
  app->HandleCloseRequest();
  EXPECT_EQ(S().shell.EventKind, kCloseRequest);
}

// "Read" shows whatever came, and says so when it was not the whole answer.
TEST_F(ApplicationTest, AReadWithoutTheWholeAnswerSaysSo) {
  struct Case {
    const char* name;
    sim::Faults faults;
    bool told;
  };
  const Case cases[] = {
      {"silent", {.silent = true}, true},
      {"50 of 57 bytes", {.cutAfter = 50}, true},
      {"the record missing", {.cutAfter = 52}, true},
      {"whole", {}, false},
  };
  sim::Engine& device = ports.Add("COM3");
  display.AddPortEntry("COM3");
  ChoosePort("COM3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.messages.clear();
    device.SetNextFaults(c.faults);
    Click(ctl::kReadButton);
    // The displays show what came first: zeros where nothing did.
    if (c.faults.silent) {
      EXPECT_EQ(display.Text(ctl::kDumpDisplay).substr(0, 3), "00 ");
    }
    if (!c.told) {
      EXPECT_TRUE(display.messages.empty());
      continue;
    }
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].title, text::kErrorTitle);
    EXPECT_EQ(display.messages[0].text, text::kNoDeviceAnswer);
    EXPECT_EQ(display.messages[0].icon, MessageIcon::Error);
  }
}

// A desktop without a browser or launcher: "Help" and the link say so and
// name the guide's file.
TEST_F(ApplicationTest, AGuideThatCannotBeOpenedIsNamed) {
  display.openUrlWorks = false;
  Click(ctl::kHelpButton);
  Click(ctl::kHomeLink);
  const std::string maker = text::kMakerUrl;
  if (!maker.empty()) GTEST_SKIP() << "the build opens the maker's pages";
  ASSERT_EQ(display.messages.size(), 2u);
  for (const auto& m : display.messages) {
    EXPECT_EQ(m.title, "");
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_EQ(m.text, std::string(text::kGuideOpenFailed) +
                          "/opt/du vozizir/share/doc/du-vozizir/guide.html");
  }
}

TEST_F(ApplicationTest, OpenWritesOnlyAFileThatLoaded) {
  sim::Engine& device = ports.Add("COM3");
  display.AddPortEntry("COM3");
  ChoosePort("COM3");
  Click(ctl::kResetButton);

  std::string bad = (folder / "bad.ini").string();
  std::ofstream(bad, std::ios::binary) << "header\rnot a block\r";
  display.fileAnswers = {bad};
  Click(ctl::kOpenButton);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{text::kBadFileFormat});
  EXPECT_TRUE(device.AcceptedWrites().empty());
  EXPECT_EQ(display.dialogTitles.back(), text::kOpenDialogTitle);
  EXPECT_EQ(display.dialogFilters.back(), text::kOpenDialogFilters);

  std::string good = (folder / "good.ini").string();
  std::ofstream(good, std::ios::binary) << " 0 1 0 1 2 3 4 5 6 7 8 9 A\r"
                                        << "0f440102030405060708090a0b\r"
                                        << "1a440000000000000000000000\r"
                                        << "26440000000000000000000000\r"
                                        << "30440000000000000000000000\r";
  display.fileAnswers = {good};
  Click(ctl::kOpenButton);
  ASSERT_EQ(device.AcceptedWrites().size(), 1u);
  EXPECT_EQ(BytesToHex(device.AcceptedWrites()[0].data(), 13), "0F440102030405060708090A0B");
  EXPECT_EQ(display.Text(93), "     2");  // decoded and shown

  // Cancelled: nothing loaded or sent, the grids are still refreshed.
  display.textHistory.clear();
  Click(ctl::kOpenButton);
  EXPECT_EQ(device.AcceptedWrites().size(), 1u);
  EXPECT_FALSE(display.textHistory.empty());
}

// The caller of the file's read decides: a refused file leaves the blocks
// and their trust as they were, and drops the notes of the file before it,
// which a later save would otherwise put under blocks they did not come with.
TEST_F(ApplicationTest, ARefusedFileKeepsTheBlocksAndTheirTrustAndDropsTheNotes) {
  const std::string good = (folder / "good.ini").string();
  std::ofstream(good, std::ios::binary) << " 0 1 0 1 2 3 4 5 6 7 8 9 A\r"
                                        << "0f440102030405060708090a0b\r"
                                        << "1a440000000000000000000000\r"
                                        << "26440000000000000000000000\r"
                                        << "30440000000000000000000000\r"
                                        << "a note\r";
  const std::string bad = (folder / "bad.ini").string();
  std::ofstream(bad, std::ios::binary) << "header\rnot a block\r";
  const std::string missing = (folder / "missing.ini").string();

  display.fileAnswers = {good};
  Click(ctl::kOpenButton);  // no port: loaded, and nothing to send it to
  ASSERT_TRUE(S().blocks.BlocksKnownGood);
  EXPECT_EQ(S().files.ParamFileTail, "a note\r");
  const BlockTexts loaded = S().blocks.Blocks;
  for (const std::string& refused : {bad, missing}) {
    display.fileAnswers = {refused};
    Click(ctl::kOpenButton);
    EXPECT_EQ(S().blocks.Blocks, loaded) << refused;
    EXPECT_TRUE(S().blocks.BlocksKnownGood) << refused;
    EXPECT_EQ(S().files.ParamFileTail, "") << refused;
  }
  Click(ctl::kResetButton);
  display.fileAnswers = {bad};
  Click(ctl::kOpenButton);
  EXPECT_FALSE(S().blocks.BlocksKnownGood);

  std::vector<std::pair<FailureKind, std::string>> failures;
  for (const Failure& f : display.failures) failures.emplace_back(f.kind, f.detail);
  EXPECT_EQ(failures, (std::vector<std::pair<FailureKind, std::string>>{
                          {FailureKind::NoLink, ""},
                          {FailureKind::BadFileFormat, bad},
                          {FailureKind::FileOpenFailed, missing},
                          {FailureKind::BadFileFormat, bad}}));
}

// A write cut short may leave the device taking the next command byte as block
// data: the file's blocks are not written again before a whole read.
TEST_F(ApplicationTest, OpenCutShortWritesNothingMoreBeforeAWholeRead) {
  sim::Engine& device = ports.Add("COM3");
  display.AddPortEntry("COM3");
  ChoosePort("COM3");
  std::string good = (folder / "good.ini").string();
  std::ofstream(good, std::ios::binary) << " 0 1 0 1 2 3 4 5 6 7 8 9 A\r"
                                        << "0f440102030405060708090a0b\r"
                                        << "1a440000000000000000000000\r"
                                        << "26440000000000000000000000\r"
                                        << "30440000000000000000000000\r";
  auto& port = static_cast<test::EnginePort&>(*S().link.DevicePort);
  port.writeLimit = 20;
  display.fileAnswers = {good};
  Click(ctl::kOpenButton);
  EXPECT_EQ(S().link.SentCount, 20);
  EXPECT_FALSE(S().blocks.BlocksKnownGood);

  port.writeLimit = -1;
  Click(ctl::kBlockOption1);
  Click(ctl::kIncrementButton);  // reads first; the device swallows "R" as block data
  EXPECT_TRUE(device.AcceptedWrites().empty());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{text::kNoDeviceAnswer});
}

// "Open" sends a file's blocks as they are, zeros included (no read first);
// the next "+1" then finds `Block1` all zeros and reads the device before it
// writes, so the device gets its own blocks back, not the file's zeros.
TEST_F(ApplicationTest, AZeroFileIsSentButTheNextStepReadsFirst) {
  sim::Engine& device = ports.Add("COM3");
  display.AddPortEntry("COM3");
  ChoosePort("COM3");
  std::string zeros = (folder / "zeros.ini").string();
  std::ofstream(zeros, std::ios::binary)
      << " 0 1 0 1 2 3 4 5 6 7 8 9 A\r" << std::string(26, '0') << "\r" << std::string(26, '0')
      << "\r" << std::string(26, '0') << "\r" << std::string(26, '0') << "\r";
  display.fileAnswers = {zeros};
  Click(ctl::kOpenButton);
  ASSERT_EQ(device.CommandLog(), std::vector<std::uint8_t>{kWriteCommand});
  const sim::Blocks heldNow = device.GetBlocks();

  Click(ctl::kBlockOption1 + 1);      // row "1"
  Click(ctl::kFieldOptionFirst + 7);  // f_7
  Click(ctl::kIncrementButton);
  EXPECT_EQ(device.CommandLog(),
            (std::vector<std::uint8_t>{kWriteCommand, kReadCommand, kWriteCommand, kReadCommand}));
  ASSERT_EQ(device.AcceptedWrites().size(), 2u);
  EXPECT_EQ(device.AcceptedWrites()[1], heldNow);
  EXPECT_TRUE(display.messages.empty());
}

TEST_F(ApplicationTest, SaveDiskAddsTheExtensionAndCancelDoesNothing) {
  display.fileAnswers = {"", (folder / "set").string()};
  Click(ctl::kSaveDiskButton);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  Click(ctl::kSaveDiskButton);
  EXPECT_EQ(std::filesystem::file_size(folder / "set.ini"), 135u);
  EXPECT_EQ(display.dialogTitles.back(), text::kSaveDialogTitle);
  EXPECT_EQ(display.dialogFilters.back(), text::kSaveDialogFilters);
}

// A technician's session, through the action table, with the device answering.
// Each capture replaces qv_N.txt; the plot of the last one has the one before
// of the same number behind it, kept from before its file was replaced.
TEST_F(ApplicationTest, PlotOfTheLastCaptureHasThePreviousOneBehind) {
  EXPECT_EQ(app->LastCapturePlot().failure->kind, FailureKind::NoCaptureToPlot);
  sim::Engine& device = ports.Add("COM3");
  app->DiscoverPorts({"COM3"});
  ChoosePort("COM3");
  const auto capture = [&](int n, const std::string& marker) {
    sim::Bytes text = sim::DefaultOscillogram(n);
    text.insert(text.begin(), marker.begin(), marker.end());
    device.SetOscillogram(n, text);
    Click(ctl::kOscillogramButton1 + n - 1);
    return std::string(text.begin(), text.end());
  };
  // As the platform's capture folder names it.
  const std::string qv2 = folder.string() + "/qv_2.txt";

  const std::string first = capture(2, "first\n");
  PlotFileRead read = app->LastCapturePlot();
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->path, qv2);
  EXPECT_EQ(read.request->text, first);
  EXPECT_EQ(read.request->overlayPath, "");

  const std::string second = capture(2, "second\n");
  read = app->LastCapturePlot();
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->text, second);
  EXPECT_EQ(read.request->overlayText, first);
  EXPECT_EQ(read.request->overlayPath, qv2);

  // Another number is the last capture now, with nothing of its own behind.
  capture(3, "third\n");
  read = app->LastCapturePlot();
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->path, folder.string() + "/qv_3.txt");
  EXPECT_EQ(read.request->overlayText, "");
  EXPECT_TRUE(display.messages.empty());
}

// qv_1.txt holds only the first section after a capture of oscillogram 1;
// its plot is the whole capture all the same, the channels' names included.
TEST_F(ApplicationTest, OscillogramOnesPlotIsTheWholeCapture) {
  sim::Engine& device = ports.Add("COM3");
  app->DiscoverPorts({"COM3"});
  ChoosePort("COM3");
  const sim::Bytes first = sim::DefaultOscillogram(1);
  Click(ctl::kOscillogramButton1);
  sim::Bytes second = first;
  second.insert(second.begin(), {'2', '\n'});
  device.SetOscillogram(1, second);
  Click(ctl::kOscillogramButton1);
  const PlotFileRead read = app->LastCapturePlot();
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->path, folder.string() + "/qv_1.txt");
  EXPECT_EQ(read.request->text, std::string(second.begin(), second.end()));
  EXPECT_EQ(read.request->overlayText, std::string(first.begin(), first.end()));
}

TEST_F(ApplicationTest, ACaptureOfAnotherNumberReplacingTheFileDropsItsPrevious) {
  sim::Engine& device = ports.Add("COM3");
  app->DiscoverPorts({"COM3"});
  ChoosePort("COM3");
  // Oscillogram 1 without sections keeps its whole capture in qv_1.txt.
  device.SetOscillogram(1, sim::Bytes{'a', '\n', 'E', 'n', 'd', '\n'});
  Click(ctl::kOscillogramButton1);
  Click(ctl::kOscillogramButton1 + 1);  // its first section replaces qv_1.txt
  Click(ctl::kOscillogramButton1);
  const PlotFileRead read = app->LastCapturePlot();
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->text, "a\nEnd\n");
  EXPECT_EQ(read.request->overlayPath, "");  // not oscillogram 2's section
}

TEST_F(ApplicationTest, TechniciansSession) {
  sim::Engine& device = ports.Add("COM3");
  device.SetRecord({0, 253, 100, 50, 126});
  app->DiscoverPorts({"COM3"});
  ChoosePort("COM3");

  Click(ctl::kReadButton);
  EXPECT_EQ(S().blocks.Blocks[1], BytesToHex(sim::DefaultBlocks().data() + 13, 13));
  EXPECT_EQ(display.Text(69), "2500");
  EXPECT_EQ(display.Text(ctl::kUdDisplay), " 999");
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "1");
  EXPECT_EQ(display.Text(ctl::kReceivedCountDisplay), "57");

  Click(ctl::kBlockOption1 + 1);      // row "1"
  Click(ctl::kFieldOptionFirst + 7);  // "f_7"
  Click(ctl::kIncrementButton);
  EXPECT_EQ(device.GetBlock(1)[9], 0x63);
  EXPECT_EQ(display.Text(110), "     " + std::to_string(0x63 * 40));

  Click(ctl::kUpdatingButton);
  EXPECT_EQ(device.AcceptedWrites().size(), 2u);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), std::to_string(1 + 54 + 54));

  Click(ctl::kResetButton);
  Click(ctl::kIncrementButton);  // reloads first: the device keeps its own bytes
  EXPECT_EQ(device.AcceptedWrites().back(), device.AcceptedWrites()[1]);

  display.fileAnswers = {(folder / "session.ini").string()};
  Click(ctl::kSaveDiskButton);
  display.fileAnswers = {(folder / "session.ini").string()};
  Click(ctl::kOpenButton);
  EXPECT_EQ(device.AcceptedWrites().size(), 4u);

  Click(ctl::kSaveFlashButton);
  EXPECT_EQ(device.FlashedBlocks(), device.GetBlocks());
  EXPECT_EQ(display.Text(ctl::kDumpDisplay).substr(0, 3), "07 ");

  Click(ctl::kOscillogramButton1 + 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "qv_2.txt"));
  EXPECT_TRUE(std::filesystem::exists(folder / "qv_1.txt"));  // its first section
  EXPECT_FALSE(display.clipboardHistory.empty());

  Click(ctl::kClearButton);
  EXPECT_EQ(display.Text(ctl::kSentCountDisplay), "0");
  EXPECT_FALSE(app->HandleControl(ctl::kExitButton));
  EXPECT_TRUE(display.messages.empty()) << display.messages[0].text;
}

}  // namespace
}  // namespace qv
