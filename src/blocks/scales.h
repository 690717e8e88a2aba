#pragma once

#include <string>
#include <string_view>

namespace qv {

// Scale kinds coded in byte 1 of a block.
enum ScaleKind { kScaleId = 1, kScaleP = 2, kScaleF = 3 };

// The scale text of byte 1 for a kind: " 100", "  50", "10000", ...
std::string ScaleText(std::string_view block, int kind);
// The number a scale text shows ("  50" gives 50).
int ScaleValue(std::string_view scaleText);

// The two step digits of byte 2: dUz (high) and dIz (low), 0..15 each; a
// character that is not a hex digit reads as 0.
struct StepDigits {
  int dUz;
  int dIz;
};
StepDigits StepDigitsOf(std::string_view block);

}  // namespace qv
