#include "app/windows/win_program.h"

// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // before the headers that build on it
#include <commctrl.h>
#include <objbase.h>
// clang-format on

#include "app/plot_source.h"
#include "app/window_application.h"
#include "app/windows/user_guide.h"
#include "ui/win32/main_window.h"
#include "ui/win32/plot_window.h"

namespace qv {

WinProgram::WinProgram(const std::vector<std::string>& portsFirst, const std::string& captureFolder,
                       const std::string& userGuide, const std::string& plotFile,
                       Sleeper* sleeper, const SystemPortLister& systemPorts)
    : window_(BuildMainWindow()) {
  // Without its window the program has nothing to show and nothing to do.
  if (!window_) return;
  plotWindow_ = std::make_unique<Win32PlotWindow>(&ReadPlotFile);
  WindowSessionSetup setup{.portsFirst = portsFirst,
                           .captureFolder = captureFolder,
                           .userGuide = userGuide,
                           .systemPorts = systemPorts,
                           .plotViewer = plotWindow_.get(),
                           .plotFile = plotFile};
  session_ = std::make_unique<WindowApplication>(
      window_->display(), *window_, sleeper ? *sleeper : sleeper_, journal_, setup);
}

WinProgram::~WinProgram() = default;

int WinProgram::Run() {
  return session_ ? session_->Run() : 0;
}

Application* WinProgram::application() {
  return session_ ? &session_->application() : nullptr;
}

int RunWindowsProgram(const std::string& plotFile) {
  // The shell's "open" wants COM on the thread that asks for it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  {
    // The guide as a plain path, not a file:// URL: the shell opens it in the
    // browser whatever letters the user's folder has.
    WinProgram program({}, "", WriteUserGuide(), plotFile);
    program.Run();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace qv
