#pragma once

#include <string>

#include "ui/win32/gdi_painter.h"

namespace qv {

// Writes `pixels` as a PNG file at `path` (UTF-8) through Windows' own
// imaging components. Wants COM on the calling thread. False when the file
// cannot be made or written.
bool WritePng(const std::string& path, const Pixels& pixels);

}  // namespace qv
