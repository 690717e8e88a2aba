/*
 * Tests the hex helpers that turn a block's 13 bytes into a 26-digit text and back, and lay four
 * texts out as the dump shown on screen. The cases cover broken and odd-length text, missing bytes
 * and letter case.
 */
#include "link/hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(Hex, ByteToHex) {
  // Always two upper-case digits, with a leading zero below 16.
  const std::pair<int, const char*> cases[] = {
      {0, "00"}, {10, "0A"}, {0x44, "44"}, {0x80, "80"}, {255, "FF"}};
  for (auto [v, text] : cases) EXPECT_EQ(ByteToHex(static_cast<std::uint8_t>(v)), text);
}

TEST(Hex, HexToBytesKeepsEveryByteAtItsPlace) {
  // RawBlock holds 13 bytes and unlisted ones are zero, so a text ending in zeros compares equal.
  RawBlock expected{0x0F, 0x44};
  EXPECT_EQ(HexToBytes("0f440000000000000000000000"), expected);
  EXPECT_EQ(HexToBytes("0F440000000000000000000000"), expected);

  RawBlock zeros{0x0F, 0x00, 0x12, 0x00, 0x00, 0x34, 0, 0, 0, 0, 0, 0, 0xAB};
  EXPECT_EQ(HexToBytes("0F0012000034000000000000AB"), zeros);
}

TEST(Hex, HexToBytesReadsBrokenTextsAsFarAsTheyGo) {
  // Reading stops at the first non-hex character; a lone digit before it or at the end becomes a
  // byte of its own value, so "1G" gives 01 and "0f4" gives 0F 04; text past 13 bytes is ignored.
  const std::pair<const char*, RawBlock> cases[] = {
      {"1G", RawBlock{0x01}},
      {"G1", RawBlock{0x00}},
      {"0f4", RawBlock{0x0F, 0x04}},
      {"", RawBlock{}},
      {"0102030405060708090A0B0C0DFFFF", RawBlock{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(HexToBytes(text), bytes) << text;
}

TEST(Hex, BytesToHexPadsMissingBytesWithZeros) {
  // No bytes gives 26 zero digits.
  EXPECT_EQ(BytesToHex(nullptr, 0), std::string(26, '0'));
  std::vector<std::uint8_t> seven{0x0F, 0x00, 0x12, 0xFF, 1, 2, 3};
  EXPECT_EQ(BytesToHex(seven.data(), 7), "0F0012FF010203000000000000");
  // Round trip of a lower-case text comes back in upper case.
  RawBlock raw = HexToBytes("1a44ff00ab0000000000000000");
  EXPECT_EQ(BytesToHex(raw.data(), 13), "1A44FF00AB0000000000000000");
}

TEST(Hex, FormatDump) {
  BlockTexts defaults{"0f440000000000000000000000", "1a440000000000000000000000",
                      "26440000000000000000000000", "30440000000000000000000000"};
  const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 ";
  // The dump keeps the texts' own case, puts a space after each pair and a newline between blocks,
  // with none after the last.
  EXPECT_EQ(FormatDump(defaults),
            "0f 44 " + zeros + "\n1a 44 " + zeros + "\n26 44 " + zeros + "\n30 44 " + zeros);

  BlockTexts odd{"", "0f4", "0102030405060708090A0B0C0DXYZ", "ab"};
  // Only whole pairs among the first 13 are split; a leftover digit or anything past the 13th pair
  // is appended as it stands, and an empty text gives an empty line.
  EXPECT_EQ(FormatDump(odd), "\n0f 4\n01 02 03 04 05 06 07 08 09 0A 0B 0C 0D XYZ\nab ");
}

TEST(Hex, UpperCaseDigitsTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCaseDigits("0f44ab10"), "0F44AB10");
  // Bytes of a Windows-1251 text stay as they are, whatever the locale.
  EXPECT_EQ(UpperCaseDigits("a\xe0\xff-z"), "A\xe0\xff-Z");
}

}  // namespace
}  // namespace qv
