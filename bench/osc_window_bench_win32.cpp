// The oscillogram capture through the Windows program's real window, as a
// user starts it: the port chosen in the list, the oscillogram button
// clicked; the capture file, the sections and the clipboard made as usual.
// Prints the time, the rate and the growth of the process's peak working set
// (which holds the capture's file buffers, the clipboard's copy and its
// conversion). Run by scripts/test-windows.sh --bench, which serves the
// oscillogram on a COM port of its Wine prefix.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/win_program.h"
#include "ui/controls.h"
#include "ui/win32/main_window.h"

namespace {

constexpr int kOscillogram = 6;  // the button of oscillogram 6

std::size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Chooses `port` in the window's list as the user does.
bool ChoosePort(qv::Win32Window& window, const std::string& port) {
  HWND combo = window.Control(qv::ctl::kPortCombo);
  window.display().AddPortEntry(port);
  const std::wstring wide(port.begin(), port.end());
  const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(wide.c_str()));
  if (index == CB_ERR) return false;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(qv::ctl::kPortCombo, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  DrainMessages();
  return true;
}

int Usage(int status) {
  std::fprintf(status == 0 ? stdout : stderr,
               "usage: osc_window_bench [--help]\n"
               "  captures oscillogram %d through the window from the port named by\n"
               "  QV_BENCH_OSC_PORT (scripts/test-windows.sh --bench serves it)\n",
               kOscillogram);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return Usage(std::string(argv[1]) == "--help" ? 0 : 2);
  const char* port = std::getenv("QV_BENCH_OSC_PORT");
  if (port == nullptr || *port == '\0') {
    std::fprintf(stderr, "QV_BENCH_OSC_PORT names no port: run scripts/test-windows.sh --bench\n");
    return 1;
  }
  const auto folder = std::filesystem::temp_directory_path() /
                      ("qv-osc-window-bench-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  int status = 1;
  {
    qv::WinProgram program({}, folder.string() + "\\");
    qv::Win32Window* window = program.window();
    if (window != nullptr && ChoosePort(*window, port)) {
      const std::size_t peakBefore = PeakWorkingSet();
      const auto start = std::chrono::steady_clock::now();
      SendMessageW(window->Control(qv::ctl::kOscillogramButton1 + kOscillogram - 1), BM_CLICK, 0,
                   0);
      DrainMessages();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::error_code error;
      const auto bytes = std::filesystem::file_size(
          folder / ("qv_" + std::to_string(kOscillogram) + ".txt"), error);
      if (!error && bytes > 0) {
        const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
        std::printf(
            "capture through the window: %ju bytes in %.3f s, %.2f MiB/s, peak working set "
            "+%.1f MiB (%.2f x size)\n",
            static_cast<std::uintmax_t>(bytes), seconds, mib / seconds,
            static_cast<double>(PeakWorkingSet() - peakBefore) / (1024.0 * 1024.0),
            static_cast<double>(PeakWorkingSet() - peakBefore) / static_cast<double>(bytes));
        status = 0;
      } else {
        std::fprintf(stderr, "no capture file was written\n");
      }
    } else {
      std::fprintf(stderr, "the window could not choose %s\n", port);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
