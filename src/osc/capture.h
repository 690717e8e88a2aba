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

// What a capture left behind, for a caller without a window to look at.
struct CaptureResult {
  std::uint64_t bytes = 0;                // what arrived and went into the capture file
  std::vector<std::string> sectionFiles;  // the section files written, in order
};

// Asks the device for oscillogram `n` (1 to 6) and copies the lines it sends
// into `folder` + "qv_<n>.txt" and onto the clipboard, then writes every
// section from "Correct" to "End_Oscillog" of the capture into a file of its
// own in `folder` (which ends with the separator). The capture ends at the
// n-th line beginning with "End"; or, with what arrived (the unfinished line
// included) and "t" after it in the file, after 525 empty polls, when the user
// asks the display to stop, or when the port has failed. Each file is written
// beside its name and replaces it only when complete. Shows NoLinkMessage
// when no port is open, a message when the capture file cannot be created
// (nothing is sent then), and one when a file cannot be written (the capture
// ends there).
CaptureResult CaptureOscillogram(int n, LinkState& link, Display& display, Sleeper& sleeper,
                                 const std::string& folder);

}  // namespace qv
