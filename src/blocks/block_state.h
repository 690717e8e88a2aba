#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The state of the parameter-block subsystem: the four blocks, the selection,
// the step registers and the held measured values.
struct BlockState {
  // Blocks[0] is `Block1` ... Blocks[3] is `Block4`: texts of 26 hex digits.
  std::array<std::string, 4> Blocks{
      "0f440000000000000000000000",
      "1a440000000000000000000000",
      "26440000000000000000000000",
      "30440000000000000000000000",
  };
  std::int8_t SelectedBlock = 5;  // 1..4; 5 = no block selected
  std::int16_t Cursor = 3;        // byte 3..13 that "+1" and "-1" step

  // Step registers: bytes 12 and 13 of blocks 1-2 and of blocks 3-4 are shown
  // multiplied by these.
  std::int8_t dUz12 = 4;
  std::int8_t dIz12 = 4;
  std::int8_t dUz34 = 3;
  std::int8_t dIz34 = 3;

  std::string CursorText;          // value text of the byte last edited
  std::int16_t CursorDisplay = 0;  // control that shows CursorText

  // Held (smoothed) measured values and the scales in use.
  std::int16_t Ud = 0;
  std::int16_t Id = 0;
  std::int16_t P = 0;
  std::int16_t f = 0;
  int ScUd = 1000;
  int ScId = 500;
  int ScP = 0;
  int ScF = 0;

  // True while the four blocks are known to be the device's own (the last read
  // brought exactly its 57 bytes, see LinkState::LastReadExact) or those of a
  // file that loaded: only such blocks, with the user's edits, are ever
  // written to the device, and "Updating", "+1" and "-1" still read first
  // when `Block1` is all zeros (ReloadIfCleared).
  bool BlocksKnownGood = false;
};

// `Block1` .. `Block4` by number b = 1..4.
inline std::string& Block(BlockState& s, int b) {
  return s.Blocks[static_cast<size_t>(b - 1)];
}
inline const std::string& Block(const BlockState& s, int b) {
  return s.Blocks[static_cast<size_t>(b - 1)];
}

}  // namespace qv
