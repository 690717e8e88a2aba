/*
 * Turns capture text into rows of numbers without copying it. Lines come out as views into the
 * text, and a section's separator is guessed from its first lines that look numeric. Fields are
 * cut either one per delimiter or with runs of blanks merged, and each field is read by an exact
 * fast path before std::from_chars. ReadRow joins these steps for one line and reuses the caller's
 * vectors, so lines stop allocating once those vectors have grown.
 */
#include "plot/row_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qv::plot {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Only lines that start with a digit, a sign or a point help guess the separator, which passes
// over titles and headers.
bool StartsLikeNumber(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty()) return false;
  const char c = line.front();
  return IsDigit(c) || c == '-' || c == '+' || c == '.';
}

bool IsDelimiter(char c, RowFormat format) {
  // A comma splits fields under every separator unless it is a decimal comma; with
  // Separator::Comma, this test is the only delimiter.
  if (c == ',' && !format.decimalComma) return true;
  switch (format.separator) {
    case Separator::Semicolon:
      return c == ';';
    case Separator::Tab:
      return c == '\t';
    case Separator::Blanks:
      return IsBlank(c);
    case Separator::Comma:
      return false;
  }
  return false;
}

// Blanks and, where commas separate, ", " run together into one separator;
// ";", tab and "," each end a field, so ";;" holds an empty one.
bool DelimitersRunTogether(RowFormat format) {
  return format.separator == Separator::Blanks ||
         (format.separator == Separator::Comma && format.decimalComma);
}

void SplitRunTogether(std::string_view line, RowFormat format,
                      std::vector<std::string_view>& fields) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (IsDelimiter(line[i], format) || IsBlank(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsDelimiter(line[i], format) && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
}

void SplitEach(std::string_view line, RowFormat format, std::vector<std::string_view>& fields) {
  line = TrimBlanks(line);
  if (line.empty()) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!IsDelimiter(line[i], format)) continue;
    // Each field is trimmed; "1;;2" gives "1", "" and "2", and ReadRow reads the empty one as NaN.
    fields.push_back(TrimBlanks(line.substr(start, i - start)));
    start = i + 1;
  }
  // A separator closing the line ("1;2;") opens no field of its own.
  if (start < line.size()) fields.push_back(TrimBlanks(line.substr(start)));
}

// "870,5", "-12.25", "3": digits with at most one decimal point, few enough
// that mantissa / 10^decimals is exact before its one rounding (both below
// 2^53), which is what from_chars would give. False for anything else
// (exponents, long fractions), which from_chars then reads.
bool ParsePlainDecimal(std::string_view field, bool decimalComma, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMostDigits = 15;
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (char c : field) {
    if (IsDigit(c)) {
      // Past 15 digits the mantissa may not be exact in a double, so from_chars takes over.
      if (++digits > kMostDigits) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      // Only digits after the point count as decimals: "870,5" with a decimal comma gives 8705 /
      // 10 = 870.5.
      decimals += point;
    } else if ((c == '.' || (c == ',' && decimalComma)) && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A lone point has no digits and is rejected.
  if (digits == 0) return false;
  value = static_cast<double>(mantissa) / kPowers[decimals];
  return true;
}

}  // namespace

bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  const char* begin = text.data() + pos;
  const void* newline = std::memchr(begin, '\n', text.size() - pos);
  const std::size_t end =
      newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data())
              : text.size();
  line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // pos moves past the newline; a last line without one leaves pos at size + 1, and a text ending
  // in "\n" yields no empty line after it.
  pos = end + 1;
  return true;
}

Separator ChooseSeparator(std::string_view body) {
  constexpr int kLinesLookedAt = 64;
  bool blanks = false, tab = false, comma = false;
  std::size_t pos = 0;
  std::string_view line;
  // seen counts only numeric-looking lines, so up to 64 of them are checked however many header
  // lines come first.
  for (int seen = 0; seen < kLinesLookedAt && NextLine(body, pos, line);) {
    if (!StartsLikeNumber(line)) continue;
    ++seen;
    line = TrimBlanks(line);
    // A semicolon on any checked line wins at once; otherwise tab beats blanks, and blanks beat
    // comma; lines with none of these read as blank-separated.
    if (line.find(';') != std::string_view::npos) return Separator::Semicolon;
    tab = tab || line.find('\t') != std::string_view::npos;
    blanks = blanks || line.find(' ') != std::string_view::npos;
    comma = comma || line.find(',') != std::string_view::npos;
  }
  if (tab) return Separator::Tab;
  if (blanks || !comma) return Separator::Blanks;
  return Separator::Comma;
}

bool ParseNumber(std::string_view field, bool decimalComma, double& value) {
  bool negative = false;
  // The sign is removed first, so both read paths see only the unsigned part.
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  const bool pointFirst =
      !field.empty() && (field.front() == '.' || (field.front() == ',' && decimalComma));
  // Requiring a digit or point first rejects "inf" and "nan", which from_chars would accept.
  if (field.empty() || !(IsDigit(field.front()) || pointFirst)) return false;
  if (ParsePlainDecimal(field, decimalComma, value)) {
    if (negative) value = -value;
    return true;
  }
  char copy[64];
  // from_chars reads only '.', so decimal commas are swapped in a stack copy; fields longer than
  // the buffer are not read as numbers.
  if (decimalComma && field.find(',') != std::string_view::npos) {
    if (field.size() > sizeof copy) return false;
    for (std::size_t i = 0; i < field.size(); ++i) copy[i] = field[i] == ',' ? '.' : field[i];
    field = std::string_view(copy, field.size());
  }
  // The whole field must be used: "12abc" fails rather than reading 12.
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return false;
  if (negative) value = -value;
  return true;
}

void SplitFields(std::string_view line, RowFormat format, std::vector<std::string_view>& fields) {
  fields.clear();
  if (DelimitersRunTogether(format)) {
    SplitRunTogether(line, format, fields);
  } else {
    SplitEach(line, format, fields);
  }
}

bool ReadRow(std::string_view line, RowFormat format, std::vector<std::string_view>& fields,
             std::vector<double>& values) {
  SplitFields(line, format, fields);
  values.clear();
  bool anyNumber = false;
  for (std::string_view field : fields) {
    // Empty fields stay NaN and keep their column; any field that is not a number rejects the
    // whole line.
    double value = std::numeric_limits<double>::quiet_NaN();
    if (!field.empty()) {
      if (!ParseNumber(field, format.decimalComma, value)) return false;
      anyNumber = true;
    }
    values.push_back(value);
  }
  // A line of only empty fields, such as ";;", is not a row.
  return anyNumber;
}

}  // namespace qv::plot
