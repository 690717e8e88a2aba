/*
 * Builds and runs the Qt window program. Program owns the fonts, a real sleeper and the journal in
 * Parts, builds the main window, and creates the WindowApplication that drives it. RunProgram
 * creates the QApplication before the Program, since Qt widgets need one to exist first.
 */
#include "app/gui/program.h"

#include <QApplication>

#include "app/gui/termination_signals.h"
#include "app/window_application.h"
#include "files/journal_file.h"
#include "link/sleeper.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

namespace qv {

struct Program::Parts {
  // Members are built in declaration order, so the fonts exist before BuildMainWindow uses them.
  WindowFonts fonts = CreateWindowFonts();
  RealSleeper sleeper;
  FileJournal journal{DefaultJournalPath()};
};

Program::Program(const std::vector<std::string>& portsFirst, const std::string& captureFolder,
                 const std::string& userGuide, Sleeper* sleeper, const std::string& plotFile)
    : parts_(std::make_unique<Parts>()) {
  window_ = BuildMainWindow(parts_->fonts);
  // A sleeper passed in takes the place of the real one; with null the pauses use Parts'
  // RealSleeper.
  Sleeper& pauses = sleeper != nullptr ? *sleeper : parts_->sleeper;
  WindowSessionSetup setup{.portsFirst = portsFirst,
                           .captureFolder = captureFolder,
                           .userGuide = userGuide,
                           .plotViewer = nullptr,
                           .plotFile = plotFile};
  // window_ and parts_ exist before session_, which takes references to the window, its display
  // and the journal.
  session_ = std::make_unique<WindowApplication>(window_->display(), *window_, pauses,
                                                 parts_->journal, setup);
  // A termination signal closes the window.
  termination_ = std::make_unique<TerminationSignals>([this] { window_->close(); });
}

Program::~Program() = default;

int Program::Run() {
  return session_->Run();
}

Application& Program::application() {
  return session_->application();
}

int RunProgram(const std::vector<std::string>& portsFirst, const std::string& userGuide,
               const std::string& plotFile) {
  // The program takes no command line: Qt is given only a program name.
  static char name[] = "du-vozizir";
  // static, because Qt requires argc and argv to stay valid for as long as the QApplication lives.
  static char* argv[] = {name, nullptr};
  int argc = 1;
  QApplication qapp(argc, argv);
  // An empty capture folder is passed.
  Program program(portsFirst, "", userGuide, nullptr, plotFile);
  return program.Run();
}

}  // namespace qv
