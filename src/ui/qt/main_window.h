#pragma once

#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <span>

#include "ui/controls.h"
#include "ui/qt/fonts.h"
#include "ui/qt/qt_display.h"

class QComboBox;
class QStyle;

namespace qv {

// The program's one window: all controls of the control table at their fixed
// places. Every click on a button, option button or the link, and every
// choice in the port list (also of the entry already shown), reaches the
// control handler as the control's number; the close box reaches the close
// handler and leaves the window open, so the program decides when to end.
//
// Events raised while a handler runs (a click acted on while a long action
// repaints) are queued and handed over, in order, when it has returned.
// Handlers must not destroy the window.
class MainWindow : public QWidget {
 public:
  using ControlHandler = std::function<void(int control)>;
  using CloseHandler = std::function<void()>;

  explicit MainWindow(const WindowFonts& fonts);
  ~MainWindow() override;

  void SetControlHandler(ControlHandler handler) { controlHandler_ = std::move(handler); }
  // Without a close handler the close box simply closes the window.
  void SetCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }
  // Called each time the port list is about to open, before it shows.
  void SetPortListHandler(std::function<void()> handler) { portListHandler_ = std::move(handler); }

  QtDisplay& display() { return display_; }

  // The widget of control `number`, or nullptr for a number outside the table.
  QWidget* Control(int number) const;
  QComboBox* PortCombo() const;

  // Widens the port list, closed, to show its longest entry whole, as far as
  // the space free to its right allows; never narrower than laid out.
  void FitPortComboToEntries();

  // Whether the user asked the running handler's action to stop: Escape, the
  // same control again, "Exit" or the close box since the handler began.
  // Asking makes these requests count for the running handler (the same
  // control then raises no event); the window's pending input must be
  // processed for them to arrive (QtDisplay::StopRequested does).
  bool StopAsked();

  // Places the window centred on its screen (the outer frame included).
  void Centre();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kCloseRequest = -1;
  static constexpr int kNoEvent = -2;

  void CreateControl(const ControlSpec& spec, const WindowFonts& fonts);
  void DescribeValueControls();
  void DescribeGrid(int firstCell, std::span<const int> columns, int rowsHeading, int firstRow);
  void Raise(int event);

  std::array<QWidget*, ctl::kControlCount> controls_{};
  std::deque<int> pending_;
  bool dispatching_ = false;
  int running_ = kNoEvent;  // the event whose handler runs
  bool stoppable_ = false;  // its action asks for stop requests
  bool stopAsked_ = false;
  QStyle* optionStyle_ = nullptr;  // owned as a child of the window
  ControlHandler controlHandler_;
  CloseHandler closeHandler_;
  std::function<void()> portListHandler_;
  QtDisplay display_;
};

// Creates the window with all its controls and shows it, centred, in the
// normal state.
std::unique_ptr<MainWindow> BuildMainWindow(const WindowFonts& fonts);

}  // namespace qv
