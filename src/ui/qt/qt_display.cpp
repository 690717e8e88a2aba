#include "ui/qt/qt_display.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "ui/qt/cp1251.h"
#include "ui/qt/dialog_filters.h"
#include "ui/qt/hyperlink.h"
#include "ui/qt/main_window.h"

namespace qv {
namespace {

// QChar is one UTF-16 unit, so the text is converted straight into the
// QString's own storage, with no second copy on the way.
char16_t* Units(QString& text) {
  return reinterpret_cast<char16_t*>(text.data());
}

QString FromCp1251(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  Cp1251ToUtf16(bytes, Units(text));
  return text;
}

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

// While the program is busy it still asks the user now and then (a failure
// message, a file name); the pointer must not say "wait" over the question.
class NormalPointer {
 public:
  explicit NormalPointer(bool busy) : busy_(busy) {
    if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalPointer() {
    if (busy_) QApplication::restoreOverrideCursor();
  }
  NormalPointer(const NormalPointer&) = delete;
  NormalPointer& operator=(const NormalPointer&) = delete;

 private:
  bool busy_;
};

}  // namespace

QString ShownText(const std::string& bytes) {
  QString text = FromCp1251(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QtDisplay::QtDisplay(MainWindow& window) : window_(window) {}

void QtDisplay::SetText(int control, const std::string& text) {
  QWidget* widget = window_.Control(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ShownText(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ShownText(text));
  } else if (auto* link = dynamic_cast<Hyperlink*>(widget)) {
    link->setText(ShownText(text));
  }
}

void QtDisplay::ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) {
  // An empty title is shown blank: the window system would be given the
  // program's name in its place, and a single blank is a title of its own.
  const QString shownTitle = title.empty() ? QStringLiteral(" ") : FromUtf8(title);
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  shownTitle, FromUtf8(text), QMessageBox::Ok, &window_);
  box.setTextFormat(Qt::PlainText);
  NormalPointer pointer(window_.busyLook());
  box.exec();
}

std::string QtDisplay::AskOpenFileName(const std::string& title, const std::string& filters) {
  return AskFileName(false, title, filters);
}

std::string QtDisplay::AskSaveFileName(const std::string& title, const std::string& filters) {
  return AskFileName(true, title, filters);
}

std::string QtDisplay::AskFileName(bool save, const std::string& title,
                                   const std::string& filters) {
  QFileDialog dialog(&window_, FromUtf8(title));
  QStringList nameFilters;
  for (const auto& filter : ToQtNameFilters(filters)) nameFilters << FromUtf8(filter);
  dialog.setNameFilters(nameFilters);
  if (!nameFilters.isEmpty()) dialog.selectNameFilter(nameFilters.front());
  // The list shows the display texts alone, as the filter list names them.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // The program adds the extension itself; the open dialog takes a name that
  // does not exist yet and lets the loader report it.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
  }
  NormalPointer pointer(window_.busyLook());
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

void QtDisplay::SetClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(FromCp1251(text));
}

// Each part is converted as it comes: the 8-bit whole never exists here.
void QtDisplay::SetClipboardInParts(std::size_t size,
                                    const std::function<std::string_view()>& nextPart) {
  QString text(static_cast<qsizetype>(size), Qt::Uninitialized);
  std::size_t filled = 0;
  while (filled < size) {
    const std::string_view part = nextPart().substr(0, size - filled);
    if (part.empty()) return;
    Cp1251ToUtf16(part, Units(text) + filled);
    filled += part.size();
  }
  QGuiApplication::clipboard()->setText(text);
}

bool QtDisplay::OpenUrl(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(FromUtf8(url)));
}

void QtDisplay::AddPortEntry(const std::string& name) {
  AddDescribedPortEntry(name, {});
}

// The entry's own text is the name (what the closed box shows, what is
// selected and opened); the open list and assistive technology read the
// name with the description.
void QtDisplay::AddDescribedPortEntry(const std::string& name, const std::string& description) {
  QComboBox* combo = window_.PortCombo();
  if (combo == nullptr) return;
  const QString shownName = FromCp1251(name);
  combo->addItem(shownName);
  if (!description.empty()) {
    combo->setItemData(combo->count() - 1,
                       shownName + QStringLiteral(" \u2014 ") + FromUtf8(description),
                       Qt::AccessibleTextRole);
  }
  // Port names may be far longer than the closed box; the open list shows
  // them whole.
  QAbstractItemView* list = combo->view();
  const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                     combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  list->setMinimumWidth(std::max(list->minimumWidth(), needed));
  window_.FitPortComboToEntries();
}

void QtDisplay::ClearPortEntries() {
  QComboBox* combo = window_.PortCombo();
  if (combo == nullptr) return;
  combo->clear();
  window_.FitPortComboToEntries();
}

void QtDisplay::SelectPortEntry(int index) {
  QComboBox* combo = window_.PortCombo();
  if (combo == nullptr || index < 0 || index >= combo->count()) return;
  combo->setCurrentIndex(index);
}

std::string QtDisplay::SelectedPortEntry() {
  QComboBox* combo = window_.PortCombo();
  if (combo == nullptr || combo->currentIndex() < 0) return {};
  return Utf16ToCp1251(combo->currentText().toStdU16String());
}

}  // namespace qv
