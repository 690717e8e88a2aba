#include "app/application.h"

#include <algorithm>
#include <utility>

#include "app/clipboard_copy.h"
#include "app/user_guide.h"
#include "blocks/block_model.h"
#include "blocks/decode.h"
#include "blocks/edit_cycle.h"
#include "blocks/journalled_write.h"
#include "files/param_file.h"
#include "link/exchanges.h"
#include "link/wire.h"
#include "osc/capture.h"
#include "osc/sections.h"
#include "ui/controls.h"
#include "ui/display.h"
#include "ui/messages.h"

namespace qv {

namespace {

// The byte that each field option (57..67) puts the cursor on. 59 ("tq_3") and
// 60 ("Id_2") stand out of byte order.
constexpr int kFieldCursor[11] = {3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13};

// The maker's page at `path` when the build names the maker's address, else
// `fallback`.
std::string MakerOr(const std::string& path, const std::string& fallback) {
  std::string maker = text::kMakerUrl;
  if (maker.empty()) return fallback;
  if (path.empty()) return maker;
  while (!maker.empty() && maker.back() == '/') maker.pop_back();
  return maker + path;
}

// "Open"'s read of a parameter file. A file that is refused leaves the
// blocks as they were, and no notes that would be saved under blocks they did
// not come with; one that loads brings blocks fit to go to the device.
bool LoadParameters(const std::string& name, AppState& s, Display& display) {
  s.files.ParamFileTail.clear();
  ParamFileRead read = ReadParameterFile(name);
  if (read.failure) {
    display.ShowFailure(*read.failure);
    return false;
  }
  s.blocks.Blocks = read.blocks;
  s.blocks.BlocksKnownGood = true;
  s.files = std::move(read.files);
  return true;
}

}  // namespace

Application::Application(Platform platform) : platform_(std::move(platform)) {
  state_.link.journal.journal = platform_.journal;
}

std::vector<std::string> Application::ListablePorts(const std::vector<std::string>& candidates) {
  std::vector<std::string> listed;
  for (const PortSurvey& port : platform_.surveyPorts(candidates)) {
    if (port.listed) listed.push_back(port.name);
  }
  return listed;
}

void Application::DiscoverPorts(const std::vector<std::string>& candidates) {
  for (const std::string& name : ListablePorts(candidates)) platform_.display.AddPortEntry(name);
  platform_.display.SelectPortEntry(0);
}

void Application::RefreshPortList() {
  if (!platform_.portCandidates) return;
  Display& display = platform_.display;
  const std::string chosen = display.SelectedPortEntry();
  const std::vector<std::string> candidates = platform_.portCandidates();
  std::vector<std::string> listed = ListablePorts(candidates);
  // The port this program holds is in use, so discovery leaves it out; it
  // keeps its place in the candidates' order.
  const std::string& held = state_.link.DeviceName;
  if (state_.link.DevicePort && std::find(listed.begin(), listed.end(), held) == listed.end()) {
    auto at = listed.begin();
    for (const std::string& name : candidates) {
      if (name == held) break;
      if (at != listed.end() && *at == name) ++at;
    }
    listed.insert(at, held);
  }
  display.ClearPortEntries();
  for (const std::string& name : listed) display.AddPortEntry(name);
  const auto it = std::find(listed.begin(), listed.end(), chosen);
  display.SelectPortEntry(it == listed.end() ? 0 : static_cast<int>(it - listed.begin()));
}

bool ActionTalksToDevice(int control) {
  return control == ctl::kReadButton || control == ctl::kIncrementButton ||
         control == ctl::kDecrementButton || control == ctl::kUpdatingButton ||
         control == ctl::kOpenButton || control == ctl::kSaveFlashButton ||
         control == ctl::kPortCombo ||
         (control >= ctl::kOscillogramButton1 && control <= ctl::kOscillogramButton6);
}

bool Application::HandleControl(int control) {
  state_.shell.EventKind = kControlEvent;
  state_.shell.EventControl = control;
  if (control == ctl::kExitButton) return false;
  if (!ChooseOption(control)) RunButton(control);
  return true;
}

bool Application::ChooseOption(int control) {
  BlockState& blocks = state_.blocks;
  if (control >= ctl::kBlockOption1 && control <= ctl::kBlockOption4) {
    blocks.SelectedBlock = static_cast<std::int8_t>(control - ctl::kBlockOption1 + 1);
    return true;
  }
  if (control >= ctl::kFieldOptionFirst && control <= ctl::kFieldOptionLast) {
    blocks.Cursor = static_cast<std::int16_t>(kFieldCursor[control - ctl::kFieldOptionFirst]);
    return true;
  }
  return false;
}

void Application::RunButton(int control) {
  AppState& s = state_;
  Display& display = platform_.display;
  if (control >= ctl::kOscillogramButton1 && control <= ctl::kOscillogramButton6) {
    CaptureOscillogram(control - ctl::kOscillogramButton1 + 1);
    return;
  }
  switch (control) {
    case ctl::kReadButton:
      Read();
      break;
    case ctl::kIncrementButton:
      StepCursorByte(EditDirection::Upward);
      break;
    case ctl::kDecrementButton:
      StepCursorByte(EditDirection::Downward);
      break;
    case ctl::kUpdatingButton:
      Updating();
      break;
    case ctl::kResetButton:
      ResetBlocks(s.blocks, s.link, display);
      break;
    case ctl::kOpenButton:
      Open();
      break;
    case ctl::kSaveDiskButton:
      SaveDisk();
      break;
    case ctl::kSaveFlashButton:
      SaveFlash();
      break;
    case ctl::kHelpButton:
      OpenAddress(MakerOr(text::kMakerGuidePath, platform_.userGuide));
      break;
    case ctl::kHomeLink:
      OpenAddress(MakerOr("", platform_.userGuide));
      break;
    case ctl::kClearButton:
      ClearCounters(s.link, display);
      break;
    case ctl::kPortCombo:
      SelectPort();
      break;
    default:
      break;  // controls without an action
  }
}

void Application::StepCursorByte(EditDirection direction) {
  if (ReopenIfLost())
    EditCycle(direction, state_.blocks, state_.link, platform_.display, platform_.sleeper);
}

void Application::HandleCloseRequest() {
  state_.shell.EventKind = kCloseRequest;
}

void Application::Guarded(const std::function<void()>& steps) {
  if (state_.link.Connected != 1) {
    ShowNoLinkMessage(platform_.display);
  } else if (ReopenIfLost()) {
    steps();
  }
}

bool Application::ReopenIfLost() {
  if (state_.link.Connected != 1) return true;  // the action's own guard speaks
  // The name the device port was opened under: a later choice that failed
  // to open did not replace it.
  const std::string& name = state_.link.DeviceName;
  if (EnsurePortOpen(state_.link, name, platform_.openPort)) return true;
  ShowPortOpenFailed(name);
  return false;
}

void Application::OpenAddress(const std::string& address) {
  if (platform_.display.OpenUrl(address)) return;
  platform_.display.ShowFailure({FailureKind::GuideOpenFailed, ShownAddress(address)});
}

void Application::ShowPortOpenFailed(const std::string& name) {
  platform_.display.ShowFailure({FailureKind::PortOpenFailed, name});
}

void Application::Read() {
  Guarded([&] {
    AppState& s = state_;
    ReadBlocksFromDevice(s.blocks, s.link, platform_.display, platform_.sleeper);
    DecodeAndShow(s.blocks, s.link, platform_.display);
    RefreshValueDisplays(s.blocks, platform_.display);
    // The displays show what came, zeros included; the user must not take
    // them for the device's values.
    if (s.link.LastAnswerCount < kReadAnswerBytes)
      platform_.display.ShowFailure({FailureKind::NoDeviceAnswer, ""});
  });
}

void Application::Updating() {
  Guarded([&] {
    AppState& s = state_;
    WriteAndReadBack(s.blocks, s.link, platform_.display, platform_.sleeper);
    DecodeAndShow(s.blocks, s.link, platform_.display);
    RefreshValueDisplays(s.blocks, platform_.display);
  });
}

void Application::Open() {
  AppState& s = state_;
  Display& display = platform_.display;
  std::string name = display.AskOpenFileName(text::kOpenDialogTitle, text::kOpenDialogFilters);
  if (!name.empty() && LoadParameters(name, s, display)) {
    // Only blocks that really came from the file go to the device.
    Guarded([&] {
      // A cut write may have left the device taking the next command as block
      // data: nothing is written again before a whole read.
      if (!JournalledWriteExchange(s.link, s.blocks.Blocks, display, platform_.sleeper, "Open"))
        s.blocks.BlocksKnownGood = false;
    });
  }
  DecodeAndShow(s.blocks, s.link, display);
  RefreshValueDisplays(s.blocks, display);
}

void Application::SaveDisk() {
  Display& display = platform_.display;
  std::string name = display.AskSaveFileName(text::kSaveDialogTitle, text::kSaveDialogFilters);
  if (name.empty()) return;
  if (auto failure = WriteParameterFile(WithIniExtension(name), state_.blocks.Blocks, state_.files))
    display.ShowFailure(*failure);
}

void Application::SaveFlash() {
  Guarded([&] { JournalledSaveFlash(state_.link, platform_.display, platform_.sleeper); });
}

void Application::SelectPort() {
  AppState& s = state_;
  s.shell.PortName = platform_.display.SelectedPortEntry();
  // The new port opens while the old one is still open; only a successful
  // open replaces it. Opening is exclusive, so choosing the open port again
  // fails and leaves it working. A port that hung up is dead and goes first,
  // so choosing it again opens it again.
  if (s.link.DevicePort && s.link.DevicePort->Failed()) ClosePort(s.link.DevicePort);
  if (!OpenDevicePort(s.link, s.shell.PortName, platform_.openPort, platform_.serialByIdFolder)) {
    ShowPortOpenFailed(s.shell.PortName);
    return;
  }
  s.link.Connected = 1;
  s.link.journal.port = s.shell.PortName;
}

void Application::CaptureOscillogram(int n) {
  if (!ReopenIfLost()) return;
  platform_.display.SetText(ctl::kDumpDisplay, std::to_string(n));
  const std::string path = platform_.captureFolder + "qv_" + std::to_string(n) + ".txt";
  captures_.BeforeCapture(n, path);
  // Oscillogram 1's first section takes its file's name: the whole capture is
  // then kept from the clipboard's text for the plot.
  const bool sectionTakesTheName = path == platform_.captureFolder + SectionFileName(0);
  ClipboardCopy display(platform_.display, sectionTakesTheName ? kPlotFileLimit : 0);
  const CaptureResult result =
      qv::CaptureOscillogram(n, state_.link, display, platform_.sleeper, platform_.captureFolder);
  std::string text;
  captures_.AfterCapture(n, path, result,
                         display.Take(text) ? std::optional(std::move(text)) : std::nullopt);
}

void Application::Shutdown() {
  ClosePort(state_.link.DevicePort);
}

}  // namespace qv
