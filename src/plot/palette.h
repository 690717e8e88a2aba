#pragma once

#include <cstddef>

#include "plot/draw_list.h"

namespace qv::plot {

// The colour of the k-th channel: ten that are told apart on white, repeated.
Rgb ChannelColor(std::size_t k);

// The same colour lighter, for the overlay drawn behind.
Rgb Lighter(Rgb color);

inline constexpr Rgb kInk{0, 0, 0};
inline constexpr Rgb kGrid{225, 225, 225};
inline constexpr Rgb kCursorColor{90, 90, 90};

}  // namespace qv::plot
