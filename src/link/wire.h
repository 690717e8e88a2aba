#pragma once

// The numbers of the device's serial protocol, for both ends of the line: the
// host (link, qvctl) and the simulated device. Commands are one byte each, with
// no framing; the answers are raw bytes.

#include <cstdint>

namespace qv {

inline constexpr std::uint8_t kReadCommand = 0x52;   // "R": the blocks and a record come back
inline constexpr std::uint8_t kWriteCommand = 0x54;  // "T" and the blocks: a record comes back
inline constexpr std::uint8_t kFlashCommand = 0x07;  // the settings to flash: a short text back
// Oscillogram n, from 1 to kOscillograms, is asked for with the byte n itself;
// it comes back as lines of text.
inline constexpr int kOscillograms = 6;

inline constexpr int kBlockCount = 4;
inline constexpr int kBlockBytes = 13;
// The four blocks as they go on the line, block 1 first: what follows "T" and
// what starts the answer to "R".
inline constexpr int kBlocksBytes = kBlockCount * kBlockBytes;  // 52
// The MeasurementRecord that ends the answers to "R" and "T".
inline constexpr int kRecordBytes = 5;
inline constexpr int kReadAnswerBytes = kBlocksBytes + kRecordBytes;  // 57

static_assert(kBlocksBytes == 52 && kReadAnswerBytes == 57);

}  // namespace qv
