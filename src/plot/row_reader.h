#pragma once

// Reading one line of a capture as a row of numbers: the separator a section
// uses, the fields of a line and the numbers in them, without allocating per
// line (a capture can hold a million rows).

#include <cstddef>
#include <string_view>
#include <vector>

namespace qv::plot {

enum class Separator { Semicolon, Tab, Blanks, Comma };

// How the fields of a section's lines are cut and read.
struct RowFormat {
  Separator separator = Separator::Blanks;
  bool decimalComma = false;  // "870,5" is 870.5; otherwise a comma separates fields
};

// The next line of `text` from `pos` (without its "\n" or "\r\n"); false at the end.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line);

// The separator the section's data lines use: ";" or tab when they have them,
// else blanks, else ",". Looks at the first lines that start like a number.
Separator ChooseSeparator(std::string_view body);

// The number that is the whole of `field` (sign, decimals, exponent; with
// `decimalComma` a comma is the decimal point). False for anything else,
// "inf" and "nan" included.
bool ParseNumber(std::string_view field, bool decimalComma, double& value);

// The fields of `line` as cut by `format` (not read as numbers).
void SplitFields(std::string_view line, RowFormat format, std::vector<std::string_view>& fields);

// The numbers of a data line into `values` (an empty field is NaN); false when
// the line is not a row of numbers (a title, "Samples: 100", a blank line).
bool ReadRow(std::string_view line, RowFormat format, std::vector<std::string_view>& fields,
             std::vector<double>& values);

}  // namespace qv::plot
