#include "link/device_port.h"

namespace qv {

namespace {

// Whatever was known of the device before belongs to the port as it was: the
// device behind a freshly opened port may be another one.
void ForgetDeviceBlocks(LinkState& link) {
  link.BlocksExchangedSinceOpen = false;
  link.journal.lastWholeRead.clear();
}

}  // namespace

IdentityLookup ByIdLinks(const std::string& byIdFolder) {
  return {[byIdFolder](const std::string& name) { return StableIdentity(name, byIdFolder); },
          ResolveIdentity, PortNameExists};
}

bool OpenDevicePort(LinkState& link, const std::string& name, const PortOpener& open,
                    const IdentityLookup& identities) {
  PortHandle port = open(name, kDeviceQueueSize, kDeviceQueueSize);
  if (!port) return false;
  link.DevicePort = std::move(port);
  link.DeviceName = name;
  link.DeviceIdentity = identities.identityOf ? identities.identityOf(name) : std::string();
  ForgetDeviceBlocks(link);
  return true;
}

bool EnsurePortOpen(LinkState& link, const std::string& name, const PortOpener& open,
                    const IdentityLookup& identities) {
  // A hang-up since the last exchange shows only in the next comm call: ask
  // the port (it never blocks) before trusting it with a command.
  if (link.DevicePort) link.DevicePort->BytesWaiting();
  if (link.DevicePort && !link.DevicePort->Failed()) return true;
  // The dead handle goes first: the open is exclusive, and on some systems
  // the device cannot come back under its name while the old handle lives.
  ClosePort(link.DevicePort);
  if (name.empty()) return false;
  PortHandle port = open(name, kDeviceQueueSize, kDeviceQueueSize);
  if (!port && !link.DeviceIdentity.empty() && identities.resolve &&
      !(identities.exists && identities.exists(name))) {
    const std::string node = identities.resolve(link.DeviceIdentity);
    if (!node.empty()) port = open(node, kDeviceQueueSize, kDeviceQueueSize);
  }
  link.DevicePort = std::move(port);
  if (!link.DevicePort) return false;
  ForgetDeviceBlocks(link);
  return true;
}

}  // namespace qv
