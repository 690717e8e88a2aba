#include "app/windows/win_program.h"

// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // before the headers that build on it
#include <commctrl.h>
#include <objbase.h>
// clang-format on

#include "app/application.h"
#include "app/window_session.h"
#include "app/windows/user_guide.h"
#include "ui/win32/main_window.h"

namespace qv {

WinProgram::WinProgram(const std::vector<std::string>& portsFirst, const std::string& captureFolder,
                       const std::string& userGuide)
    : window_(BuildMainWindow()) {
  // Without its window the program has nothing to show and nothing to do.
  if (!window_) return;
  // The guide as a plain path: the shell opens it in the browser, whatever
  // letters the user's folder has.
  application_ = StartWindowSession(window_->display(), sleeper_, journal_,
                                    {portsFirst, captureFolder, userGuide});

  window_->SetControlHandler([this](int control) { OnControl(control); });
  window_->SetPortListHandler([this] { application_->RefreshPortList(); });
  window_->SetCloseHandler([this] {
    application_->HandleCloseRequest();
    Quit();
  });
}

WinProgram::~WinProgram() {
  if (application_) application_->Shutdown();
}

void WinProgram::OnControl(int control) {
  if (quitting_) return;
  if (!RunControlAction(*application_, window_->display(), control)) Quit();
}

void WinProgram::Quit() {
  if (quitting_) return;
  quitting_ = true;
  application_->Shutdown();
  window_->EndLoop();
}

int WinProgram::Run() {
  if (window_ && !quitting_) window_->RunLoop();
  if (application_) application_->Shutdown();
  return 0;
}

int RunWindowsProgram() {
  // The shell's "open" wants COM on the thread that asks for it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  {
    WinProgram program({}, "", WriteUserGuide());
    program.Run();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace qv
