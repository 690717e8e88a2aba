// The window session on a made-up window: its event loop, input and busy look
// are scripted, its clock is set by hand.
#include "app/window_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/recording_display.h"

namespace qv {
namespace {

constexpr int kCapture = ctl::kOscillogramButton1 + 1;
constexpr int kRead = ctl::kReadButton;
constexpr int kExit = ctl::kExitButton;

// A window whose input is what the test put there: HandlePendingInput and
// PaintPending raise it.
class ScriptedWindow : public EventSource {
 public:
  using Input = std::function<void(WindowEvents&)>;

  void SetEvents(WindowEvents* events) override { events_ = events; }
  void RunLoop() override {
    log.push_back("loop");
    Deliver(whileLooping);
  }
  void EndLoop() override { log.push_back("end loop"); }
  void HandlePendingInput() override {
    ++inputLooks;
    Deliver(input);
  }
  void PaintPending() override {
    ++paints;
    Deliver(duringPaint);
  }
  void SetBusyLook(bool busy) override { busyLook = busy; }

  WindowEvents& events() { return *events_; }

  std::vector<Input> input;        // handed over at the next look at the input
  std::vector<Input> duringPaint;  // arrives while the window paints (not user input)
  std::vector<Input> whileLooping;
  std::vector<std::string> log;
  int inputLooks = 0;
  int paints = 0;
  bool busyLook = false;

 private:
  void Deliver(std::vector<Input>& what) {
    std::vector<Input> now;
    now.swap(what);
    for (Input& one : now) one(*events_);
  }

  WindowEvents* events_ = nullptr;
};

ScriptedWindow::Input Click(int control) {
  return [control](WindowEvents& events) { events.ControlChosen(control); };
}
ScriptedWindow::Input CloseBox() {
  return [](WindowEvents& events) { events.CloseAsked(); };
}
ScriptedWindow::Input PlotKey() {
  return [](WindowEvents& events) { events.PlotAsked(); };
}

// Logs every action; "Exit" ends the program. The capture polls for a stop
// request a few times (the clock stands still, so only the first poll looks
// at the input) and logs whether it was asked to stop.
class LoggedActions : public SessionActions {
 public:
  explicit LoggedActions(WindowSession& session) : session_(session) { session_.SetActions(this); }
  bool Control(int control) override {
    log.push_back(std::to_string(control));
    if (control == kCapture) Capture();
    if (control == kRead && whileReading) whileReading();
    return control != kExit;
  }
  void CloseRequest() override { log.push_back("close"); }
  void PortListOpening() override { log.push_back("list"); }
  void Shutdown() override { ++shutdowns; }
  void PlotAsked() override { log.push_back("plot"); }

  std::vector<std::string> log;
  std::function<void()> whileReading;
  int shutdowns = 0;

 private:
  void Capture() {
    Display& display = session_.display();
    display.SetBusy(true);
    bool stopped = false;
    for (int poll = 0; poll < 3 && !stopped; ++poll) stopped = display.StopRequested();
    display.SetBusy(false);
    log.push_back(stopped ? "stopped" : "ran out");
  }

  WindowSession& session_;
};

class WindowSessionTest : public ::testing::Test {
 protected:
  RecordingDisplay shown;
  ScriptedWindow window;
  std::int64_t now = 1000;
  WindowSession session{shown, window, [this] { return now; }};
  LoggedActions actions{session};
};

using Log = std::vector<std::string>;

TEST_F(WindowSessionTest, InputWhileAnActionAsksForStopRequests) {
  struct Case {
    const char* what;
    std::vector<ScriptedWindow::Input> input;
    Log log;  // the actions in the order they ran
    bool ends;
    bool escapeTaken = false;
  };
  bool escapeTaken = false;
  const ScriptedWindow::Input escape = [&](WindowEvents& events) {
    escapeTaken = events.StopKeyPressed();
  };
  const std::string capture = std::to_string(kCapture);
  const std::string read = std::to_string(kRead);
  const std::string exit = std::to_string(kExit);
  const Case cases[] = {
      {"Escape", {escape}, {capture, "stopped"}, false, true},
      {"same control again", {Click(kCapture)}, {capture, "stopped"}, false},
      {"another control waits", {Click(kRead)}, {capture, "ran out", read}, false},
      {"Exit", {Click(kExit)}, {capture, "stopped", exit}, true},
      {"close box", {CloseBox()}, {capture, "stopped", "close"}, true},
      {"in order; after Exit the rest is dropped",
       {Click(kRead), Click(kExit), Click(kRead), CloseBox()},
       {capture, "stopped", read, exit},
       true},
      {"after the close box the rest is dropped",
       {CloseBox(), Click(kRead)},
       {capture, "stopped", "close"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowSession one(shown, window, [this] { return now; });
    LoggedActions logged(one);
    escapeTaken = false;
    window.input = c.input;
    window.events().ControlChosen(kCapture);
    EXPECT_EQ(logged.log, c.log);
    EXPECT_EQ(one.quitting(), c.ends);
    EXPECT_EQ(logged.shutdowns > 0, c.ends);
    EXPECT_EQ(escapeTaken, c.escapeTaken);
    // Outside the loop there is no loop to end.
    EXPECT_TRUE(window.log.empty());
  }
}

// Before an action has asked whether to stop, nothing stops it: Escape is
// left to the window, the same control again waits its turn.
TEST_F(WindowSessionTest, AnActionThatNeverAsksIsNotStopped) {
  bool escapeTaken = true;
  bool first = true;
  actions.whileReading = [&] {
    if (!std::exchange(first, false)) return;
    window.events().ControlChosen(kRead);
    escapeTaken = window.events().StopKeyPressed();
  };
  window.events().ControlChosen(kRead);
  EXPECT_EQ(actions.log, (Log{std::to_string(kRead), std::to_string(kRead)}));
  EXPECT_FALSE(escapeTaken);
  // No action runs: Escape is not taken either.
  EXPECT_FALSE(window.events().StopKeyPressed());
}

TEST_F(WindowSessionTest, BusyPacesRepaintsAndInputByTheClock) {
  Display& display = session.display();
  display.SetBusy(true);
  EXPECT_TRUE(window.busyLook);
  EXPECT_EQ(window.paints, 1);  // at once, to show the busy look and what came before

  now += WindowSession::kRepaintIntervalMs - 1;
  display.SetText(ctl::kDumpDisplay, "1");
  EXPECT_EQ(window.paints, 1);
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "");  // held until the repaint
  now += 1;
  display.SetText(ctl::kDumpDisplay, "2");
  EXPECT_EQ(window.paints, 2);
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "2");  // the latest text, with the repaint
  display.SetText(ctl::kDumpDisplay, "3");
  EXPECT_EQ(window.paints, 2);
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "2");
  // A box or dialog comes after every text set before it.
  display.ShowMessage("", "box", MessageIcon::None);
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "3");
  display.SetText(ctl::kDumpDisplay, "4");

  EXPECT_FALSE(display.StopRequested());
  EXPECT_EQ(window.inputLooks, 1);  // the first time at once
  now += WindowSession::kInputIntervalMs - 1;
  display.StopRequested();
  EXPECT_EQ(window.inputLooks, 1);
  now += 1;
  display.StopRequested();
  EXPECT_EQ(window.inputLooks, 2);

  // Nested, the busy look lasts until the outer end.
  display.SetBusy(true);
  display.SetBusy(false);
  EXPECT_TRUE(window.busyLook);
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "3");
  display.SetBusy(false);
  EXPECT_FALSE(window.busyLook);
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "4");  // every text is there when the action ends
  display.SetBusy(false);  // one end too many changes nothing
  EXPECT_FALSE(window.busyLook);

  now += 1000;
  display.SetText(ctl::kDumpDisplay, "idle");
  EXPECT_EQ(shown.Text(ctl::kDumpDisplay), "idle");  // not busy: at once
  EXPECT_EQ(window.paints, 2);  // and the window paints in its own time
}

// What arrives while the window paints (a close request from outside, not the
// user's clicks) waits for the action like any other event.
TEST_F(WindowSessionTest, EventsArrivingWhileBusyWaitForTheAction) {
  actions.whileReading = [&] {
    window.duringPaint = {CloseBox()};
    session.display().SetBusy(true);
    actions.log.push_back("read done");
    session.display().SetBusy(false);
  };
  window.events().ControlChosen(kRead);
  EXPECT_EQ(actions.log, (Log{std::to_string(kRead), "read done", "close"}));
  EXPECT_TRUE(session.quitting());
}

// The plot key during a capture neither stops it nor cuts in: the plot of the
// capture opens once it is complete.
TEST_F(WindowSessionTest, PlotAskedDuringACaptureWaitsForItsEnd) {
  window.input = {PlotKey()};
  window.events().ControlChosen(kCapture);
  EXPECT_EQ(actions.log, (Log{std::to_string(kCapture), "ran out", "plot"}));
  window.events().PlotAsked();
  EXPECT_EQ(actions.log.back(), "plot");
  EXPECT_FALSE(session.quitting());
}

TEST_F(WindowSessionTest, RunEndsWithExitOrTheCloseBox) {
  window.whileLooping = {Click(kRead), CloseBox(), Click(kRead)};
  EXPECT_EQ(session.Run(), 0);
  EXPECT_EQ(window.log, (Log{"loop", "end loop"}));
  EXPECT_EQ(actions.log, (Log{std::to_string(kRead), "close"}));
  EXPECT_GE(actions.shutdowns, 1);

  // Once it has ended, nothing more is done.
  window.events().ControlChosen(kRead);
  window.events().PortListOpening();
  EXPECT_EQ(actions.log, (Log{std::to_string(kRead), "close"}));
}

TEST_F(WindowSessionTest, ExitBeforeTheLoopRunsSkipsIt) {
  window.events().ControlChosen(kExit);
  EXPECT_EQ(actions.shutdowns, 1);
  EXPECT_EQ(session.Run(), 0);
  EXPECT_TRUE(window.log.empty());  // neither run nor ended
  EXPECT_GE(actions.shutdowns, 1);
}

// The port list is read afresh as it opens, unless an action runs: it then
// opens as it stands.
TEST_F(WindowSessionTest, PortListIsReadAfreshOnlyWhenIdle) {
  window.events().PortListOpening();
  actions.whileReading = [&] { window.events().PortListOpening(); };
  window.events().ControlChosen(kRead);
  EXPECT_EQ(actions.log, (Log{"list", std::to_string(kRead)}));
}

// A text given in parts reaches the window in parts: a window that converts
// them as they come never holds the whole text twice.
TEST_F(WindowSessionTest, ClipboardPartsReachTheWindowAsParts) {
  const std::vector<std::string_view> parts = {"abc", "de"};
  std::size_t next = 0;
  session.display().SetClipboardInParts(5, [&] { return parts[next++]; });
  EXPECT_EQ(shown.clipboardHistory, (std::vector<std::string>{"abcde"}));
  EXPECT_EQ(shown.largestClipboardPart, 3u);
}

}  // namespace
}  // namespace qv
