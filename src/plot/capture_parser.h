#pragma once

// A capture's text as pages of channels: one page per section ("Correct" ...
// "End_Oscillog"), or one for the whole text when it has none.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot_session.h"

namespace qv::plot {

// The smallest and largest value of a channel (NaN, NaN when it has none).
struct ValueRange {
  double low = 0, high = 0;
};

struct ParsedPage {
  std::string title;  // UTF-8: the section's first line; "" for a capture without sections
  std::size_t sectionIndex = 0;
  bool isSection = false;
  // The x axis: the first column (t, time, or rising through the page), else
  // empty and the sample index is the x value.
  std::vector<double> x;
  std::string xName;                         // UTF-8; "" for the sample index
  std::vector<std::string> names;            // UTF-8, one per channel
  std::vector<std::vector<float>> channels;  // NaN where a row had no such field
  std::vector<ValueRange> ranges;            // each channel's, over the whole page
  std::size_t rows = 0;
  std::size_t skippedLines = 0;  // lines that are not rows of numbers

  double X(std::size_t row) const { return x.empty() ? static_cast<double>(row) : x[row]; }
};

struct ParsedCapture {
  std::vector<ParsedPage> pages;  // never empty
  bool hasSections = false;
  bool hasNumbers = false;  // any page holds a row
};

ParsedCapture ParseCapture(std::string_view text, CommaReading reading);

}  // namespace qv::plot
