#include "plot/capture_parser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/cp1251_utf8.h"
#include "plot/row_reader.h"
#include "plot/section_cut.h"

namespace qv::plot {
namespace {

constexpr std::string_view kEndMarker = "End_Oscillog";
constexpr std::string_view kChannelsPrefix = "channels:";
constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();
// More fields than this make a line that is not a row: one stray line of
// numbers in a long capture would otherwise add a column, all NaN, per field.
constexpr std::size_t kMostChannels = 32;

// A line that may name the channels: "Channels: a b c" or a row of words.
struct NameLine {
  std::string_view line;
  std::size_t offset = 0;  // in the capture
};

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The names after "Channels:", or false when the line is not such a line.
bool ChannelsLineNames(std::string_view line, std::vector<std::string_view>& names) {
  line = TrimBlanks(line);
  if (line.size() < kChannelsPrefix.size() ||
      !EqualsIgnoringCase(line.substr(0, kChannelsPrefix.size()), kChannelsPrefix)) {
    return false;
  }
  SplitFields(line.substr(kChannelsPrefix.size()), RowFormat{Separator::Semicolon, false}, names);
  std::vector<std::string_view> words;
  for (std::string_view field : names) {
    std::vector<std::string_view> parts;
    SplitFields(field, RowFormat{Separator::Blanks, false}, parts);
    words.insert(words.end(), parts.begin(), parts.end());
  }
  names = std::move(words);
  return true;
}

bool IsWord(std::string_view field) {
  double ignored = 0;
  return !field.empty() && !ParseNumber(field, true, ignored) &&
         !ParseNumber(field, false, ignored);
}

// A row of `count` words as `format` cuts it; one word alone names nothing
// (it could be any title).
bool WordRowNames(std::string_view line, RowFormat format, std::size_t count,
                  std::vector<std::string_view>& names) {
  SplitFields(line, format, names);
  return count >= 2 && names.size() == count && std::all_of(names.begin(), names.end(), IsWord);
}

// A line worth keeping until the data's columns are known: a "Channels:"
// line or a row of words as any of the separators cuts it.
bool MayNameChannels(std::string_view line) {
  std::vector<std::string_view> fields;
  if (ChannelsLineNames(line, fields)) return true;
  for (const RowFormat format :
       {RowFormat{Separator::Semicolon, true}, RowFormat{Separator::Tab, true},
        RowFormat{Separator::Blanks, false}, RowFormat{Separator::Comma, false}}) {
    SplitFields(line, format, fields);
    if (fields.size() >= 2 && std::all_of(fields.begin(), fields.end(), IsWord)) return true;
  }
  return false;
}

// The names of `count` columns from the latest line that names them; columns
// without a name are numbered from 1. `used` is the line taken, or npos.
std::vector<std::string> ColumnNames(const std::vector<NameLine>& candidates, RowFormat format,
                                     std::size_t count, std::size_t& used) {
  std::vector<std::string_view> found;
  used = std::string_view::npos;
  for (std::size_t i = candidates.size(); i-- > 0;) {
    if (ChannelsLineNames(candidates[i].line, found) ||
        WordRowNames(candidates[i].line, format, count, found)) {
      used = i;
      break;
    }
  }
  if (used == std::string_view::npos) found.clear();
  std::vector<std::string> names;
  for (std::size_t c = 0; c < count; ++c) {
    names.push_back(c < found.size() ? Cp1251ToUtf8(found[c]) : std::to_string(c + 1));
  }
  return names;
}

// The columns of a page as its rows arrive; ragged rows leave NaN.
class ColumnBuilder {
 public:
  explicit ColumnBuilder(std::size_t rowBound) : rowBound_(rowBound) { first_.reserve(rowBound); }

  void Add(const std::vector<double>& values) {
    while (columns_.size() < values.size()) {
      columns_.emplace_back();
      // Room for every row only for the columns of the first row: a column
      // a later, longer row opens may stay nearly empty.
      if (rows_ == 0) columns_.back().reserve(rowBound_);
      columns_.back().resize(rows_, kMissing);
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      columns_[c].push_back(c < values.size() ? static_cast<float>(values[c]) : kMissing);
    }
    first_.push_back(values.front());
    ++rows_;
  }

  std::size_t Rows() const { return rows_; }
  std::vector<std::vector<float>>& Columns() { return columns_; }
  std::vector<double>& First() { return first_; }

 private:
  std::size_t rowBound_;
  std::size_t rows_ = 0;
  std::vector<std::vector<float>> columns_;
  std::vector<double> first_;  // the first column exactly, should it be the x axis
};

bool NamesTime(std::string_view name) {
  return EqualsIgnoringCase(name, "t") || EqualsIgnoringCase(name, "time");
}

bool Rises(const std::vector<double>& x, bool strictly) {
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (!(strictly ? x[i] > x[i - 1] : x[i] >= x[i - 1])) return false;
  }
  return std::isfinite(x.front()) && std::isfinite(x.back());
}

// Moves the first column to the x axis when it is time: named so (and never
// going back), or rising through the page. Another channel must remain.
void ChooseXAxis(ColumnBuilder& built, ParsedPage& page) {
  std::vector<double>& first = built.First();
  const bool isTime = built.Columns().size() >= 2 && built.Rows() >= 2 &&
                      Rises(first, !NamesTime(page.names.front()));
  if (isTime) {
    page.x = std::move(first);
    page.xName = page.names.front();
    page.names.erase(page.names.begin());
    page.channels.assign(std::make_move_iterator(built.Columns().begin() + 1),
                         std::make_move_iterator(built.Columns().end()));
  } else {
    page.channels = std::move(built.Columns());
  }
  first = {};
}

ValueRange RangeOf(const std::vector<float>& values) {
  ValueRange range{std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::quiet_NaN()};
  for (float v : values) {
    if (std::isnan(v)) continue;
    if (!(v >= range.low)) range.low = v;  // NaN at first
    if (!(v <= range.high)) range.high = v;
  }
  return range;
}

RowFormat FormatOf(std::string_view body, CommaReading reading) {
  const Separator separator = ChooseSeparator(body);
  switch (reading) {
    case CommaReading::DecimalComma:
      return {separator, true};
    case CommaReading::FieldSeparator:
      return {separator, false};
    case CommaReading::Automatic:
      break;
  }
  return {separator, separator == Separator::Semicolon || separator == Separator::Tab};
}

// The rows of `body` (at `bodyOffset` in the capture) as a page; the lines
// before its first row join the lines that may name its channels (and those
// of the pages after it).
ParsedPage ParseBody(std::string_view body, std::size_t bodyOffset, CommaReading reading,
                     std::vector<NameLine>& candidates) {
  const RowFormat format = FormatOf(body, reading);
  ColumnBuilder built(static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
  ParsedPage page;
  std::vector<std::string_view> fields;
  std::vector<double> values;
  std::size_t pos = 0;
  std::string_view line;
  while (NextLine(body, pos, line)) {
    if (ReadRow(line, format, fields, values) && values.size() <= kMostChannels) {
      built.Add(values);
    } else if (!fields.empty()) {
      ++page.skippedLines;
      if (built.Rows() == 0 && MayNameChannels(line)) {
        candidates.push_back(
            {line, bodyOffset + static_cast<std::size_t>(line.data() - body.data())});
      }
    }
  }
  std::size_t used = 0;
  page.names = ColumnNames(candidates, format, built.Columns().size(), used);
  // The line naming the channels is not one skipped.
  if (used != std::string_view::npos && candidates[used].offset >= bodyOffset) --page.skippedLines;
  page.rows = built.Rows();
  if (page.rows > 0) ChooseXAxis(built, page);
  for (const auto& channel : page.channels) page.ranges.push_back(RangeOf(channel));
  return page;
}

void CollectNameLines(std::string_view text, std::size_t from, std::size_t to,
                      std::vector<NameLine>& candidates) {
  const std::string_view gap = text.substr(from, to - from);
  std::size_t pos = 0;
  std::string_view line;
  while (NextLine(gap, pos, line)) {
    if (MayNameChannels(line)) {
      candidates.push_back({line, from + static_cast<std::size_t>(line.data() - gap.data())});
    }
  }
}

// A section without its first line (the title, "Correct ...") and the end marker.
ParsedPage ParseSection(std::string_view text, const Section& section, CommaReading reading,
                        std::vector<NameLine>& candidates) {
  std::string_view whole = text.substr(section.offset, section.length);
  if (whole.size() >= kEndMarker.size()) whole.remove_suffix(kEndMarker.size());
  std::size_t bodyStart = whole.find('\n');
  bodyStart = bodyStart == std::string_view::npos ? whole.size() : bodyStart + 1;
  std::string_view title = whole.substr(0, bodyStart);
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.remove_suffix(1);
  ParsedPage page =
      ParseBody(whole.substr(bodyStart), section.offset + bodyStart, reading, candidates);
  page.title = Cp1251ToUtf8(TrimBlanks(title));
  page.isSection = true;
  return page;
}

}  // namespace

ParsedCapture ParseCapture(std::string_view text, CommaReading reading) {
  ParsedCapture capture;
  const std::vector<Section> sections = CutSections(text);
  capture.hasSections = !sections.empty();
  std::vector<NameLine> candidates;
  if (sections.empty()) capture.pages.push_back(ParseBody(text, 0, reading, candidates));
  std::size_t scanned = 0;
  for (std::size_t k = 0; k < sections.size(); ++k) {
    CollectNameLines(text, scanned, sections[k].offset, candidates);
    scanned = sections[k].offset + sections[k].length;
    capture.pages.push_back(ParseSection(text, sections[k], reading, candidates));
    capture.pages.back().sectionIndex = k;
  }
  for (const ParsedPage& page : capture.pages) capture.hasNumbers |= page.rows > 0;
  return capture;
}

}  // namespace qv::plot
