#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <span>

#include "ui/controls.h"
#include "ui/event_source.h"
#include "ui/qt/fonts.h"
#include "ui/qt/qt_display.h"

class QComboBox;
class QScrollArea;
class QStyle;

namespace qv {

// The program's one window: all controls of the control table at their fixed
// places. Every click on a button, option button or the link, and every
// choice in the port list (also of the entry already shown), reaches the
// WindowEvents as the control's number; the close box reaches them too and
// leaves the window open, so the program decides when to end. Without
// WindowEvents the close box simply closes the window.
class MainWindow : public QWidget, public EventSource {
 public:
  explicit MainWindow(const WindowFonts& fonts);
  ~MainWindow() override;

  void SetEvents(WindowEvents* events) override { events_ = events; }
  // QApplication::exec() until EndLoop().
  void RunLoop() override;
  void EndLoop() override;
  void HandlePendingInput() override;
  // Clicks and keys stay queued until the action is over.
  void PaintPending() override;
  void SetBusyLook(bool busy) override;
  bool busyLook() const { return busyLook_; }

  QtDisplay& display() { return display_; }

  // The widget of control `number`, or nullptr for a number outside the table.
  QWidget* Control(int number) const;
  QComboBox* PortCombo() const;

  // Widens the port list, closed, to show its longest entry whole, as far as
  // the space free to its right allows; never narrower than laid out.
  void FitPortComboToEntries();

  // Places the window centred on its screen's work area (the outer frame
  // included), no larger than the work area.
  void Centre();
  // The same within `area` (screen coordinates).
  void CentreIn(const QRect& area);

  // The controls lie on a surface of the layout's size that scrolls when the
  // window is smaller; this is what shows it.
  QScrollArea* ScrollArea() const { return scrollArea_; }

  // Watches `folder` instead of /dev for serial-port nodes coming and going.
  void WatchPortFolder(const QString& folder);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateScrollingSurface();
  void CreateControl(const ControlSpec& spec, const WindowFonts& fonts);
  QWidget* NewControl(const ControlSpec& spec);
  QWidget* NewPortList(const ControlSpec& spec);
  void GroupOptionButtons();
  void AddPlotEntry();
  void DescribeValueControls();
  void DescribeGrid(int firstCell, std::span<const int> columns, int rowsHeading, int firstRow);
  void Chosen(int control);

  std::array<QWidget*, ctl::kControlCount> controls_{};
  QScrollArea* scrollArea_ = nullptr;  // owned as a child of the window
  QWidget* surface_ = nullptr;         // the controls' parent, owned by scrollArea_
  QObject* portWatcher_ = nullptr;     // owned as a child of the window
  QStyle* optionStyle_ = nullptr;      // owned as a child of the window
  WindowEvents* events_ = nullptr;
  bool busyLook_ = false;
  QtDisplay display_;
};

// Creates the window with all its controls and shows it, centred, in the
// normal state.
std::unique_ptr<MainWindow> BuildMainWindow(const WindowFonts& fonts);

}  // namespace qv
