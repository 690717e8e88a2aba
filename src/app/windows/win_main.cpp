// The entry point of du-vozizir.exe, a program of the Windows subsystem. It
// takes "--plot FILE"; having no console to explain them on, it ignores
// other arguments, as it always has.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/program_arguments.h"
#include "app/windows/win_program.h"
#include "ui/win32/wide_text.h"

namespace {

// The arguments after the program's name, UTF-8.
std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return args;
  for (int k = 1; k < count; ++k) args.push_back(qv::WideToUtf8(words[k]));
  LocalFree(words);
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return qv::RunWindowsProgram(qv::ReadProgramArguments(CommandLineArguments()).plotFile);
}
