#include "ui/qt/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_session.h"
#include "ui/control_table.h"
#include "ui/messages.h"
#include "ui/qt/group_frame.h"
#include "ui/qt/hyperlink.h"

namespace qv {
namespace {

// Notes what the window reports.
struct RecordedEvents : WindowEvents {
  void ControlChosen(int control) override { controls.push_back(control); }
  void CloseAsked() override { ++closes; }
  bool StopKeyPressed() override { return false; }
  void PortListOpening() override { ++listOpenings; }
  std::vector<int> controls;
  int closes = 0;
  int listOpenings = 0;
};

// Each event's action as a function; an action of a control may end the
// program by returning false.
struct ActionsOf : SessionActions {
  bool Control(int control) override { return control_(control); }
  void CloseRequest() override { ++closes; }
  void PortListOpening() override {
    ++listRefreshes;
    if (listRefreshesDo) listRefreshesDo();
  }
  void Shutdown() override {}
  std::function<bool(int)> control_;
  std::function<void()> listRefreshesDo;
  int closes = 0;
  int listRefreshes = 0;
};

class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest() : window(BuildMainWindow(fonts)) { window->SetEvents(&recorded); }
  QWidget* W(int n) const { return window->Control(n); }
  const ControlSpec& Spec(int n) const { return ControlTable()[static_cast<size_t>(n)]; }
  QPoint Centre(int n) const {
    const ControlSpec& s = Spec(n);
    return {s.width / 2, s.height / 2};
  }
  void Click(int n) { QTest::mouseClick(W(n), Qt::LeftButton, {}, Centre(n)); }
  // Through the window system at the control's place, so that whatever lies
  // on top there gets the click.
  void ClickOnWindow(int n, Qt::MouseButton button = Qt::LeftButton) {
    ClickOnWindowAt(W(n)->geometry().center(), button);
  }
  void ClickOnWindowAt(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    window->resize(kClientWidth, kClientHeight);
    QTest::mouseClick(window->windowHandle(), button, {}, at);
  }

  RecordedEvents recorded;
  std::vector<int>& events = recorded.controls;
  WindowFonts fonts = CreateWindowFonts();
  std::unique_ptr<MainWindow> window;
};

QString CaptionOf(const ControlSpec& spec) {
  return QString::fromUtf8(spec.caption.data(), static_cast<qsizetype>(spec.caption.size()));
}

bool KindMatches(ControlKind kind, QWidget* w) {
  switch (kind) {
    case ControlKind::kPushButton:
      return qobject_cast<QPushButton*>(w) != nullptr;
    case ControlKind::kStaticText:
      return qobject_cast<QLabel*>(w) != nullptr;
    case ControlKind::kFrame:
      return dynamic_cast<GroupFrame*>(w) != nullptr;
    case ControlKind::kOptionButton:
      return qobject_cast<QRadioButton*>(w) != nullptr;
    case ControlKind::kComboBox:
      return qobject_cast<QComboBox*>(w) != nullptr;
    case ControlKind::kHyperlink:
      return dynamic_cast<Hyperlink*>(w) != nullptr;
  }
  return false;
}

QString ShownCaption(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* link = dynamic_cast<Hyperlink*>(w)) return link->text();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  return {};
}

TEST_F(MainWindowTest, EveryControlHasTheKindGeometryCaptionFontAndStyleOfTheTable) {
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8(text::kWindowTitle));
  for (const ControlSpec& spec : ControlTable()) {
    SCOPED_TRACE(spec.number);
    QWidget* w = W(spec.number);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->window(), window.get());
    EXPECT_TRUE(KindMatches(spec.kind, w));
    EXPECT_EQ(w->pos(), QPoint(spec.x, spec.y));
    EXPECT_EQ(w->height(), spec.height);
    if (spec.kind == ControlKind::kHyperlink) {
      EXPECT_GE(w->width(), spec.width);  // widened to show the whole address
    } else {
      EXPECT_EQ(w->width(), spec.width);
    }
    EXPECT_EQ(ShownCaption(w), CaptionOf(spec));
    EXPECT_EQ(w->font(), FontFor(fonts, spec.font));
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(label->frameShape() == QFrame::WinPanel, spec.Has(style::kSunken));
      EXPECT_EQ((label->alignment() & Qt::AlignHCenter) != 0, spec.Has(style::kCentred));
      EXPECT_TRUE(label->alignment() & Qt::AlignTop);
      EXPECT_TRUE(label->wordWrap());
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(button->isDefault(), spec.Has(style::kDefaultOutline));
    }
  }
  EXPECT_EQ(window->PortCombo()->count(), 0);
  EXPECT_FALSE(window->PortCombo()->isEditable());
}

TEST_F(MainWindowTest, CaptionsFitTheirBoxes) {
  // The fonts must be narrow enough for the pixel layout; a word of a static
  // text may lose one column of ink at its box's edge, as "Ud*Id*0.001=" does
  // with Arial's widths. The two drawn lines (162, 163) run on past their
  // boxes by design.
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.caption.empty() || spec.number == 162 || spec.number == 163) continue;
    SCOPED_TRACE(spec.number);
    QWidget* w = W(spec.number);
    const QFontMetrics metrics(w->font());
    const QString caption = CaptionOf(spec);
    // Ink, not advance: the trailing bearing of the last letter may overhang.
    const int needed = metrics.boundingRect(caption).right() + 1;
    int room = spec.width;
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(radio);
      room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      room = label->contentsRect().width() + 1;
      if (!caption.contains(' ')) {
        EXPECT_LE(needed, room) << caption.toStdString();
      }
      continue;  // wrapped at blanks; checked per word below
    } else if (qobject_cast<QPushButton*>(w)) {
      room = spec.width - 4;
    } else if (dynamic_cast<Hyperlink*>(w)) {
      room = w->width();
    }
    EXPECT_LE(needed, room) << caption.toStdString();
  }
  for (const auto& word : QStringList{"Constants,", "Measurement", "without", "Adjustment"}) {
    EXPECT_LE(QFontMetrics(fonts.dialog).horizontalAdvance(word), 120) << word.toStdString();
  }
}

TEST_F(MainWindowTest, ClientAreaIsCentredAndNothingMovesOnResize) {
  const QRect screen = window->screen()->availableGeometry();
  const QSize frame = window->frameGeometry().size() - window->size();
  const WindowPlacement place =
      CentreOnScreen(screen.width(), screen.height(), kClientWidth + frame.width(),
                     kClientHeight + frame.height());
  EXPECT_EQ(window->frameGeometry().topLeft(),
            QPoint(screen.x() + place.left, screen.y() + place.top));
  EXPECT_EQ(window->size() + frame, QSize(place.width, place.height));

  window->resize(kClientWidth + 300, kClientHeight + 200);
  window->showMaximized();
  QApplication::processEvents();
  window->resize(200, 150);
  QApplication::processEvents();
  for (const ControlSpec& spec : ControlTable()) {
    EXPECT_EQ(W(spec.number)->pos(), QPoint(spec.x, spec.y)) << spec.number;
    EXPECT_EQ(W(spec.number)->height(), spec.height) << spec.number;
  }
}

int NumberOf(const MainWindow& window, const QWidget* widget) {
  for (int n = 0; n < ctl::kControlCount; ++n) {
    if (window.Control(n) == widget) return n;
  }
  return -1;
}

// Every push button, option button and the port list is a tab stop, in the
// order of the numbers, whichever options are checked; moving the focus
// checks nothing.
TEST_F(MainWindowTest, TabVisitsEveryButtonAndOptionInNumberOrder) {
  std::vector<int> expected;
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind == ControlKind::kPushButton || spec.kind == ControlKind::kOptionButton ||
        spec.kind == ControlKind::kComboBox) {
      expected.push_back(spec.number);
    }
  }
  ASSERT_EQ(expected.size(), 33u);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto checkedOptions = [&] {
    std::vector<int> checked;
    for (int n : expected) {
      auto* option = qobject_cast<QRadioButton*>(W(n));
      if (option != nullptr && option->isChecked()) checked.push_back(n);
    }
    return checked;
  };
  auto walk = [&](Qt::Key key) {
    std::vector<int> seen;
    W(ctl::kReadButton)->setFocus(Qt::TabFocusReason);
    for (size_t i = 0; i < expected.size(); ++i) {
      seen.push_back(NumberOf(*window, QApplication::focusWidget()));
      QTest::keyClick(QApplication::focusWidget(), key);
    }
    EXPECT_EQ(QApplication::focusWidget(), W(ctl::kReadButton));  // round again
    return seen;
  };

  EXPECT_EQ(walk(Qt::Key_Tab), expected);
  Click(27);
  Click(61);
  EXPECT_EQ(walk(Qt::Key_Tab), expected);
  std::vector<int> backwards(expected.rbegin(), expected.rend() - 1);
  backwards.insert(backwards.begin(), ctl::kReadButton);
  EXPECT_EQ(walk(Qt::Key_Backtab), backwards);
  // Arrow keys on an option button check nothing either.
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
    QTest::keyClick(W(61), key);
    QTest::keyClick(W(26), key);
  }
  EXPECT_EQ(checkedOptions(), (std::vector<int>{27, 61}));
  EXPECT_EQ(events, (std::vector<int>{27, 61}));

  // Space chooses the focused option, as a click does.
  W(63)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(W(63), Qt::Key_Space);
  EXPECT_EQ(checkedOptions(), (std::vector<int>{27, 63}));
  EXPECT_EQ(events, (std::vector<int>{27, 61, 63}));
}

TEST_F(MainWindowTest, OptionGroupsAreIndependentAndStartEmpty) {
  auto checked = [&](int n) { return qobject_cast<QRadioButton*>(W(n))->isChecked(); };
  for (int n : {26, 27, 28, 29, 57, 60, 67}) EXPECT_FALSE(checked(n)) << n;
  Click(27);
  Click(61);
  EXPECT_TRUE(checked(27));
  EXPECT_TRUE(checked(61));
  Click(26);
  EXPECT_FALSE(checked(27));
  EXPECT_TRUE(checked(26));
  EXPECT_TRUE(checked(61));
  Click(57);
  EXPECT_FALSE(checked(61));
  EXPECT_TRUE(checked(26));
  Click(57);  // choosing it again is an event too
  EXPECT_TRUE(checked(57));
  EXPECT_EQ(events, (std::vector<int>{27, 61, 26, 57, 57}));
}

TEST_F(MainWindowTest, ClicksReachTheProgramAsControlNumbers) {
  // A button inside a frame created after it (23 in frame 25), a default
  // outlined one, option buttons, the link.
  for (int n : {0, 23, 156, 46, 159, 55, 29, 64, 154}) ClickOnWindow(n);
  // Texts and frames raise nothing, and neither does the link's right button.
  ClickOnWindow(13);
  ClickOnWindow(155);
  ClickOnWindowAt({520, 545});  // inside frame 39, beside the displays
  ClickOnWindow(154, Qt::RightButton);
  EXPECT_EQ(events, (std::vector<int>{0, 23, 156, 46, 159, 55, 29, 64, 154}));
}

TEST_F(MainWindowTest, EveryChoiceInThePortListIsAnEvent) {
  QtDisplay& display = window->display();
  display.AddPortEntry("COM3");
  display.AddPortEntry("COM7");
  display.SelectPortEntry(0);
  EXPECT_TRUE(events.empty());  // the program's own selection raises nothing
  EXPECT_EQ(display.SelectedPortEntry(), "COM3");

  QComboBox* combo = window->PortCombo();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(display.SelectedPortEntry(), "COM7");
  // Choosing the entry already shown from the open list.
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  const QRect item = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  EXPECT_EQ(display.SelectedPortEntry(), "COM7");
  EXPECT_EQ(events, (std::vector<int>{ctl::kPortCombo, ctl::kPortCombo}));

  display.SelectPortEntry(5);  // no such entry: nothing changes
  EXPECT_EQ(display.SelectedPortEntry(), "COM7");
}

// The closed list shows every Linux port name whole, widened into the free
// space to its right (the "Read" button); the open list shows any name whole.
TEST_F(MainWindowTest, PortListShowsEveryNameWhole) {
  QtDisplay& display = window->display();
  QComboBox* combo = window->PortCombo();
  auto shownWidth = [&] {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = combo->rect();
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
  };
  const int freeRight = W(ctl::kReadButton)->x() - 5;
  for (const char* name : {"/dev/ttyUSB0", "/dev/ttyUSB53", "/dev/pts/12", "/dev/ttyACM54"}) {
    display.AddPortEntry(name);
    for (int i = 0; i < combo->count(); ++i) {
      combo->setCurrentIndex(i);
      EXPECT_GE(shownWidth(), combo->fontMetrics().horizontalAdvance(combo->itemText(i))) << name;
    }
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(30, 35));
    EXPECT_EQ(combo->height(), 25);
    EXPECT_LE(combo->geometry().right(), freeRight);
  }
  EXPECT_EQ(display.SelectedPortEntry(), "/dev/ttyACM54");  // the path that is opened

  const std::string name = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0";
  display.AddPortEntry(name);
  EXPECT_EQ(combo->geometry().right() + 1, freeRight);  // as wide as the room allows
  combo->showPopup();
  const int needed = combo->view()->fontMetrics().horizontalAdvance(QString::fromStdString(name));
  EXPECT_GT(combo->view()->viewport()->width(), needed);
  combo->hidePopup();
  EXPECT_EQ(combo->maxVisibleItems(), (kComboListReach - 25) / kComboItemHeight);

  display.ClearPortEntries();
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(combo->width(), 60);
}

// The open list shows each port with what the system tells of it; the closed
// box, the selection, what is opened and the combo's accessible value stay the
// name.
TEST_F(MainWindowTest, OpenPortListShowsDescriptionsBesideTheNames) {
  QtDisplay& display = window->display();
  QComboBox* combo = window->PortCombo();
  display.AddDescribedPortEntry("COM7", "USB Serial (1a2b:3c4d, SN0001)");
  display.AddDescribedPortEntry("COM9", "");
  display.AddDescribedPortEntry("COM4", "Standard Serial over Bluetooth link (COM4)");
  display.SelectPortEntry(0);
  EXPECT_EQ(display.SelectedPortEntry(), "COM7");
  EXPECT_EQ(combo->currentText(), "COM7");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Value), "COM7");

  combo->showPopup();
  QAbstractItemView* list = combo->view();
  QAccessibleInterface* listAccess = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(listAccess, nullptr);
  const QString described[] = {
      QString::fromUtf8("COM7 — USB Serial (1a2b:3c4d, SN0001)"), QStringLiteral("COM9"),
      QString::fromUtf8("COM4 — Standard Serial over Bluetooth link (COM4)")};
  QStringList readOut;
  for (int i = 0; i < listAccess->childCount(); ++i) {
    readOut << listAccess->child(i)->text(QAccessible::Name);
  }
  for (const QString& text : described) {
    EXPECT_TRUE(readOut.contains(text)) << text.toStdString();
    // Shown whole: the list is as wide as the longest description.
    EXPECT_GT(list->viewport()->width(), list->fontMetrics().horizontalAdvance(text));
  }
  // What the list paints is the described text.
  QStyleOptionViewItem option;
  option.initFrom(list);
  QStyledItemDelegate plain;
  const QModelIndex first = list->model()->index(0, 0);
  EXPECT_GT(
      list->itemDelegate()->sizeHint(option, first).width(),
      plain.sizeHint(option, first).width() + list->fontMetrics().horizontalAdvance("USB Serial"));
  const QRect item = list->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  EXPECT_EQ(display.SelectedPortEntry(), "COM4");
  EXPECT_EQ(combo->currentText(), "COM4");
}

// A port node appearing in the watched folder refills the list with no
// click; the entry chosen stays chosen. Other files change nothing.
TEST_F(MainWindowTest, PortListFollowsNodesComingAndGoing) {
  QTemporaryDir dev;
  ASSERT_TRUE(dev.isValid());
  auto touch = [&](const QString& name) {
    QFile file(dev.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  touch("ttyS0");
  touch("ttyUSB0");
  window->WatchPortFolder(dev.path());

  WindowSession session(window->display(), *window);
  ActionsOf actions;
  session.SetActions(&actions);
  Display& display = session.display();
  auto refill = [&] {
    display.ClearPortEntries();
    const QStringList names = QDir(dev.path()).entryList({"tty*"}, QDir::Files, QDir::Name);
    for (const QString& name : names) display.AddPortEntry(name.toStdString());
  };
  refill();
  display.SelectPortEntry(1);
  ASSERT_EQ(display.SelectedPortEntry(), "ttyUSB0");
  actions.listRefreshesDo = [&] {
    const std::string chosen = display.SelectedPortEntry();
    refill();
    for (int i = 0; i < window->PortCombo()->count(); ++i) {
      if (window->PortCombo()->itemText(i).toStdString() == chosen) display.SelectPortEntry(i);
    }
  };

  touch("ttyACM0");
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->PortCombo()->count() == 3; }, 5000));
  EXPECT_EQ(actions.listRefreshes, 1);
  EXPECT_EQ(display.SelectedPortEntry(), "ttyUSB0");
  EXPECT_TRUE(events.empty());

  touch("input-event7");
  QFile::remove(dev.filePath("ttyS0"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->PortCombo()->count() == 2; }, 5000));
  EXPECT_EQ(actions.listRefreshes, 2);
  EXPECT_EQ(display.SelectedPortEntry(), "ttyUSB0");
}

// At 125 % on a 1366x768 screen the work area is about 1093x582 logical
// pixels: the lower controls no longer fit, and the surface scrolls to them,
// at their places. At the layout's size nothing scrolls.
TEST_F(MainWindowTest, ClientAreaScrollsWhenTheScreenIsTooSmall) {
  QScrollArea* area = window->ScrollArea();
  window->resize(kClientWidth, kClientHeight);
  QApplication::processEvents();
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

  // Cut in height only, the window makes room for the vertical bar: no
  // horizontal one.
  const QRect small(0, 0, 1093, 582);
  window->CentreIn(small);
  QApplication::processEvents();
  EXPECT_TRUE(small.contains(window->frameGeometry()));
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

  window->resize(kClientWidth, 520);
  QApplication::processEvents();
  ASSERT_TRUE(area->verticalScrollBar()->isVisible());
  auto inView = [&](int control) {
    const QRect shown(W(control)->mapTo(area->viewport(), QPoint(0, 0)), W(control)->size());
    return area->viewport()->rect().contains(shown);
  };
  const int bottom[] = {ctl::kClearButton, ctl::kDumpDisplay, ctl::kOscillogramButton6};
  for (int control : bottom) EXPECT_FALSE(inView(control)) << control;

  // Tab scrolls the control it reaches into view.
  W(ctl::kReadButton)->setFocus();
  for (int i = 0; i < ctl::kControlCount && QApplication::focusWidget() != W(ctl::kClearButton);
       ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), W(ctl::kClearButton));
  EXPECT_TRUE(inView(ctl::kClearButton));

  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  for (int control : bottom) EXPECT_TRUE(inView(control)) << control;
  for (const ControlSpec& spec : ControlTable()) {
    EXPECT_EQ(W(spec.number)->pos(), QPoint(spec.x, spec.y)) << spec.number;
  }
}

TEST_F(MainWindowTest, EmptyPortListHasNoSelection) {
  EXPECT_EQ(window->display().SelectedPortEntry(), "");
  window->display().SelectPortEntry(0);
  EXPECT_EQ(window->display().SelectedPortEntry(), "");
}

TEST_F(MainWindowTest, SetTextReplacesTheWholeTextShownInTheCodePage) {
  QtDisplay& display = window->display();
  auto text = [&](int n) { return ShownCaption(W(n)).toStdU16String(); };
  display.SetText(ctl::kDumpDisplay, "first text that is long");
  display.SetText(ctl::kDumpDisplay, "\xCE\xF8\xE8\xE1\xEA\xE0\r\nline\rend\n");
  EXPECT_EQ(text(ctl::kDumpDisplay), u"Ошибка\nline\nend\n");
  display.SetText(ctl::kAdjustmentGridFirst + 43, "     255");
  EXPECT_EQ(text(135), u"     255");
  display.SetText(ctl::kSentCountDisplay, "<b>1</b>");  // shown as it stands
  EXPECT_EQ(text(ctl::kSentCountDisplay), u"<b>1</b>");
  EXPECT_EQ(qobject_cast<QLabel*>(W(ctl::kSentCountDisplay))->textFormat(), Qt::PlainText);
  display.SetText(ctl::kReadButton, "Read");
  EXPECT_EQ(text(ctl::kReadButton), u"Read");
  display.SetText(500, "no such control");  // ignored
}

TEST_F(MainWindowTest, CloseBoxIsItsOwnEventAndLeavesTheWindowOpen) {
  window->close();
  EXPECT_EQ(recorded.closes, 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(events.empty());

  window->SetEvents(nullptr);
  window->close();
  EXPECT_FALSE(window->isVisible());
}

// Runs `inspect` on the modal dialog that the next call opens, then closes it.
template <typename Dialog>
void WhenModalOpens(std::function<void(Dialog&)> inspect) {
  QTimer::singleShot(0, [inspect] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    inspect(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

TEST_F(MainWindowTest, MessageBoxesAreModalWithOneOkButton) {
  struct Case {
    std::string title, text;
    MessageIcon icon;
    QMessageBox::Icon shown;
  };
  const Case cases[] = {
      {"", text::kNoLink, MessageIcon::Error, QMessageBox::Critical},
      {text::kErrorTitle, text::kFileOpenFailed, MessageIcon::None, QMessageBox::NoIcon}};
  for (const Case& c : cases) {
    bool seen = false;
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
      seen = true;
      // The title the window system is given: blank, never the program's name.
      const QString shown = c.title.empty() ? " " : QString::fromStdString(c.title);
      EXPECT_EQ(box.windowTitle(), shown);
      ASSERT_NE(box.windowHandle(), nullptr);
      EXPECT_EQ(box.windowHandle()->title(), shown);
      EXPECT_EQ(box.text(), QString::fromStdString(c.text));
      EXPECT_EQ(box.icon(), c.shown);
      EXPECT_EQ(box.buttons().size(), 1);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
      EXPECT_EQ(box.parentWidget(), window.get());
      box.button(QMessageBox::Ok)->click();
    });
    window->display().ShowMessage(c.title, c.text, c.icon);
    EXPECT_TRUE(seen);
  }
}

TEST_F(MainWindowTest, FileDialogsOfferTheFiltersAndReturnTheChoice) {
  QTemporaryDir dir;
  const QString chosen = dir.filePath("set.ini");
  const QString folder = QDir::currentPath();
  struct Case {
    bool save;
    const char* title;
    const char* filters;
  };
  for (const Case c : {Case{false, text::kOpenDialogTitle, text::kOpenDialogFilters},
                       Case{true, text::kSaveDialogTitle, text::kSaveDialogFilters}}) {
    SCOPED_TRACE(c.save);
    auto ask = [&] {
      return c.save ? window->display().AskSaveFileName(c.title, c.filters)
                    : window->display().AskOpenFileName(c.title, c.filters);
    };
    WhenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
      EXPECT_EQ(dialog.nameFilters(), (QStringList{"*.ini (*.ini)", "All Files (*)"}));
      EXPECT_EQ(dialog.selectedNameFilter(), "*.ini");  // shown without its pattern
      EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
      EXPECT_EQ(dialog.acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      EXPECT_EQ(dialog.testOption(QFileDialog::DontConfirmOverwrite), c.save);
      EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
      if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        EXPECT_TRUE(name->text().isEmpty());
      }
      dialog.selectFile(chosen);
      static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(ask(), chosen.toStdString());
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(ask(), "");
    EXPECT_EQ(QDir::currentPath(), folder);
  }
}

TEST_F(MainWindowTest, ClipboardTakesEightBitText) {
  window->display().SetClipboard(
      "Correct \xB9"
      "1\nEnd_Oscillog");
  EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), u"Correct №1\nEnd_Oscillog");

  // In parts, each converted as it comes; the last part may run past the size.
  const std::vector<std::string_view> parts = {"\xC0\xFF", " \x80", "\xB9;9\nrest"};
  std::size_t next = 0;
  window->display().SetClipboardInParts(7, [&] { return parts[next++]; });
  EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), u"Ая Ђ№;9");

  // Parts that run out early leave the clipboard as it was.
  next = 0;
  window->display().SetClipboardInParts(
      20, [&] { return next < parts.size() ? parts[next++] : std::string_view(); });
  EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), u"Ая Ђ№;9");
}

// The window under a session: while an action runs, texts are painted at
// most every interval and clicks wait until it has ended.
TEST_F(MainWindowTest, BusyActionRepaintsPacedAndDefersClicks) {
  std::int64_t now = 1000;
  WindowSession session(window->display(), *window, [&] { return now; });
  Display& display = session.display();
  ActionsOf actions;
  session.SetActions(&actions);
  std::vector<std::string> log;
  int pumped = 0;

  actions.control_ = [&](int control) {
    log.push_back("start " + std::to_string(control));
    if (control != ctl::kReadButton) return true;
    display.SetBusy(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A click on "Reset" made meanwhile.
    QWidget* reset = W(ctl::kResetButton);
    const QPointF at = Centre(ctl::kResetButton);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QApplication::postEvent(reset, new QMouseEvent(type, at, reset->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::LeftButton, {}));
    }
    QTimer::singleShot(0, [&] { ++pumped; });

    now += WindowSession::kRepaintIntervalMs - 1;
    display.SetText(ctl::kDumpDisplay, "1");
    EXPECT_EQ(pumped, 0);  // too soon after the last repaint
    now += 1;
    display.SetText(ctl::kDumpDisplay, "2");
    EXPECT_EQ(pumped, 1);
    display.SetText(ctl::kDumpDisplay, "3");
    log.push_back("end 0");
    display.SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    return true;
  };

  Click(ctl::kReadButton);
  EXPECT_EQ(log, (std::vector<std::string>{"start 0", "end 0", "start 41"}));
}

// An action that runs until the user asks it to stop (as a capture of an
// endless oscillogram does), started by "2"; the user's input arrives while it
// polls, through the window's own events.
TEST_F(MainWindowTest, RunningActionStopsOnEscapeSameButtonExitOrCloseBox) {
  constexpr int kStarted = ctl::kOscillogramButton1 + 1;
  struct Case {
    const char* what;
    std::function<void()> input;
    std::vector<int> after;  // events handled after the action
    int closes;
  };
  const std::vector<Case> cases = {
      {"Escape", [&] { QTest::keyClick(W(ctl::kReadButton), Qt::Key_Escape); }, {}, 0},
      {"same button", [&] { Click(kStarted); }, {}, 0},
      {"Exit", [&] { Click(ctl::kExitButton); }, {ctl::kExitButton}, 0},
      {"close box", [&] { window->close(); }, {}, 1},
      // Other controls wait for the action; then Escape stops it.
      {"others wait",
       [&] {
         Click(ctl::kReadButton);
         Click(ctl::kBlockOption1 + 1);
         Click(ctl::kOscillogramButton1);
         QTest::keyClick(W(ctl::kReadButton), Qt::Key_Escape);
       },
       {ctl::kReadButton, ctl::kBlockOption1 + 1, ctl::kOscillogramButton1},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowSession session(window->display(), *window);
    Display& display = session.display();
    ActionsOf actions;
    session.SetActions(&actions);
    std::vector<int> handled;
    int polls = 0, inputAt = -1, stoppedAt = -1;
    actions.control_ = [&](int control) {
      handled.push_back(control);
      if (control != kStarted) return true;
      display.SetBusy(true);
      QTimer::singleShot(30, [&] {
        inputAt = polls;
        c.input();
        EXPECT_EQ(actions.closes, 0);  // nothing else runs before the action ends
      });
      for (polls = 0; polls < 5000; ++polls) {
        if (display.StopRequested()) {
          stoppedAt = polls;
          break;
        }
        QTest::qSleep(1);
      }
      display.SetBusy(false);
      return true;
    };
    Click(kStarted);
    // The stop is seen by the very poll that took the input in.
    EXPECT_EQ(stoppedAt, inputAt);
    std::vector<int> expected{kStarted};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(handled, expected);
    EXPECT_EQ(actions.closes, c.closes);
  }
  // The port list opened during an action shows the entries as they stand;
  // the program is asked to read them afresh only when it is idle.
  {
    WindowSession session(window->display(), *window);
    ActionsOf actions;
    session.SetActions(&actions);
    actions.control_ = [&](int) {
      window->PortCombo()->showPopup();
      window->PortCombo()->hidePopup();
      return true;
    };
    Click(kStarted);
    EXPECT_EQ(actions.listRefreshes, 0);
    window->PortCombo()->showPopup();
    window->PortCombo()->hidePopup();
    EXPECT_EQ(actions.listRefreshes, 1);
  }

  // Outside an action Escape does nothing, and the same button starts again.
  WindowSession session(window->display(), *window);
  ActionsOf actions;
  session.SetActions(&actions);
  std::vector<int> handled;
  actions.control_ = [&](int control) {
    handled.push_back(control);
    return true;
  };
  QTest::keyClick(W(ctl::kReadButton), Qt::Key_Escape);
  Click(kStarted);
  Click(kStarted);
  EXPECT_EQ(handled, (std::vector<int>{kStarted, kStarted}));
}

TEST_F(MainWindowTest, QuestionsDuringAnActionShowTheNormalPointer) {
  QtDisplay& display = window->display();
  window->SetBusyLook(true);
  WhenModalOpens<QMessageBox>([](QMessageBox& box) {
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    box.button(QMessageBox::Ok)->click();
  });
  display.ShowMessage("", text::kNoLink, MessageIcon::Error);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  WhenModalOpens<QFileDialog>([](QFileDialog& dialog) {
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    dialog.reject();
  });
  display.AskOpenFileName(text::kOpenDialogTitle, text::kOpenDialogFilters);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  window->SetBusyLook(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, AssistiveTechnologySeesEveryControlByName) {
  QAccessibleInterface* link = QAccessible::queryAccessibleInterface(W(ctl::kHomeLink));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), QString(text::kHomeLinkCaption));
  ASSERT_NE(link->actionInterface(), nullptr);
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(events, std::vector<int>{ctl::kHomeLink});

  const std::pair<int, const char*> named[] = {
      {ctl::kBlockOption1 + 1, "A_Index 1"},
      {ctl::kPortCombo, "Com"},
      {ctl::kReadButton, "Read"},
      {ctl::kFieldOptionFirst, "R_0"},
  };
  for (auto [control, name] : named) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(control));
    ASSERT_NE(a, nullptr) << control;
    EXPECT_EQ(a->text(QAccessible::Name), QString(name)) << control;
  }
  for (int option : {ctl::kBlockOption1, ctl::kFieldOptionLast}) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(W(option))->role(), QAccessible::RadioButton);
  }

  // The lines drawn with "|" and dashes are never read out; the captions are.
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind != ControlKind::kStaticText || spec.caption.empty()) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(spec.number));
    ASSERT_NE(a, nullptr) << spec.number;
    EXPECT_EQ(a->state().invisible, IsDecoration(spec.number)) << spec.number;
    EXPECT_EQ(a->text(QAccessible::Name).isEmpty(), IsDecoration(spec.number)) << spec.number;
  }
}

QStringList LabelsOf(QAccessibleInterface* a) {
  QStringList labels;
  for (const auto& [label, relation] : a->relations(QAccessible::Label)) {
    labels << label->text(QAccessible::Name);
  }
  return labels;
}

// A display is announced by the value it shows, and its caption is its label;
// a grid cell is described by its column and row.
TEST_F(MainWindowTest, AssistiveTechnologyReadsEveryValueShown) {
  QtDisplay& display = window->display();
  struct Case {
    int control;
    std::string shown;
    const char* label;        // labelled by
    const char* description;  // or described as
  };
  const Case cases[] = {
      {ctl::kUdDisplay, " 395", "Ud", ""},
      {ctl::kIdDisplay, " 2500", "Id", ""},
      {ctl::kPDisplay, " 12", "P", ""},
      {ctl::kFDisplay, " 1497", "f", ""},
      {ctl::kMIndexDisplay, " -1", "M_Index", ""},
      {ctl::kProductDisplay, " 2497.5", "Ud*Id*0.001=", ""},
      {ctl::kDumpDisplay, "52 0F 44", "USB Window", ""},
      {ctl::kSentCountDisplay, "53", "R:", ""},
      {ctl::kReceivedCountDisplay, "57", "T:", ""},
      {ctl::kConstantGridFirst + 1, "2500", "", "Sc_Id, Index 0"},
      {ctl::kConstantGridFirst + 6 * 3 + 5, "    4", "", "dIz, Index 3"},
      {ctl::kAdjustmentGridFirst + 2, "     7", "", "Id_2, A_Index 0"},
      {ctl::kAdjustmentGridFirst + 11 * 3 + 10, "     255", "", "Iz_A, A_Index 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(c.control));
    ASSERT_NE(a, nullptr);
    display.SetText(c.control, "old");
    display.SetText(c.control, c.shown);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromStdString(c.shown));
    EXPECT_EQ(LabelsOf(a), c.label[0] ? QStringList{c.label} : QStringList{});
    EXPECT_EQ(a->text(QAccessible::Description), QString(c.description));
  }

  // Every static text without a caption shows a value that is described.
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind != ControlKind::kStaticText || !spec.caption.empty()) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(spec.number));
    display.SetText(spec.number, "12");
    EXPECT_EQ(a->text(QAccessible::Name), "12") << spec.number;
    EXPECT_TRUE(!LabelsOf(a).isEmpty() || !a->text(QAccessible::Description).isEmpty())
        << spec.number;
  }
}

}  // namespace
}  // namespace qv
