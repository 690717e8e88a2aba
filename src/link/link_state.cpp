/*
 * Shows and resets the link's byte counters and raises the message for actions that need a port
 * while none is open.
 */
#include "link/link_state.h"

#include <string>

#include "ui/controls.h"
#include "ui/display.h"

namespace qv {

void ShowCounters(const LinkState& link, Display& display) {
  display.SetText(ctl::kReceivedCountDisplay, std::to_string(link.ReceivedCount));
  display.SetText(ctl::kSentCountDisplay, std::to_string(link.SentCount));
}

void ClearCounters(LinkState& link, Display& display) {
  link.ReceivedCount = 0;
  link.SentCount = 0;
  ShowCounters(link, display);
  display.SetText(ctl::kDumpDisplay, "   ");
}

void ShowNoLinkMessage(Display& display) {
  // NoLink carries no text of its own.
  display.ShowFailure({FailureKind::NoLink, ""});
}

}  // namespace qv
