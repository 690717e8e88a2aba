#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Display;
class Sleeper;
struct LinkState;

// The folder the oscillogram files go to, with its trailing separator:
// C:\tmp\ on Windows, /tmp/ elsewhere. The program never creates it.
std::string DefaultCaptureFolder();

// How a capture ended.
enum class CaptureEnd {
  NotStarted,      // no port open (NoLinkMessage shown): nothing was asked
  FileNotCreated,  // the capture file could not be created: nothing was sent
  Complete,        // the n-th line beginning with "End" arrived
  TimedOut,        // 525 empty polls in a row before it
  Stopped,         // the user (or a signal) asked the display to stop
  PortFailed,      // the port hung up: nothing more could come
  FileFailed,      // the capture file could not be written (message shown)
};

// What a capture left behind, for a caller without a window to look at.
struct CaptureResult {
  CaptureEnd end = CaptureEnd::NotStarted;
  std::uint64_t bytes = 0;                // the complete lines that went into the capture file
  int endLines = 0;                       // the complete lines beginning with "End"
  std::vector<std::string> sectionFiles;  // the section files written, in order
};

// Asks the device for oscillogram `n` (1 to 6) and copies the lines it sends
// into `folder` + "qv_<n>.txt" and onto the clipboard, then writes every
// section from "Correct" to "End_Oscillog" of the capture into a file of its
// own in `folder` (which ends with the separator). The capture ends at the
// n-th line beginning with "End"; or after 525 empty polls, when the user asks
// the display to stop, or when the port has failed, with the complete lines
// that arrived and "t" after them in the file. A line is complete at its LF:
// the unfinished last line goes to no file, no clipboard and no section, and
// only it is held in memory until then. Each file is written beside its name
// (as a hidden temporary file) and replaces it only when complete; such
// temporary files of this program older than a day, left in `folder` by a
// program that was killed, are removed first. Shows NoLinkMessage when no port
// is open, a message when the capture file cannot be created (nothing is sent
// then), and one when a file cannot be written (the capture ends there).
CaptureResult CaptureOscillogram(int n, LinkState& link, Display& display, Sleeper& sleeper,
                                 const std::string& folder);

}  // namespace qv
