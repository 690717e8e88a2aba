#pragma once

#include <functional>
#include <string>

#include "link/link_state.h"
#include "link/port_identity.h"
#include "link/serial_port.h"

namespace qv {

// Opens a port by name with the given queue sizes: OpenPort in the programs,
// fakes in tests.
using PortOpener = std::function<PortHandle(const std::string& name, int inQueue, int outQueue)>;

// Opens `name` as the device port. Only a successful open replaces
// link.DevicePort (the old port is closed after the new one opened); the name
// and the device's stable identity (`identities`) are then remembered in link.DeviceName and
// link.DeviceIdentity, for EnsurePortOpen. Connected is left to the caller.
// Like every open, it ends what was known of the device's blocks
// (link.BlocksExchangedSinceOpen, the journal's last whole read).
bool OpenDevicePort(LinkState& link, const std::string& name, const PortOpener& open,
                    const IdentityLookup& identities = ByIdLinks());

// Run before a device action sends anything. A port that hung up or went away
// (SerialPort::Failed) is closed and `name` (link.DeviceName, where the port
// was opened by OpenDevicePort) opened again; where that name no
// longer exists, the device's remembered identity is looked up in
// `identities` instead (a USB device plugged in again may get another node,
// or another COM number). True when link.DevicePort is
// open and usable, also when it never failed; false when nothing opened: the
// dead handle is gone then, nothing may be sent, and the next call tries again.
// A port opened again ends what was known of the device's blocks, as
// OpenDevicePort does: the device that came back may be another one.
bool EnsurePortOpen(LinkState& link, const std::string& name, const PortOpener& open,
                    const IdentityLookup& identities = ByIdLinks());

}  // namespace qv
