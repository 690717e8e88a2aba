#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/wire.h"

namespace qv {

inline constexpr int kBlockDigits = 2 * kBlockBytes;

using RawBlock = std::array<std::uint8_t, kBlockBytes>;
using BlockTexts = std::array<std::string, kBlockCount>;

// The value of one hex digit (either case), -1 for any other character.
int HexDigitValue(char c);

// Reads hex digits (either case) from the start of `text` up to the first
// character that is not one; "" or a text that starts with another character
// reads as 0. Used on digit pairs, so the result is 0..255 there.
int ReadHexNumber(std::string_view text);

// Two upper-case hex digits.
std::string ByteToHex(std::uint8_t value);
// 26 digits: the bytes given (at most 13 are used), then "00" for each missing.
std::string BytesToHex(const std::uint8_t* bytes, int count);
// Exactly 13 bytes; missing or broken pairs read as ReadHexNumber does.
RawBlock HexToBytes(std::string_view blockText);
// `text` with its ASCII letters in upper case, whatever the locale: how the
// program writes a block text that a file may hold in lower case.
std::string UpperCaseDigits(std::string text);
// Four lines, one per block, a blank after every pair, joined by LF.
std::string FormatDump(const BlockTexts& blocks);

}  // namespace qv
