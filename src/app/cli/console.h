#pragma once

// What qvctl needs from the console and the system, one file per platform.
namespace qv::cli {

// Ctrl+C, SIGTERM and SIGHUP (on Windows the console's events) only raise a
// flag that the command loops look at; the command then ends at the next safe
// point (a capture with its file complete), closing the port on its way out.
// Windows ends the process once the handler of a console close, logoff or
// shutdown returns, so that handler waits (up to 4.5 s, within the system's
// 5 s) for the command to call MarkCommandFinished; a capture's temporary
// file left by a harder end is removed by a capture in that folder once it is
// a day old.
void InstallInterruptHandler();
void MarkCommandFinished();
bool InterruptRequested();
// Tests raise and clear it by hand.
void SetInterruptRequested(bool requested);

// Standard output and error take UTF-8 (the Windows console is switched to it).
void UseUtf8Console();

}  // namespace qv::cli
