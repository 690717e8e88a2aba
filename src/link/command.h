#pragma once

#include <cstdint>
#include <span>

#include "link/link_state.h"

namespace qv {

// Sends one command to the device: first discards input still waiting from an
// earlier answer (the protocol has no framing, so a stale byte would shift the
// answer), counted as received, and forgets any line error reported so far,
// then writes `command`. SentCount grows by the bytes that really went out.
// Returns whether all of them did: a command cut short is a failed exchange
// whose answer is not to be trusted, and after a cut "T" the device may take
// the next command byte as block data. Needs an open DevicePort.
bool SendCommand(LinkState& link, std::span<const std::uint8_t> command);

}  // namespace qv
