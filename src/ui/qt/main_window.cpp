#include "ui/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "ui/messages.h"
#include "ui/qt/decoration.h"
#include "ui/qt/group_frame.h"
#include "ui/qt/hyperlink.h"
#include "ui/qt/port_watcher.h"

namespace qv {
namespace {

// A combo box that tells before its list opens, so the list can be filled
// afresh (the entries are what the user then sees).
class PortListBox : public QComboBox {
 public:
  PortListBox(QWidget* parent, std::function<void()> aboutToOpen)
      : QComboBox(parent), aboutToOpen_(std::move(aboutToOpen)) {}
  void showPopup() override {
    aboutToOpen_();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> aboutToOpen_;
};

// The open port list shows an entry's description beside its name: the text
// that assistive technology reads for the entry, when it has one.
class DescribedEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant described = index.data(Qt::AccessibleTextRole);
    if (described.isValid()) option->text = described.toString();
  }
};

QString Caption(const ControlSpec& spec) {
  return QString::fromUtf8(spec.caption.data(), static_cast<qsizetype>(spec.caption.size()));
}

QString CaptionOf(int number) {
  return Caption(ControlTable()[static_cast<size_t>(number)]);
}

QLabel* MakeStaticText(const ControlSpec& spec, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Before any text: setting it may already make the label's accessible
  // object, which is kept.
  if (IsDecoration(spec.number)) MarkAsDecoration(label);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment((spec.Has(style::kCentred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                      Qt::AlignTop);
  if (spec.Has(style::kSunken)) label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  label->setIndent(0);
  label->setMargin(0);
  // Static texts paint their own background, so a heading placed across a
  // frame's line hides that part of the line.
  label->setAutoFillBackground(true);
  label->setText(Caption(spec));
  return label;
}

// The gap between an option button's mark and its caption as Windows draws
// it; wider gaps push the end of captions such as "tq_6" out of
// their boxes.
class OptionButtonStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_RadioButtonLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// An option button that is a tab stop of its own whatever is checked, and
// that the focus moves to without checking it. Qt lets only the checked button
// of an exclusive group keep its tab stop (fixed up as a button takes the
// focus) and makes the arrow keys check the button they move to.
class OptionButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void focusInEvent(QFocusEvent* event) override { QWidget::focusInEvent(event); }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        event->ignore();
        return;
      default:
        QRadioButton::keyPressEvent(event);
    }
  }
};

// Where the nearest control to the right of `spec` that shares some of its
// rows begins (the client area's edge when none does).
int FreeRightEdge(const ControlSpec& spec) {
  int edge = kClientWidth;
  for (const ControlSpec& other : ControlTable()) {
    if (other.number == spec.number || other.width == 0 || other.height == 0) continue;
    const bool sharesRows = other.y < spec.y + spec.height && spec.y < other.y + other.height;
    if (sharesRows && other.x >= spec.x + spec.width) edge = std::min(edge, other.x);
  }
  return edge;
}

}  // namespace

MainWindow::MainWindow(const WindowFonts& fonts) : QWidget(nullptr), display_(*this) {
  setWindowTitle(QString::fromUtf8(text::kWindowTitle));
  setFont(fonts.dialog);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  CreateScrollingSurface();
  optionStyle_ = new OptionButtonStyle;
  optionStyle_->setParent(this);

  for (const auto& spec : ControlTable()) CreateControl(spec, fonts);
  DescribeValueControls();
  GroupOptionButtons();
  AddPlotEntry();
  qApp->installEventFilter(this);
  WatchPortFolder(QStringLiteral("/dev"));
}

// A window larger than the screen's work area is cut to it (Centre); the
// controls keep their places and sizes on a surface that scrolls, so every
// one of them can still be reached. At the layout's size nothing scrolls and
// no scroll bar shows.
void MainWindow::CreateScrollingSurface() {
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  // Not a tab stop: Tab goes from control to control, and QScrollArea
  // scrolls the one it reaches into view.
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  surface_ = new QWidget;
  surface_->setFixedSize(kClientWidth, kClientHeight);
  surface_->setAutoFillBackground(true);
  scrollArea_->setWidget(surface_);
  scrollArea_->setGeometry(rect());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  scrollArea_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

void MainWindow::WatchPortFolder(const QString& folder) {
  delete portWatcher_;
  portWatcher_ = new PortWatcher(
      folder,
      [this] {
        if (events_) events_->PortsChanged();
      },
      this);
}

MainWindow::~MainWindow() {
  if (busyLook_) QApplication::restoreOverrideCursor();
}

void MainWindow::GroupOptionButtons() {
  // All option buttons share one parent, so each group needs its own
  // QButtonGroup to keep a choice in one group from clearing the other.
  for (const auto& members : OptionGroups()) {
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int number : members) {
      if (auto* button = qobject_cast<QRadioButton*>(Control(number))) group->addButton(button);
    }
  }
}

void MainWindow::AddPlotEntry() {
  // The plot of the last capture: its key anywhere in the window, and an
  // entry of the context menu of the oscillogram buttons and the USB Window,
  // which shows the key. An action, not a control: the layout stays as it is.
  // The entry's text names its key after a tab, as menus show it.
  const QString entry = QString::fromUtf8(text::kShowPlotMenuEntry);
  auto* showPlot = new QAction(entry.section(QLatin1Char('\t'), 0, 0), this);
  showPlot->setShortcut(QKeySequence(entry.section(QLatin1Char('\t'), 1)));
  showPlot->setShortcutContext(Qt::WindowShortcut);
  connect(showPlot, &QAction::triggered, this, [this] {
    if (events_) events_->PlotAsked();
  });
  addAction(showPlot);
  std::vector<int> withEntry{ctl::kDumpDisplay};
  for (int n = ctl::kOscillogramButton1; n <= ctl::kOscillogramButton6; ++n) withEntry.push_back(n);
  for (int number : withEntry) {
    if (QWidget* control = Control(number)) {
      control->setContextMenuPolicy(Qt::ActionsContextMenu);
      control->addAction(showPlot);
    }
  }
}

void MainWindow::DescribeValueControls() {
  // A display is announced by the text it shows: a static text without an
  // accessible name of its own takes its text as its name, and changes it
  // with the text. The caption beside it is its label (labelled-by).
  constexpr std::pair<int, int> kCaptionOf[] = {
      {ctl::kPortCombo, 136},        {ctl::kUdDisplay, 38},
      {ctl::kIdDisplay, 35},         {ctl::kPDisplay, 36},
      {ctl::kFDisplay, 37},          {ctl::kMIndexDisplay, 33},
      {ctl::kProductDisplay, 56},    {ctl::kDumpDisplay, 42},
      {ctl::kSentCountDisplay, 158}, {ctl::kReceivedCountDisplay, 157},
  };
  for (auto [control, caption] : kCaptionOf) {
    if (auto* label = qobject_cast<QLabel*>(Control(caption))) label->setBuddy(Control(control));
  }

  // The block options have no caption: they are named after their row.
  const QString blockRows = CaptionOf(18);  // "A_Index"
  for (int row = 0; row < 4; ++row) {
    if (QWidget* option = Control(ctl::kBlockOption1 + row)) {
      option->setAccessibleName(blockRows + " " + CaptionOf(19 + row));
    }
  }

  // A grid cell shares its column and row headings with the other cells, so
  // the headings become its description.
  constexpr int kScaleColumns[] = {7, 8, 9, 10, 11, 12};  // "Sc_Ud" .. "dIz"
  DescribeGrid(ctl::kConstantGridFirst, kScaleColumns, 6, 13);
  // "Id_2" (60) and "tq_3" (59) are numbered against their left-to-right order.
  constexpr int kByteColumns[] = {57, 58, 60, 59, 61, 62, 63, 64, 65, 66, 67};
  DescribeGrid(ctl::kAdjustmentGridFirst, kByteColumns, 18, 19);
}

void MainWindow::DescribeGrid(int firstCell, std::span<const int> columns, int rowsHeading,
                              int firstRow) {
  const QString heading = CaptionOf(rowsHeading);
  const int width = static_cast<int>(columns.size());
  for (int row = 0; row < 4; ++row) {
    const QString rowName = heading + " " + CaptionOf(firstRow + row);
    for (int column = 0; column < width; ++column) {
      QWidget* cell = Control(firstCell + width * row + column);
      const QString columnName = CaptionOf(columns[column]);
      if (cell != nullptr) cell->setAccessibleDescription(columnName + ", " + rowName);
    }
  }
}

QWidget* MainWindow::NewControl(const ControlSpec& spec) {
  const int number = spec.number;
  switch (spec.kind) {
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(Caption(spec), surface_);
      button->setAutoDefault(false);
      // Only the look of a default button: outside a dialog it has no effect.
      button->setDefault(spec.Has(style::kDefaultOutline));
      connect(button, &QPushButton::clicked, this, [this, number] { Chosen(number); });
      return button;
    }
    case ControlKind::kStaticText:
      return MakeStaticText(spec, surface_);
    case ControlKind::kFrame:
      return new GroupFrame(surface_);
    case ControlKind::kOptionButton: {
      auto* button = new OptionButton(Caption(spec), surface_);
      button->setStyle(optionStyle_);
      connect(button, &QRadioButton::clicked, this, [this, number] { Chosen(number); });
      return button;
    }
    case ControlKind::kComboBox:
      return NewPortList(spec);
    case ControlKind::kHyperlink: {
      auto* link = new Hyperlink(Caption(spec), surface_);
      link->setOnRelease([this, number] { Chosen(number); });
      return link;
    }
  }
  return nullptr;
}

QWidget* MainWindow::NewPortList(const ControlSpec& spec) {
  auto* combo = new PortListBox(surface_, [this] {
    if (events_) events_->PortListOpening();
  });
  combo->setEditable(false);
  combo->setItemDelegate(new DescribedEntryDelegate(combo));
  combo->setMaxVisibleItems(std::max(1, (kComboListReach - spec.height) / kComboItemHeight));
  // activated, unlike currentIndexChanged, also reports a choice of the
  // entry already shown and never a selection made by the program.
  const int number = spec.number;
  connect(combo, &QComboBox::activated, this, [this, number] { Chosen(number); });
  return combo;
}

void MainWindow::CreateControl(const ControlSpec& spec, const WindowFonts& fonts) {
  QWidget* widget = NewControl(spec);
  if (widget == nullptr) return;
  if (spec.font != FontId::kDefault) widget->setFont(FontFor(fonts, spec.font));
  int width = spec.width;
  if (auto* link = dynamic_cast<Hyperlink*>(widget)) {
    // The home-page address is longer than the box laid out for it; a link
    // cut short would be misread, and nothing stands to its right.
    width = std::max(width, link->textWidth());
  }
  widget->setGeometry(spec.x, spec.y, width, spec.height);
  if (spec.kind == ControlKind::kFrame) widget->lower();
  controls_[static_cast<size_t>(spec.number)] = widget;
}

QWidget* MainWindow::Control(int number) const {
  if (number < 0 || number >= ctl::kControlCount) return nullptr;
  return controls_[static_cast<size_t>(number)];
}

QComboBox* MainWindow::PortCombo() const {
  return qobject_cast<QComboBox*>(Control(ctl::kPortCombo));
}

void MainWindow::FitPortComboToEntries() {
  // Linux port names ("ttyUSB53", "/dev/pts/12") do not fit the width laid
  // out for "COM55"; the program's own window widens the list for them.
  constexpr int kGap = 5;
  QComboBox* combo = PortCombo();
  if (combo == nullptr) return;
  const ControlSpec& spec = ControlTable()[ctl::kPortCombo];
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) {
    widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
  }
  QStyleOptionComboBox option;
  option.initFrom(combo);
  const int needed = combo->style()
                         ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                            QSize(widest, combo->fontMetrics().height()), combo)
                         .width();
  const int room = std::max(spec.width, FreeRightEdge(spec) - kGap - spec.x);
  combo->resize(std::clamp(needed, spec.width, room), spec.height);
}

void MainWindow::Centre() {
  QScreen* screen = this->screen();
  if (screen != nullptr) CentreIn(screen->availableGeometry());
}

void MainWindow::CentreIn(const QRect& area) {
  const QSize frameExtra = frameGeometry().size() - geometry().size();
  QSize outer = size() + frameExtra;
  // Cut in height, the window makes room for the vertical scroll bar rather
  // than needing a horizontal one as well.
  if (outer.height() > area.height()) {
    outer.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  }
  const WindowPlacement place =
      CentreOnScreen(area.width(), area.height(), outer.width(), outer.height());
  if (QSize(place.width, place.height) != size() + frameExtra) {
    resize(place.width - frameExtra.width(), place.height - frameExtra.height());
  }
  move(area.x() + place.left, area.y() + place.top);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!events_) {
    QWidget::closeEvent(event);
    return;
  }
  event->ignore();
  events_->CloseAsked();
}

void MainWindow::Chosen(int control) {
  if (events_) events_->ControlChosen(control);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the window, taken when it asks a running action to stop.
  if (event->type() == QEvent::KeyPress && events_ != nullptr &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == this && events_->StopKeyPressed()) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::RunLoop() {
  QApplication::exec();
}

void MainWindow::EndLoop() {
  // exit(), not quit(): quit() first asks every window to close, and the
  // window turns that request into a close box event.
  QCoreApplication::exit(0);
}

void MainWindow::HandlePendingInput() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::PaintPending() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::SetBusyLook(bool busy) {
  if (busy == busyLook_) return;
  busyLook_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

std::unique_ptr<MainWindow> BuildMainWindow(const WindowFonts& fonts) {
  auto window = std::make_unique<MainWindow>(fonts);
  window->Centre();
  window->showNormal();
  window->Centre();
  return window;
}

}  // namespace qv
