#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "ui/event_source.h"

namespace qv {

class Display;

// What the window's events do (in the programs, the Application's actions).
class SessionActions {
 public:
  virtual ~SessionActions() = default;
  // The action of `control`; false when the program is to end ("Exit").
  virtual bool Control(int control) = 0;
  // The close box, before the program ends.
  virtual void CloseRequest() = 0;
  // The port list is about to open while no action runs.
  virtual void PortListOpening() = 0;
  // Lets go of what the program holds (its ports). Safe more than once.
  virtual void Shutdown() = 0;
  // The plot of the last capture was asked for (a session without a plot
  // window ignores it).
  virtual void PlotAsked() {}
};

// Milliseconds, any origin.
using MillisecondClock = std::function<std::int64_t()>;
std::int64_t SteadyMilliseconds();

// One window's session, whatever toolkit draws it: the order of events, the
// requests to stop, the pacing of repaints and input while an action runs,
// and the end of the program.
//
// - Events raised while an action runs (its window handles input now and
//   then) wait and are handed over, in order, when it has returned.
// - While an action that asks for stop requests (Display::StopRequested) runs,
//   the same control again, "Exit", the close box and Escape ask it to stop;
//   "Exit" and the close box are then handled like any event that waited, the
//   same control again is not. A plot asked for meanwhile waits too, and
//   never stops the action.
// - After "Exit" or the close box the program ends: the events still waiting
//   are dropped.
// - While busy (Display::SetBusy) the window shows it; texts set meanwhile
//   reach the window at most every kRepaintIntervalMs, each control's latest
//   one (a capture sets two texts per line, and a native control's new text
//   costs tens of microseconds), and are painted then, without taking input;
//   they are all there when the action ends or shows a box or dialog; the
//   input is looked at when the action asks whether to stop, at most every
//   kInputIntervalMs (the first time at once).
class WindowSession : private WindowEvents {
 public:
  static constexpr std::int64_t kRepaintIntervalMs = 50;
  // Far below what a user notices between Escape and the stop, and seldom
  // enough that looking at the input costs a capture little.
  static constexpr std::int64_t kInputIntervalMs = 20;

  // `window` draws, `source` runs the loop and raises the events; both must
  // outlive the session.
  WindowSession(Display& window, EventSource& source, MillisecondClock clock = SteadyMilliseconds);
  ~WindowSession() override;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // What the events do; must outlive the session or be replaced.
  void SetActions(SessionActions* actions) { actions_ = actions; }

  // The Display the program talks to: the window's, with the busy look, the
  // paced repaints and the stop requests of the session.
  Display& display();

  // Runs the event loop until "Exit" or the close box (at once when either
  // came before); lets go of the ports; returns the exit code, 0.
  int Run();
  // Ends the program: the ports let go, the loop (if it runs) ended, no
  // further event handled.
  void Quit();
  bool quitting() const { return quitting_; }

 private:
  class PacedDisplay;
  struct Event {
    enum class Kind { Control, CloseBox, Plot };
    Kind kind;
    int control;  // of a Control event
  };

  void ControlChosen(int control) override;
  void CloseAsked() override;
  bool StopKeyPressed() override;
  void PortListOpening() override;
  void PlotAsked() override;

  void Raise(Event event);
  bool IsRunning(Event event) const;
  void Handle(Event event);
  void SetBusy(bool busy);
  bool StopRequested();
  void TextShown();

  Display& window_;
  EventSource& source_;
  MillisecondClock clock_;
  SessionActions* actions_ = nullptr;
  std::unique_ptr<PacedDisplay> display_;

  std::deque<Event> pending_;
  bool dispatching_ = false;
  Event running_{};         // whose action runs, while dispatching_
  bool stoppable_ = false;  // it asks for stop requests
  bool stopAsked_ = false;

  int busyDepth_ = 0;
  std::int64_t lastRepaint_ = 0;
  std::int64_t lastInput_ = 0;
  bool inputLooked_ = false;  // since the action began

  bool loopRuns_ = false;
  bool quitting_ = false;
};

}  // namespace qv
