#include "app/gui/program.h"

#include <QApplication>

#include "app/application.h"
#include "app/gui/termination_signals.h"
#include "app/window_session.h"
#include "files/journal_file.h"
#include "link/sleeper.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

namespace qv {

struct Program::Parts {
  WindowFonts fonts = CreateWindowFonts();
  RealSleeper sleeper;
  FileJournal journal{DefaultJournalPath()};
};

Program::Program(const std::vector<std::string>& portsFirst, const std::string& captureFolder,
                 const std::string& userGuide, Sleeper* sleeper)
    : parts_(std::make_unique<Parts>()) {
  window_ = BuildMainWindow(parts_->fonts);
  Sleeper& pauses = sleeper != nullptr ? *sleeper : parts_->sleeper;
  application_ = StartWindowSession(window_->display(), pauses, parts_->journal,
                                    {portsFirst, captureFolder, userGuide});

  window_->SetControlHandler([this](int control) { OnControl(control); });
  window_->SetPortListHandler([this] { application_->RefreshPortList(); });
  window_->SetCloseHandler([this] {
    application_->HandleCloseRequest();
    Quit();
  });
  termination_ = std::make_unique<TerminationSignals>([this] { window_->close(); });
}

Program::~Program() {
  if (application_) application_->Shutdown();
}

void Program::OnControl(int control) {
  if (quitting_) return;
  if (!RunControlAction(*application_, window_->display(), control)) Quit();
}

void Program::Quit() {
  if (quitting_) return;
  quitting_ = true;
  application_->Shutdown();
  // exit(), not quit(): quit() first asks every window to close, and the
  // window turns that request into the close event that brought us here.
  // Outside the loop (nothing runs it yet) exit() would only make the next
  // modal dialog return at once.
  if (running_) QCoreApplication::exit(0);
}

int Program::Run() {
  running_ = true;
  if (!quitting_) QApplication::exec();
  running_ = false;
  application_->Shutdown();
  return 0;
}

int RunProgram(const std::vector<std::string>& portsFirst, const std::string& userGuide) {
  // The program takes no command line: Qt is given only a program name.
  static char name[] = "du-vozizir";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  QApplication qapp(argc, argv);
  Program program(portsFirst, "", userGuide);
  return program.Run();
}

}  // namespace qv
