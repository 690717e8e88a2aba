#pragma once

namespace qv {

// What a window tells the session that runs it. The window only reports; the
// session decides what waits, what stops and when the program ends.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  // A click on a button, option button or the link, or a choice in the port
  // list (also of the entry already shown): the control's number.
  virtual void ControlChosen(int control) = 0;
  // The close box; the window stays open until the program ends.
  virtual void CloseAsked() = 0;
  // Escape in the window. True when it asked a running action to stop; the
  // window then takes the key for itself.
  virtual bool StopKeyPressed() = 0;
  // The port list is about to open, before it shows.
  virtual void PortListOpening() = 0;
  // The system's serial ports changed (a device was plugged in or pulled
  // out) while the window is open.
  virtual void PortsChanged() {}
  // The user asked for the plot of the last capture: its key, or the entry
  // of the context menu of the oscillogram buttons and the USB Window.
  virtual void PlotAsked() {}
};

// What a toolkit's window gives the session besides its Display: the event
// loop, its input and its busy look.
class EventSource {
 public:
  virtual ~EventSource() = default;

  // Where the window's events go (nullptr: nowhere).
  virtual void SetEvents(WindowEvents* events) = 0;

  // Runs the event loop until EndLoop().
  virtual void RunLoop() = 0;
  virtual void EndLoop() = 0;

  // Handles the input waiting now, during a long action; the events it raises
  // reach the WindowEvents before it returns.
  virtual void HandlePendingInput() = 0;
  // Paints what changed, taking no input.
  virtual void PaintPending() = 0;

  // The pointer shows that the program is busy, or no longer.
  virtual void SetBusyLook(bool busy) = 0;
};

}  // namespace qv
