#pragma once

#include <string>

#include "osc/output_file.h"  // DefaultCaptureFolder

namespace qv {

class Display;
class Sleeper;
struct LinkState;

// Asks the device for oscillogram `n` (1 to 6) and copies the lines it sends
// into `folder` + "qv_<n>.txt" and onto the clipboard, then writes every
// section from "Correct" to "End_Oscillog" of the capture into a file of its
// own in `folder` (which ends with the separator). Shows NoLinkMessage when
// no port is open, and a message when the capture file cannot be created.
void CaptureOscillogram(int n, LinkState& link, Display& display, Sleeper& sleeper,
                        const std::string& folder);

}  // namespace qv
