#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "link/hex.h"
#include "ui/failure.h"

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

// What a read of a parameter file brought: the four blocks (in the case they
// are written in) and the lines after them, or why there are none.
struct ParamFileRead {
  std::optional<Failure> failure;  // FileOpenFailed or BadFileFormat, naming the file
  BlockTexts blocks;
  ParamFileState files;
};

// Reads `fileName`. It is taken only when lines 2 to 5 are each 26 hex
// digits and it is at most kMaxParamFileBytes long. Whether the blocks may
// go to a device is the caller's to decide.
ParamFileRead ReadParameterFile(const std::string& fileName);

// Writes the header, the four blocks as given and the tail, each line ended
// by a carriage return. The file is replaced as a whole or not at all.
// Returns the failure (FileSaveFailed, naming the file), if it was not written.
std::optional<Failure> WriteParameterFile(const std::string& fileName, const BlockTexts& blocks,
                                          const ParamFileState& files);

// The text WriteParameterFile writes for these blocks and tail.
std::string ParameterFileText(const BlockTexts& blocks, const ParamFileState& files);

// Appends ".ini" unless the last path component already ends in an extension
// (a "." with something after it). Either "\" or "/" separates folders.
std::string WithIniExtension(const std::string& name);

}  // namespace qv
