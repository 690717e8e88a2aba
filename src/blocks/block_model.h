#pragma once

#include <string>
#include <string_view>

#include "blocks/block_state.h"

namespace qv {

class Display;

// The value cell of block b (1..4), byte i (3..13).
inline int ValueCellControl(int b, int i) {
  return 89 + 11 * (b - 1) + i;
}

// The name of byte i (1..13) of a block: "scales", "steps", then the
// constants "R_0" ... "Iz_A"; "" outside.
std::string FieldName(int i);
// The byte (3..13) of a constant's name, case as written; 0 when no such name.
int FieldByte(std::string_view name);

// The two characters of byte i (fewer when the text is shorter).
std::string PairText(std::string_view block, int i);
// The block with byte i replaced by `digits` ("0" put in front of a single
// digit). A text too short to hold byte i is padded with "0" up to it.
std::string ReplacePair(std::string_view block, int i, std::string_view digits);
// Byte i read as a number (0..255), stepped by one within 0..255 and 1..255.
std::string IncrementPair(std::string_view block, int i);
std::string DecrementPair(std::string_view block, int i);

// What the adjustment grid shows for byte i of block b: five blanks, then the
// byte, scaled for f_7 and by the step registers for Uz_9 and Iz_A.
std::string ValueText(const BlockState& state, int b, int i);
// The number ValueText shows.
int ValueNumber(const BlockState& state, int b, int i);
// Writes ValueText of bytes 3..13 of all four blocks into controls 92..135.
void RefreshValueDisplays(const BlockState& state, Display& display);

}  // namespace qv
