// The entry point of du-vozizir.exe, a program of the Windows subsystem. The
// command line is not read.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/windows/win_program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return qv::RunWindowsProgram();
}
