#include "blocks/decode.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "blocks/scales.h"
#include "ui/controls.h"
#include "ui/display.h"

namespace qv {

namespace {

constexpr int kScaleCells = ctl::kConstantGridFirst;  // 68 + 6 * (b - 1) + column

// Raw count times scale, in the device's fixed point: 131072 / 518 counts
// (about 253) make the full scale.
std::int32_t Scaled(std::int32_t raw, std::int32_t scale) {
  return raw * scale * 518 / 131072;
}

// The held value follows the new one at once for a change of 5 raw counts or
// more; smaller changes are halved, which steadies the display.
std::int16_t Smoothed(std::int16_t held, std::int32_t fresh, int scale) {
  if (scale == 0) return 0;
  double rawChange = std::abs(fresh - held) * 131072.0 / (static_cast<double>(scale) * 518.0);
  if (rawChange < 5.0) return static_cast<std::int16_t>((fresh + held) / 2);
  return static_cast<std::int16_t>(fresh);
}

}  // namespace

// The product is shown to the nearest tenth of its exact single-precision
// value, a tie (a value ending exactly in .x5, such as 0.25) rounded half away
// from zero. The rounding is done here rather than left to a formatting
// routine, whose ties and decimal sign differ between C libraries and locales:
// ten times a float is exact in a double, and std::llround rounds half away
// from zero whatever the floating-point rounding mode. The digits are written
// with std::to_chars, which never looks at the locale.
std::string ProductText(int ud, int id) {
  const float product = static_cast<float>(ud * id) * 0.001f;
  const long long tenths = std::llround(static_cast<double>(product) * 10.0);
  const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                  : static_cast<unsigned long long>(tenths);
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 10).ptr;
  std::string text = tenths < 0 ? "-" : "";
  text.append(digits, end);
  text += '.';
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

void ShowMeasurements(const BlockState& blocks, const LinkState& link, Display& display) {
  display.SetText(ctl::kUdDisplay, " " + std::to_string(blocks.Ud));
  display.SetText(ctl::kIdDisplay, " " + std::to_string(blocks.Id));
  display.SetText(ctl::kPDisplay, " " + std::to_string(blocks.P));
  display.SetText(ctl::kFDisplay, " " + std::to_string(blocks.f));
  display.SetText(ctl::kMIndexDisplay, " " + std::to_string(link.ReplyByte1));
  display.SetText(ctl::kProductDisplay, " " + ProductText(blocks.Ud, blocks.Id));
}

void DecodeAndShow(BlockState& blocks, LinkState& link, Display& display) {
  for (int b = 1; b <= 4; ++b) display.SetText(kScaleCells + 6 * (b - 1), "1000");

  int scales[4][4] = {};  // [block][kind]
  for (int b = 1; b <= 4; ++b) {
    for (int kind = kScaleId; kind <= kScaleF; ++kind) {
      std::string text = ScaleText(Block(blocks, b), kind);
      scales[b - 1][kind] = ScaleValue(text);
      display.SetText(kScaleCells + 6 * (b - 1) + kind, text);
    }
  }

  for (int b = 1; b <= 4; ++b) {
    StepDigits steps = StepDigitsOf(Block(blocks, b));
    display.SetText(kScaleCells + 4 + 6 * (b - 1), "    " + std::to_string(steps.dUz));
    display.SetText(kScaleCells + 5 + 6 * (b - 1), "    " + std::to_string(steps.dIz));
    if (b == 1) {
      blocks.dUz12 = static_cast<std::int8_t>(steps.dUz);
      blocks.dIz12 = static_cast<std::int8_t>(steps.dIz);
    } else if (b == 3) {
      blocks.dUz34 = static_cast<std::int8_t>(steps.dUz);
      blocks.dIz34 = static_cast<std::int8_t>(steps.dIz);
    }
  }

  int active = link.ReplyByte1;
  bool known = active >= 0 && active <= 3;
  blocks.ScUd = 1000;
  blocks.ScId = known ? scales[active][kScaleId] : 0;
  blocks.ScP = known ? scales[active][kScaleP] : 0;
  blocks.ScF = known ? scales[active][kScaleF] : 0;

  // The device sends low frequencies wrapped around; a second decoding of the
  // same record must not add again, which the range test ensures.
  if (link.ReplyByte5 > 0 && link.ReplyByte5 < 127) link.ReplyByte5 += 253;

  blocks.Ud = Smoothed(blocks.Ud, Scaled(link.ReplyByte2, 1000), blocks.ScUd);
  blocks.Id = Smoothed(blocks.Id, Scaled(link.ReplyByte3, blocks.ScId), blocks.ScId);
  blocks.P = Smoothed(blocks.P, Scaled(link.ReplyByte4, blocks.ScP), blocks.ScP);
  blocks.f = Smoothed(blocks.f, Scaled(link.ReplyByte5, blocks.ScF), blocks.ScF);

  ShowMeasurements(blocks, link, display);
}

}  // namespace qv
