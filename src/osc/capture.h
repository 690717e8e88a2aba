#pragma once

#include <string>

namespace qv {

class Display;
class Sleeper;
struct LinkState;

// The folder the oscillogram files go to, with its trailing separator:
// C:\tmp\ on Windows, /tmp/ elsewhere. The program never creates it.
std::string DefaultCaptureFolder();

// Asks the device for oscillogram `n` (1 to 6) and copies the lines it sends
// into `folder` + "qv_<n>.txt" and onto the clipboard, then writes every
// section from "Correct" to "End_Oscillog" of the capture into a file of its
// own in `folder` (which ends with the separator). Shows NoLinkMessage when
// no port is open, and a message when the capture file cannot be created.
void CaptureOscillogram(int n, LinkState& link, Display& display, Sleeper& sleeper,
                        const std::string& folder);

}  // namespace qv
