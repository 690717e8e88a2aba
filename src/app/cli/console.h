#pragma once

// What qvctl needs from the console and the system, one file per platform.
namespace qv::cli {

// Ctrl+C (and on Windows the console's close and break events) only raise a
// flag that the command loops look at; the command then ends at the next safe
// point, closing the port on its way out.
void InstallInterruptHandler();
bool InterruptRequested();
// Tests raise and clear it by hand.
void SetInterruptRequested(bool requested);

// Standard output and error take UTF-8 (the Windows console is switched to it).
void UseUtf8Console();

}  // namespace qv::cli
