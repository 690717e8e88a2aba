/*
 * Runs the window's event loop and handles its events one at a time: Raise queues each event and,
 * when nothing is being dispatched, drains the queue, so an event raised during an action waits
 * its turn. While busy, PacedDisplay holds text updates and flushes them at most once per repaint
 * interval; StopRequested pumps pending input at most once per input interval, so a repeated
 * click, the close box or Exit can ask the running action to stop. Quit may come before or during
 * the loop.
 */
#include "app/window_session.h"

#include <chrono>
#include <map>
#include <string>

#include "ui/controls.h"
#include "ui/display.h"

namespace qv {

// The steady clock keeps the busy-time intervals unaffected by changes to the wall clock.
std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The window's Display with the session's part: what is drawn or asked goes
// to the window; being busy and the stop requests are the session's. Every
// virtual of Display is forwarded: one left out would give the window's
// caller Display's default instead of the window's own.
class WindowSession::PacedDisplay : public Display {
 public:
  PacedDisplay(WindowSession& session, Display& window) : session_(session), window_(window) {}

  void SetText(int control, const std::string& text) override {
    // Outside busy periods text goes straight to the window; while busy only each control's latest
    // text is kept, and TextShown may flush it.
    if (session_.busyDepth_ == 0) {
      window_.SetText(control, text);
      return;
    }
    heldTexts_[control] = text;
    session_.TextShown();
  }
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override {
    // Held texts are flushed before any dialog, so the window behind it is up to date.
    ShowHeldTexts();
    window_.ShowMessage(title, text, icon);
  }
  void ShowFailure(const Failure& failure) override {
    ShowHeldTexts();
    window_.ShowFailure(failure);
  }
  std::string AskOpenFileName(const std::string& title, const std::string& filters) override {
    ShowHeldTexts();
    return window_.AskOpenFileName(title, filters);
  }
  std::string AskSaveFileName(const std::string& title, const std::string& filters) override {
    ShowHeldTexts();
    return window_.AskSaveFileName(title, filters);
  }
  void SetClipboard(const std::string& text) override { window_.SetClipboard(text); }
  void SetClipboardInParts(std::size_t size,
                           const std::function<std::string_view()>& nextPart) override {
    window_.SetClipboardInParts(size, nextPart);
  }
  bool OpenUrl(const std::string& url) override { return window_.OpenUrl(url); }
  void AddPortEntry(const std::string& name) override { window_.AddPortEntry(name); }
  void SelectPortEntry(int index) override { window_.SelectPortEntry(index); }
  std::string SelectedPortEntry() override { return window_.SelectedPortEntry(); }
  void ClearPortEntries() override { window_.ClearPortEntries(); }
  // Busy state and stop requests belong to the session, so nested SetBusy calls from actions are
  // counted there.
  void SetBusy(bool busy) override { session_.SetBusy(busy); }
  bool StopRequested() override { return session_.StopRequested(); }

  // Hands the window each control's latest text set while busy.
  void ShowHeldTexts() {
    // The map hands texts over in control order, not in the order they were set.
    for (const auto& [control, text] : heldTexts_) window_.SetText(control, text);
    heldTexts_.clear();
  }

 private:
  WindowSession& session_;
  Display& window_;
  std::map<int, std::string> heldTexts_;
};

WindowSession::WindowSession(Display& window, EventSource& source, MillisecondClock clock)
    : window_(window),
      source_(source),
      clock_(std::move(clock)),
      display_(std::make_unique<PacedDisplay>(*this, window)) {
  // The destructor unregisters, so the source never calls a destroyed session.
  source_.SetEvents(this);
}

WindowSession::~WindowSession() {
  source_.SetEvents(nullptr);
}

Display& WindowSession::display() {
  return *display_;
}

int WindowSession::Run() {
  loopRuns_ = true;
  // If Quit came before Run, the loop is skipped, but Shutdown below still runs.
  if (!quitting_) source_.RunLoop();
  loopRuns_ = false;
  if (actions_) actions_->Shutdown();
  return 0;
}

void WindowSession::Quit() {
  // A second Quit returns at once, so it neither calls Shutdown nor ends the loop again.
  if (quitting_) return;
  quitting_ = true;
  if (actions_) actions_->Shutdown();
  // Outside the loop there is nothing to end; Run() then does not start it.
  if (loopRuns_) source_.EndLoop();
}

void WindowSession::ControlChosen(int control) {
  Raise({Event::Kind::Control, control});
}

void WindowSession::CloseAsked() {
  Raise({Event::Kind::CloseBox, 0});
}

void WindowSession::PlotAsked() {
  Raise({Event::Kind::Plot, 0});
}

bool WindowSession::StopKeyPressed() {
  // The stop key counts only while an action runs that has already asked StopRequested; otherwise
  // this returns false.
  if (!dispatching_ || !stoppable_) return false;
  stopAsked_ = true;
  return true;
}

void WindowSession::PortListOpening() {
  // While an action runs the list opens as it stands.
  if (!dispatching_ && !quitting_ && actions_) actions_->PortListOpening();
}

bool WindowSession::IsRunning(Event event) const {
  // Same kind of event and, for controls, the same control: pressing the running button again
  // matches, another button does not.
  return dispatching_ && event.kind == running_.kind &&
         (event.kind != Event::Kind::Control || event.control == running_.control);
}

void WindowSession::Raise(Event event) {
  // While a stoppable action runs, a repeat of it only asks it to stop and is dropped; the close
  // box or Exit asks the stop and is also queued, to be handled after the action returns.
  if (dispatching_ && stoppable_) {
    const bool again = IsRunning(event);
    const bool closing = event.kind == Event::Kind::CloseBox ||
                         (event.kind == Event::Kind::Control && event.control == ctl::kExitButton);
    if (again || closing) stopAsked_ = true;
    if (again) return;
  }
  pending_.push_back(event);
  // An event raised inside an action, for example while StopRequested pumps input, only waits in
  // the queue; the outer call handles it.
  if (dispatching_) return;
  dispatching_ = true;
  while (!pending_.empty()) {
    running_ = pending_.front();
    pending_.pop_front();
    // Each action starts not stoppable, with no stop asked and input not yet looked at, so a
    // request meant for the previous action does not carry over.
    stoppable_ = false;
    stopAsked_ = false;
    inputLooked_ = false;
    Handle(running_);
  }
  dispatching_ = false;
}

void WindowSession::Handle(Event event) {
  // After Quit, or with no actions set, queued events are dropped.
  if (quitting_ || actions_ == nullptr) return;
  switch (event.kind) {
    case Event::Kind::CloseBox:
      actions_->CloseRequest();
      // The application hears of the close box first; the session then quits whatever it did.
      Quit();
      break;
    case Event::Kind::Plot:
      actions_->PlotAsked();
      break;
    case Event::Kind::Control:
      if (!actions_->Control(event.control)) Quit();
      break;
  }
}

void WindowSession::SetBusy(bool busy) {
  if (busy) {
    // Only the outermost SetBusy(true) changes the look; nested calls just count, so true, true,
    // false keeps the busy look until a second false.
    if (busyDepth_++ > 0) return;
    source_.SetBusyLook(true);
    // The repaint clock starts here, so the first held text waits up to kRepaintIntervalMs.
    lastRepaint_ = clock_();
    inputLooked_ = false;
    source_.PaintPending();
  } else {
    // An unmatched SetBusy(false) at depth 0 is ignored, so the depth never goes negative.
    if (busyDepth_ == 0 || --busyDepth_ > 0) return;
    // Held texts are flushed before the busy look goes, so the last values stay on screen.
    display_->ShowHeldTexts();
    source_.SetBusyLook(false);
  }
}

void WindowSession::TextShown() {
  if (busyDepth_ == 0) return;
  const std::int64_t now = clock_();
  // At most one repaint per kRepaintIntervalMs; texts set in between stay held, and the next flush
  // shows only the latest.
  if (now - lastRepaint_ < kRepaintIntervalMs) return;
  lastRepaint_ = now;
  display_->ShowHeldTexts();
  source_.PaintPending();
}

bool WindowSession::StopRequested() {
  // Asking makes the requests count for the running action.
  if (dispatching_) stoppable_ = true;
  // A stop already asked is answered at once, without reading input.
  if (stopAsked_) return true;
  const std::int64_t now = clock_();
  // Input is pumped at most once per kInputIntervalMs, and the first ask of each action always
  // pumps, because Raise cleared inputLooked_.
  if (inputLooked_ && now - lastInput_ < kInputIntervalMs) return false;
  inputLooked_ = true;
  lastInput_ = now;
  // Pumping input may call StopKeyPressed or Raise from within, which set the stopAsked_ read just
  // after.
  source_.HandlePendingInput();
  return stopAsked_;
}

}  // namespace qv
