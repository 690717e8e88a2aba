/*
 * Decodes the scale settings and step digits packed into a block's hex text. ScaleText picks a
 * table entry by a bit field of byte 1, ScaleValue turns such a text back into a number, and
 * StepDigitsOf reads two single hex digits.
 */
#include "blocks/scales.h"

#include "blocks/block_model.h"
#include "link/hex.h"

namespace qv {

namespace {

constexpr const char* kIdScales[8] = {" 100", " 150", " 250", " 500",
                                      "1000", "1500", "2000", "2500"};
constexpr const char* kPScales[8] = {"  50", " 100", " 250", " 500",
                                     "1000", "1500", "2000", "2500"};
constexpr const char* kFScales[4] = {"1000", "2500", "4000", "10000"};

int DigitAt(std::string_view block, size_t at) {
  return at < block.size() ? ReadHexNumber(block.substr(at, 1)) : 0;
}

}  // namespace

std::string ScaleText(std::string_view block, int kind) {
  // Bits 0–2 choose Id, bits 3–5 choose P and bits 6–7 choose F. For example, 75 gives " 500", "
  // 100" and "2500".
  int v = ReadHexNumber(PairText(block, 1));
  switch (kind) {
    case kScaleId:
      return kIdScales[v & 0x07];
    case kScaleP:
      return kPScales[(v >> 3) & 0x07];
    case kScaleF:
      return kFScales[(v >> 6) & 0x03];
    default:
      return {};
  }
}

int ScaleValue(std::string_view scaleText) {
  int value = 0;
  for (char c : scaleText) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

StepDigits StepDigitsOf(std::string_view block) {
  return {DigitAt(block, 2), DigitAt(block, 3)};
}

}  // namespace qv
