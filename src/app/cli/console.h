#pragma once

// What qvctl needs from the console and the system, one file per platform.
namespace qv::cli {

// Ctrl+C, SIGTERM and SIGHUP (on Windows the console's events) only raise a
// flag that the command loops look at; the command then ends at the next safe
// point (a capture with its file complete), closing the port on its way out.
// Windows ends the process soon after a console is closed, maybe before that;
// a capture's temporary file left then is removed by a capture in that
// folder once it is a day old.
void InstallInterruptHandler();
bool InterruptRequested();
// Tests raise and clear it by hand.
void SetInterruptRequested(bool requested);

// Standard output and error take UTF-8 (the Windows console is switched to it).
void UseUtf8Console();

}  // namespace qv::cli
