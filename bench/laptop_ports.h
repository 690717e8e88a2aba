#pragma once

#include <vector>

#include "app/port_candidates.h"

namespace qv::bench {

// The port list of a technician's laptop: four Bluetooth ports (COM3..COM6)
// and two USB adapters (COM7, COM8). Opening any of the Bluetooth ones would
// make the system call its paired device, for seconds each.
inline std::vector<PortInfo> LaptopPorts() {
  std::vector<PortInfo> ports;
  for (const char* name : {"COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}) {
    PortInfo port;
    port.name = name;
    port.bluetooth = ports.size() < 4;
    port.description = port.bluetooth ? "Standard Serial over Bluetooth link" : "USB Serial Port";
    ports.push_back(port);
  }
  return ports;
}

}  // namespace qv::bench
