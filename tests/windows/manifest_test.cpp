// The application manifest, embedded here exactly as in du-vozizir.exe: the
// process gets version 6 of the common controls and per-monitor DPI awareness.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros
#endif
#include <windows.h>

#include "windows/wine.h"

namespace qv::test {
namespace {

// Version 6 is a side-by-side assembly: without the manifest's dependency the
// process gets the system folder's comctl32.dll (version 5), with it the one
// from the assembly's own folder.
TEST(ApplicationManifest, BringsCommonControlsVersion6) {
  ACTCTX_SECTION_KEYED_DATA redirect{};
  redirect.cbSize = sizeof(redirect);
  EXPECT_TRUE(FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       "comctl32.dll", &redirect));

  HMODULE comctl = LoadLibraryA("comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  char path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(comctl, path, MAX_PATH), 0u);
  std::string folder = path;
  for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(folder.find("microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::string::npos)
      << path;
}

std::wstring ManifestSetting(const wchar_t* space, const wchar_t* name) {
  wchar_t value[128] = {};
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, nullptr, space, name, value, 128, &written)) return L"";
  return value;
}

TEST(ApplicationManifest, DeclaresPerMonitorDpiAwareness) {
  EXPECT_EQ(
      ManifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
      L"PerMonitorV2, PerMonitor");
  // Windows before 10 (1607) read only this one.
  EXPECT_EQ(ManifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true/pm");
  // Wine calls every process per-monitor aware, manifest or not.
  if (!RunningUnderWine()) {
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
  }
}

}  // namespace
}  // namespace qv::test
