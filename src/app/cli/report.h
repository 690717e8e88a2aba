#pragma once

#include <string>
#include <vector>

#include "app/cli/json.h"
#include "app/cli/session.h"
#include "link/hex.h"

namespace qv::cli {

// One byte on which the device and a file differ.
struct Difference {
  int row;   // 0..3
  int byte;  // 1..13
  std::string field;
  std::string device;  // two hex digits
  std::string file;
};

// Every byte of the four blocks where `device` and `file` differ, row by row.
std::vector<Difference> CompareBlocks(const BlockTexts& device, const BlockTexts& file);

// The read as a person reads it: the dump, the scale grid with the steps, the
// value grid and the measured values, as the window shows them.
std::string ReadText(const Session& session);
// The read as one JSON object: port, whole, blocks, record, scales, steps,
// values (the grid's texts), numbers (the same values as numbers), measured.
JsonObject ReadJson(const Session& session);

std::string DifferencesText(const std::vector<Difference>& differences);
std::string DifferencesJson(const std::vector<Difference>& differences);

// The measured values in one line: "Ud 230 Id 12 P 3 f 50 M_Index 1".
std::string MeasuredLine(const Session& session);

// Bytes outside printable ASCII as \xNN, for device texts on a terminal.
std::string Printable(const std::string& bytes);

// `text` safe to print on a terminal: UTF-8 letters pass (a Cyrillic port
// name stays readable), while control bytes (C0, DEL, C1) and bytes that are
// not UTF-8 become \xNN, so nothing a device or a file put there can move
// the cursor, retitle or clear the terminal.
std::string TerminalText(const std::string& text);

}  // namespace qv::cli
