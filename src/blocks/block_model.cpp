/*
 * Reads, steps and rewrites the two-hex-digit bytes of a block text, and turns bytes into the
 * numbers the adjustment grid shows. Byte i is characters 2i-2 and 2i-1, so byte 1 is the first
 * pair. The steppers read a pair, clamp it, and splice the new upper-case digits back in through
 * ReplacePair.
 */
#include "blocks/block_model.h"

#include <algorithm>

#include "link/hex.h"
#include "ui/display.h"

namespace qv {

namespace {

// Digits are built most significant first, and the do loop still writes "0" for zero; 10 gives
// "A", which ReplacePair pads to "0A".
std::string UpperHex(int v) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[v % 16]);
    v /= 16;
  } while (v > 0);
  return text;
}

int PairValue(std::string_view block, int i) {
  return ReadHexNumber(PairText(block, i));
}

// Index 0 is empty so that the array index equals the byte number; FieldByte searches only 3..13,
// so "scales" and "steps" are never found.
constexpr const char* kFieldNames[14] = {"",     "scales", "steps", "R_0", "E_1", "Id_2", "tq_3",
                                         "tq_4", "IL_5",   "tq_6",  "f_7", "U_8", "Uz_9", "Iz_A"};

}  // namespace

std::string FieldName(int i) {
  return i >= 1 && i <= 13 ? kFieldNames[i] : "";
}

int FieldByte(std::string_view name) {
  for (int i = 3; i <= 13; ++i) {
    if (name == kFieldNames[i]) return i;
  }
  return 0;
}

std::string PairText(std::string_view block, int i) {
  size_t at = static_cast<size_t>(2 * i - 2);
  if (i < 1 || at >= block.size()) return {};
  return std::string(block.substr(at, 2));
}

std::string ReplacePair(std::string_view block, int i, std::string_view digits) {
  size_t head = static_cast<size_t>(std::max(0, 2 * i - 2));
  size_t tailFrom = head + 2;
  // Keeps up to head characters of the original and pads short text with '0'; for example, "0f"
  // with i = 3 becomes "0f00" before the new digits go on.
  std::string result(block.substr(0, std::min(head, block.size())));
  result.resize(head, '0');
  if (digits.size() < 2) result += '0';
  result += digits;
  if (tailFrom < block.size()) result += block.substr(tailFrom);
  return result;
}

std::string IncrementPair(std::string_view block, int i) {
  int v = std::min(PairValue(block, i) + 1, 255);
  return ReplacePair(block, i, UpperHex(v));
}

std::string DecrementPair(std::string_view block, int i) {
  // The floor is 1: an edit never writes "00".
  int v = std::max(PairValue(block, i) - 1, 1);
  return ReplacePair(block, i, UpperHex(v));
}

int ValueNumber(const BlockState& state, int b, int i) {
  int v = PairValue(Block(state, b), i);
  bool firstPair = b <= 2;
  if (i == 12) v *= firstPair ? state.dUz12 : state.dUz34;
  if (i == 13) v *= firstPair ? state.dIz12 : state.dIz34;
  // Byte 10 is f_7, shown times 40, so 0x19 = 25 shows as 1000.
  if (i == 10) v *= 40;
  return v;
}

std::string ValueText(const BlockState& state, int b, int i) {
  return "     " + std::to_string(ValueNumber(state, b, i));
}

void RefreshValueDisplays(const BlockState& state, Display& display) {
  for (int b = 1; b <= 4; ++b) {
    for (int i = 3; i <= 13; ++i) display.SetText(ValueCellControl(b, i), ValueText(state, b, i));
  }
}

}  // namespace qv
