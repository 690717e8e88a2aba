#pragma once

#include <cstddef>
#include <string>

#include "blocks/block_state.h"
#include "ui/display.h"

namespace qv {

// What a parameter file carries besides the four blocks: the lines that
// followed the blocks in the file loaded last. Every save writes them back,
// so a set of notes kept under the blocks survives a load/edit/save round.
struct ParamFileState {
  std::string ParamFileTail;  // whole lines, each ended by a carriage return
};

// Line 1 of every saved file: a ruler whose labels stand over the second
// digit of each byte of the block lines below it.
inline constexpr char ParamFileHeader[] = " 0 1 0 1 2 3 4 5 6 7 8 9 A";

// Larger files are refused unread: no parameter set comes near this size.
inline constexpr std::size_t kMaxParamFileBytes = std::size_t{1} << 20;

// Reads `fileName` into the four blocks and the tail. The file is taken only
// when lines 2 to 5 are each 26 hex digits (kept in the case they are written
// in) and it is at most kMaxParamFileBytes long; otherwise no block changes.
// The tail is emptied in every case and refilled only by a load that succeeds.
// Reports its own failure to the user. Returns true only when the file was
// loaded; the loaded blocks are then marked as fit to be written to the device.
bool LoadParameterFile(const std::string& fileName, BlockState& blocks, ParamFileState& files,
                       Display& display);

// Writes the header, the four blocks as held and the tail, each line ended by
// a carriage return. The file is replaced as a whole or not at all. Reports
// its own failure to the user. Returns true when the file was written.
bool SaveParameterFile(const std::string& fileName, const BlockState& blocks,
                       const ParamFileState& files, Display& display);

// The text SaveParameterFile writes for these blocks and tail.
std::string ParameterFileText(const BlockState& blocks, const ParamFileState& files);

// Appends ".ini" unless the last path component already ends in an extension
// (a "." with something after it). Either "\" or "/" separates folders.
std::string WithIniExtension(const std::string& name);

}  // namespace qv
