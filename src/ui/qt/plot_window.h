#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/plot_source.h"
#include "plot/plot_session.h"
#include "ui/failure.h"
#include "ui/plot_viewer.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace qv {

class PlotCanvas;

// Reads a capture or section file the user picked for the plot.
using PlotFileReader = std::function<PlotFileRead(const std::string& path)>;

// The plot window: a window of its own, hidden until the program asks for a
// plot. It shows which files are plotted, the page selector, a toggle in its
// channel's colour for each channel (the legend), the overlay switch and file,
// how a comma is read, the picture, and the cursor, measurement and status
// texts as plain text for screen readers. Files are opened and exported
// through file dialogs; a file that cannot be read or written is reported in
// a message box, never passed over.
class PlotWindow : public QWidget, public PlotViewer {
 public:
  explicit PlotWindow(PlotFileReader readFile);
  ~PlotWindow() override;

  // Shows `request` (its overlay too, if it has one) and brings the window to
  // the front.
  void ShowPlot(const plot::PlotRequest& request) override;

  // What the buttons do once a file is chosen. The exports write the whole
  // file or nothing (a file already there stays as it was); they return the
  // failure instead of showing it.
  void OpenFile(const std::string& path);
  void OpenOverlayFile(const std::string& path);
  std::optional<Failure> ExportPng(const std::string& path) const;
  std::optional<Failure> ExportSvg(const std::string& path) const;
  std::optional<Failure> ExportCsv(const std::string& path) const;

  const plot::PlotSession& session() const { return session_; }
  PlotCanvas* canvas() const { return canvas_; }
  QComboBox* pageSelector() const { return pages_; }
  const std::vector<QCheckBox*>& channelToggles() const { return channelToggles_; }
  QCheckBox* overlayToggle() const { return overlay_; }
  QLabel* filesLabel() const { return files_; }
  QLabel* cursorLabel() const { return cursor_; }
  QLabel* measurementsLabel() const { return measurements_; }
  QLabel* statusLabel() const { return status_; }

 private:
  QWidget* BuildFileRow();
  QWidget* BuildViewRow();
  QWidget* BuildPicture();
  QWidget* BuildTexts();
  void ConnectControls();
  void RefreshAll();
  void RefreshPages();
  void RefreshChannels();
  void RefreshTexts();
  void ViewChanged();
  void AskOpenFile(bool overlay);
  void AskExport(const char* filter, const char* extension,
                 std::optional<Failure> (PlotWindow::*write)(const std::string&) const);
  void ShowFailure(const Failure& failure);

  PlotFileReader readFile_;
  plot::PlotSession session_;
  std::string path_;  // of the file shown, for the title and the dialogs
  QLabel* files_ = nullptr;
  QPushButton* openFile_ = nullptr;
  QComboBox* pages_ = nullptr;
  QPushButton* fitAll_ = nullptr;
  QComboBox* commaReading_ = nullptr;
  QPushButton* exportPng_ = nullptr;
  QPushButton* exportSvg_ = nullptr;
  QPushButton* exportCsv_ = nullptr;
  QHBoxLayout* channelRow_ = nullptr;
  std::vector<QCheckBox*> channelToggles_;
  QCheckBox* overlay_ = nullptr;
  QPushButton* overlayFile_ = nullptr;
  QStackedWidget* picture_ = nullptr;
  PlotCanvas* canvas_ = nullptr;
  QLabel* noNumbers_ = nullptr;
  QLabel* cursor_ = nullptr;
  QLabel* measurements_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace qv
