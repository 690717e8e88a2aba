/*
 * Channel k takes entry k modulo ten of a fixed colour table; Lighter moves each component three
 * fifths of the way toward white.
 */
#include "plot/palette.h"

#include <array>

namespace qv::plot {

Rgb ChannelColor(std::size_t k) {
  static constexpr std::array<Rgb, 10> kColors = {{
      {31, 119, 180},
      {214, 39, 40},
      {44, 160, 44},
      {255, 127, 14},
      {148, 103, 189},
      {140, 86, 75},
      {227, 119, 194},
      {127, 127, 127},
      {188, 189, 34},
      {23, 190, 207},
  }};
  return kColors[k % kColors.size()];
}

Rgb Lighter(Rgb color) {
  // The arithmetic is done in int, so 31 gives 31 + 224 * 3 / 5 = 165.
  auto tint = [](std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) * 3 / 5); };
  return {tint(color.r), tint(color.g), tint(color.b)};
}

}  // namespace qv::plot
