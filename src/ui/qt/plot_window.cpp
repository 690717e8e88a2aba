/*
 * Builds the plot window and keeps its widgets in step with session_, which holds the plot itself.
 * The constructor assembles the rows of controls, a stacked picture (the canvas, or the status
 * text when there are no numbers) and the text labels, then wires the controls. Each control
 * passes its change to session_ and then refreshes: RefreshAll rebuilds the page list, channel
 * toggles, overlay switch and comma selector from the session, while RefreshTexts only rewrites
 * the labels and picks the picture. Files come in through readFile_, and failures are shown in a
 * message box. Exports render from the session at the canvas's size and write through a QSaveFile.
 */
#include "ui/qt/plot_window.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStringList>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/qt/dialog_filters.h"
#include "ui/qt/plot_canvas.h"
#include "ui/qt/plot_painter.h"

namespace qv {
namespace {

// The size is passed explicitly, so a zero byte inside the text does not cut it short.
QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The comma readings in the order of the selector's entries.
constexpr plot::CommaReading kReadings[] = {plot::CommaReading::Automatic,
                                            plot::CommaReading::DecimalComma,
                                            plot::CommaReading::FieldSeparator};

// The dialogs' "|"-separated filter list as QFileDialog takes it.
QString QtFilters(const char* filterList) {
  QStringList filters;
  for (const std::string& filter : ToQtNameFilters(filterList)) filters << Utf8(filter);
  // QFileDialog takes one string with ";;" between filters.
  return filters.join(QStringLiteral(";;"));
}

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setAutoDefault(false);
  return button;
}

// A label for a text that changes: the text is its accessible name, so a
// screen reader reads what it says; `role` describes what the text is. The
// keyboard reaches it (Tab) and can select from it.
QLabel* NewReadableText(const char* role, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAccessibleDescription(QString::fromUtf8(role));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setFocusPolicy(Qt::StrongFocus);
  return label;
}

// A 12-by-12 square in the channel's colour, used as its toggle's icon so the toggles double as
// the legend.
QIcon ColourMark(plot::Rgb colour) {
  QPixmap mark(12, 12);
  mark.fill(QColor(colour.r, colour.g, colour.b));
  return QIcon(mark);
}

// Writes `bytes` to `path` through a temporary file renamed into place, so a
// failed write leaves no half file and an earlier file as it was.
std::optional<Failure> WriteWholeFile(const std::string& path, const QByteArray& bytes) {
  QSaveFile file(Utf8(path));
  // A file that cannot be opened counts as not created. A short write or a failed commit counts as
  // a failed write, and the uncommitted temporary file is discarded.
  if (!file.open(QIODevice::WriteOnly)) return Failure{FailureKind::CreateFileFailed, path};
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    return Failure{FailureKind::WriteFileFailed, path};
  }
  return std::nullopt;
}

}  // namespace

// ConnectControls must come after every Build call, since its connections use the pointers those
// calls set. RefreshAll must come last, so every control starts out matching the session.
PlotWindow::PlotWindow(PlotFileReader readFile) : QWidget(nullptr), readFile_(std::move(readFile)) {
  setWindowTitle(QString::fromUtf8(text::kPlotWindowTitle));
  auto* layout = new QVBoxLayout(this);
  files_ = NewReadableText(text::kPlotFiles, this);
  layout->addWidget(files_);
  layout->addWidget(BuildFileRow());
  layout->addWidget(BuildViewRow());
  // Stretch 1 gives the picture all the height the other rows do not need.
  layout->addWidget(BuildPicture(), 1);
  layout->addWidget(BuildTexts());
  ConnectControls();
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  resize(960, 720);
  RefreshAll();
}

PlotWindow::~PlotWindow() = default;

QWidget* PlotWindow::BuildFileRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  openFile_ = NewButton(text::kPlotOpenFile, row);
  auto* pageCaption = new QLabel(QString::fromUtf8(text::kPlotPage), row);
  pages_ = new QComboBox(row);
  pages_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  pageCaption->setBuddy(pages_);
  pages_->setAccessibleName(QString::fromUtf8(text::kPlotPage));
  auto* commaCaption = new QLabel(QString::fromUtf8(text::kPlotCommaReading), row);
  commaReading_ = new QComboBox(row);
  for (const char* entry : {text::kPlotCommaAutomatic, text::kPlotCommaDecimal,
                            text::kPlotCommaSeparator}) {
    commaReading_->addItem(QString::fromUtf8(entry));
  }
  commaCaption->setBuddy(commaReading_);
  commaReading_->setAccessibleName(QString::fromUtf8(text::kPlotCommaReading));
  exportPng_ = NewButton(text::kPlotSavePng, row);
  exportSvg_ = NewButton(text::kPlotSaveSvg, row);
  exportCsv_ = NewButton(text::kPlotSaveCsv, row);
  // Widgets are added in the order they stand from left to right. The stretch then pushes the
  // three export buttons to the right edge.
  for (QWidget* widget : {static_cast<QWidget*>(openFile_), static_cast<QWidget*>(pageCaption),
                          static_cast<QWidget*>(pages_), static_cast<QWidget*>(commaCaption),
                          static_cast<QWidget*>(commaReading_)}) {
    layout->addWidget(widget);
  }
  layout->addStretch(1);
  for (QPushButton* button : {exportPng_, exportSvg_, exportCsv_}) layout->addWidget(button);
  return row;
}

QWidget* PlotWindow::BuildViewRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  fitAll_ = NewButton(text::kPlotFitAll, row);
  layout->addWidget(fitAll_);
  layout->addWidget(new QLabel(QString::fromUtf8(text::kPlotChannels), row));
  channelRow_ = new QHBoxLayout;
  // Once added here, channelRow_->parentWidget() is row, which RefreshChannels uses as the parent
  // of the toggles it creates.
  layout->addLayout(channelRow_);
  layout->addStretch(1);
  overlay_ = new QCheckBox(QString::fromUtf8(text::kPlotOverlay), row);
  overlayFile_ = NewButton(text::kPlotOpenOverlay, row);
  layout->addWidget(overlay_);
  layout->addWidget(overlayFile_);
  return row;
}

QWidget* PlotWindow::BuildPicture() {
  picture_ = new QStackedWidget(this);
  // The canvas is given session_ and calls ViewChanged whenever its keys or pointer change what is
  // shown.
  canvas_ = new PlotCanvas(session_, [this] { ViewChanged(); }, picture_);
  canvas_->setAccessibleName(QString::fromUtf8(text::kPlotCanvas));
  canvas_->setAccessibleDescription(QString::fromUtf8(text::kPlotCanvasHelp));
  // Instead of an empty frame: the status text says why there is no plot.
  noNumbers_ = NewReadableText(text::kPlotStatus, picture_);
  noNumbers_->setAlignment(Qt::AlignCenter);
  // The canvas and the status text share one place; RefreshTexts picks between them by widget, not
  // by index.
  picture_->addWidget(canvas_);
  picture_->addWidget(noNumbers_);
  return picture_;
}

QWidget* PlotWindow::BuildTexts() {
  auto* texts = new QWidget(this);
  auto* layout = new QVBoxLayout(texts);
  layout->setContentsMargins(0, 0, 0, 0);
  status_ = NewReadableText(text::kPlotStatus, texts);
  cursor_ = NewReadableText(text::kPlotCursors, texts);
  // Room for both cursors and their difference, so that placing a cursor
  // does not shrink the picture under the pointer.
  cursor_->setMinimumHeight(3 * cursor_->fontMetrics().lineSpacing());
  cursor_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  measurements_ = NewReadableText(text::kPlotMeasurements, texts);
  for (QLabel* label : {status_, cursor_, measurements_}) layout->addWidget(label);
  return texts;
}

void PlotWindow::ConnectControls() {
  connect(openFile_, &QPushButton::clicked, this, [this] { AskOpenFile(false); });
  connect(overlayFile_, &QPushButton::clicked, this, [this] { AskOpenFile(true); });
  // activated is emitted only on a user's choice, never by setCurrentIndex, so the refresh below
  // does not trigger it again.
  connect(pages_, &QComboBox::activated, this, [this](int page) {
    session_.ShowPage(static_cast<std::size_t>(page));
    RefreshAll();
  });
  connect(commaReading_, &QComboBox::activated, this, [this](int entry) {
    // The entry index works as an index into kReadings because BuildFileRow adds the entries in
    // the same order.
    session_.SetCommaReading(kReadings[entry]);
    RefreshAll();
  });
  // Fitting and the overlay switch change only the view, not the pages or channels, so the labels
  // and canvas are all that need refreshing.
  connect(fitAll_, &QPushButton::clicked, this, [this] {
    session_.FitAll();
    RefreshTexts();
  });
  connect(overlay_, &QCheckBox::toggled, this, [this](bool shown) {
    session_.SetOverlayShown(shown);
    RefreshTexts();
  });
  connect(exportPng_, &QPushButton::clicked, this,
          [this] { AskExport(text::kPlotPngFilters, ".png", &PlotWindow::ExportPng); });
  connect(exportSvg_, &QPushButton::clicked, this,
          [this] { AskExport(text::kPlotSvgFilters, ".svg", &PlotWindow::ExportSvg); });
  connect(exportCsv_, &QPushButton::clicked, this,
          [this] { AskExport(text::kPlotCsvFilters, ".csv", &PlotWindow::ExportCsv); });
}

void PlotWindow::ShowPlot(const plot::PlotRequest& request) {
  // path_ is set first so that RefreshAll puts the new file's name in the title. The request's
  // overlay, even an empty one, replaces the current overlay.
  path_ = request.path;
  session_.Open(request.text, request.path);
  session_.SetOverlay(request.overlayText, request.overlayPath);
  RefreshAll();
  show();
  raise();
  activateWindow();
  // Focus goes to the canvas so its keys work at once.
  canvas_->setFocus();
}

void PlotWindow::OpenFile(const std::string& path) {
  // The reader gives a failure, a request, or neither; with neither, nothing changes.
  PlotFileRead read = readFile_(path);
  if (read.failure) return ShowFailure(*read.failure);
  if (!read.request) return;
  // The overlay shown stays: a file picked here brings none of its own.
  path_ = read.request->path;
  // The path was copied into path_ above because it is moved into the session here.
  session_.Open(std::move(read.request->text), std::move(read.request->path));
  RefreshAll();
}

void PlotWindow::OpenOverlayFile(const std::string& path) {
  PlotFileRead read = readFile_(path);
  if (read.failure) return ShowFailure(*read.failure);
  if (!read.request) return;
  session_.SetOverlay(std::move(read.request->text), std::move(read.request->path));
  // Switched on so that the new overlay is visible at once; RefreshAll then ticks the switch to
  // match.
  session_.SetOverlayShown(true);
  RefreshAll();
}

void PlotWindow::RefreshAll() {
  // For example, path_ "/data/run.csv" gives "run.csv — " followed by the window title, and an
  // empty path_ gives the title alone.
  const QString name = QFileInfo(Utf8(path_)).fileName();
  const QString title = QString::fromUtf8(text::kPlotWindowTitle);
  setWindowTitle(name.isEmpty() ? title : name + QStringLiteral(" — ") + title);
  RefreshPages();
  RefreshChannels();
  {
    // Without the blocker, setChecked would emit toggled and feed the value back through
    // SetOverlayShown.
    const QSignalBlocker quiet(overlay_);
    overlay_->setEnabled(session_.HasOverlay());
    // Ticked only when there is an overlay and it is shown; without an overlay the switch is also
    // disabled.
    overlay_->setChecked(session_.HasOverlay() && session_.OverlayShown());
  }
  for (int entry = 0; entry < static_cast<int>(std::size(kReadings)); ++entry) {
    if (kReadings[entry] == session_.Reading()) commaReading_->setCurrentIndex(entry);
  }
  RefreshTexts();
}

void PlotWindow::RefreshPages() {
  // Its signals stay blocked while the list is cleared and refilled, so no partial state is
  // reported.
  const QSignalBlocker quiet(pages_);
  pages_->clear();
  for (const std::string& page : session_.PageNames()) pages_->addItem(Utf8(page));
  pages_->setCurrentIndex(static_cast<int>(session_.Page()));
  // A single page leaves nothing to choose, so the selector is disabled.
  pages_->setEnabled(session_.PageCount() > 1);
}

void PlotWindow::RefreshChannels() {
  // Deleting a toggle removes it from its layout and drops its connection, so the old channel
  // indexes captured below stop being used.
  for (QCheckBox* toggle : channelToggles_) delete toggle;
  channelToggles_.clear();
  const std::vector<plot::ChannelEntry> channels = session_.Channels();
  for (std::size_t channel = 0; channel < channels.size(); ++channel) {
    auto* toggle = new QCheckBox(Utf8(channels[channel].name), channelRow_->parentWidget());
    toggle->setIcon(ColourMark(channels[channel].color));
    toggle->setChecked(channels[channel].shown);
    // The channel index is captured by value. It stays correct only until the next
    // RefreshChannels, which rebuilds every toggle.
    connect(toggle, &QCheckBox::toggled, this, [this, channel](bool shown) {
      session_.SetChannelShown(channel, shown);
      RefreshTexts();
    });
    channelRow_->addWidget(toggle);
    channelToggles_.push_back(toggle);
  }
  // New widgets join the end of the Tab order; these belong between "fit
  // all" and the overlay switch, where they stand.
  QWidget* before = fitAll_;
  // With two channels this chains "fit all", toggle 0, toggle 1, then the overlay switch.
  for (QCheckBox* toggle : channelToggles_) {
    QWidget::setTabOrder(before, toggle);
    before = toggle;
  }
  QWidget::setTabOrder(before, overlay_);
}

void PlotWindow::RefreshTexts() {
  files_->setText(Utf8(session_.FilesText()));
  const QString status = Utf8(session_.StatusText());
  const bool numbers = session_.HasNumbers();
  // The status text goes to just one label: into the picture's place when there are no numbers,
  // below the picture otherwise.
  picture_->setCurrentWidget(numbers ? static_cast<QWidget*>(canvas_) : noNumbers_);
  noNumbers_->setText(numbers ? QString() : status);
  status_->setText(numbers ? status : QString());
  // Hidden when empty or when the picture shows it, so it takes no room.
  status_->setVisible(numbers && !status.isEmpty());
  cursor_->setText(Utf8(session_.CursorText()));
  measurements_->setText(Utf8(session_.MeasurementsText()));
  // Schedules a repaint, so the canvas draws from the session's current state.
  canvas_->update();
}

void PlotWindow::ViewChanged() {
  // Page Up and Page Down on the picture change the page, and with it the
  // channels; the other keys only change the view.
  if (pages_->currentIndex() != static_cast<int>(session_.Page())) return RefreshAll();
  RefreshTexts();
}

void PlotWindow::AskOpenFile(bool overlay) {
  const QString path = QFileDialog::getOpenFileName(
      this, QString::fromUtf8(text::kOpenDialogTitle), QFileInfo(Utf8(path_)).path(),
      QtFilters(text::kPlotOpenFilters));
  // An empty name means the dialog was cancelled.
  if (path.isEmpty()) return;
  if (overlay) return OpenOverlayFile(path.toStdString());
  OpenFile(path.toStdString());
}

void PlotWindow::AskExport(const char* filter, const char* extension,
                           std::optional<Failure> (PlotWindow::*write)(const std::string&) const) {
  const QFileInfo shown(Utf8(path_));
  // The suggestion keeps the shown file's folder and name with a new extension. For example,
  // "/data/run.csv" with ".png" becomes "/data/run.png".
  const QString suggested = shown.path() + QLatin1Char('/') + shown.completeBaseName() +
                            QLatin1String(extension);
  const QString path = QFileDialog::getSaveFileName(
      this, QString::fromUtf8(text::kSaveDialogTitle), suggested, QtFilters(filter));
  if (path.isEmpty()) return;
  // write is one of the three Export methods, called on this window; any failure it returns is
  // shown here.
  if (std::optional<Failure> failure = (this->*write)(path.toStdString())) ShowFailure(*failure);
}

std::optional<Failure> PlotWindow::ExportPng(const std::string& path) const {
  // The image is the canvas's size and has no alpha channel, and the frame is laid out for exactly
  // those pixels.
  QImage image(canvas_->size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    PaintDrawList(painter, session_.Frame(image.width(), image.height()));
  }
  QByteArray bytes;
  // Encoded into memory first, so a failed encoding leaves no file behind and is reported as a
  // write failure for the chosen path.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return Failure{FailureKind::WriteFileFailed, path};
  return WriteWholeFile(path, bytes);
}

std::optional<Failure> PlotWindow::ExportSvg(const std::string& path) const {
  // Sized like the canvas, so the SVG matches what is on screen.
  const std::string svg = session_.Svg(canvas_->width(), canvas_->height());
  return WriteWholeFile(path, QByteArray::fromStdString(svg));
}

std::optional<Failure> PlotWindow::ExportCsv(const std::string& path) const {
  return WriteWholeFile(path, QByteArray::fromStdString(session_.Csv()));
}

void PlotWindow::ShowFailure(const Failure& failure) {
  const WindowText message = WindowMessage(failure);
  // Only an error gets the critical icon. Plain text keeps file names from being read as markup.
  QMessageBox box(message.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  Utf8(message.title), Utf8(message.text), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace qv
