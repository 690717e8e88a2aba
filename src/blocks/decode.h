#pragma once

#include "blocks/block_state.h"
#include "link/link_state.h"

namespace qv {

class Display;

// The scale grid and step registers from the four blocks, and the smoothed
// measured values Ud, Id, P, f from the last MeasurementRecord, scaled with the
// scales of the block the device reports active. Folds ReplyByte5 in place.
void DecodeAndShow(BlockState& blocks, LinkState& link, Display& display);

// Controls 148..153: the held values, M_Index and Ud*Id*0.001.
void ShowMeasurements(const BlockState& blocks, const LinkState& link, Display& display);

// "Ud*Id*0.001=" as shown: the product in single precision, to the nearest
// tenth (ties away from zero), with a decimal point under every locale.
std::string ProductText(int ud, int id);

}  // namespace qv
