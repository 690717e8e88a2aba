// The plot session's texts for the user and screen readers, and its exports.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "osc/sections.h"
#include "plot/axis_ticks.h"
#include "plot/measurements.h"
#include "plot/plot_session_state.h"
#include "plot/plot_texts.h"
#include "plot/svg_writer.h"

namespace qv::plot {
namespace {

constexpr char kDelta[] = "\xCE\x94";  // Δ

// Keeps the trailing separator so a file name can be appended directly; a bare name gives an empty
// folder.
std::string_view Folder(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// A name the capture's export gives one of its section files.
bool IsSectionFileName(std::string_view name) {
  // Section 0's name is compared directly; any other name must hold a number in parentheses whose
  // SectionFileName is exactly that name.
  if (name == SectionFileName(0)) return true;
  const std::size_t open = name.find('('), close = name.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) {
    return false;
  }
  std::size_t k = 0;
  // from_chars must use up everything between the parentheses; a sign, blank or extra text fails.
  const auto [end, error] = std::from_chars(name.data() + open + 1, name.data() + close, k);
  return error == std::errc() && end == name.data() + close && name == SectionFileName(k);
}

std::string XName(const ParsedPage& page) {
  // With no named x column, the axis is named by the sample-index word.
  return page.xName.empty() ? std::string(text::kSampleIndex) : page.xName;
}

std::string ValueText(double value) {
  // NaN marks an empty field and is shown as the no-values text.
  return std::isnan(value) ? std::string(text::kNoValues) : FormatNumber(value);
}

std::string CursorLine(const ParsedPage& page, const std::vector<std::size_t>& shown, std::size_t k,
                       std::size_t row) {
  // Cursors are numbered from 1 for the user.
  std::string line = text::kCursor + std::to_string(k + 1) + ": " + XName(page) + " = " +
                     FormatNumber(page.X(row));
  for (std::size_t ch : shown) {
    line += "; " + page.names[ch] + " = " + ValueText(page.channels[ch][row]);
  }
  return line;
}

// b - a to the digits a and b have (as floats, about six), so that
// 14.38 - 14.73 reads -0.35 and not -0.349999.
std::string DifferenceText(double a, double b) {
  const double larger = std::max(std::abs(a), std::abs(b));
  if (std::isnan(larger)) return text::kNoValues;
  // Both values zero would make the logarithm undefined, so the difference is plainly 0.
  if (larger == 0) return "0";
  // The unit is five decades below the larger magnitude: a 14.73, b 14.38 give floor(log10) 1,
  // unit 1e-4, so b - a rounds to -0.35.
  const double unit = std::pow(10.0, std::floor(std::log10(larger)) - 5);
  return FormatNumber(std::round((b - a) / unit) * unit);
}

std::string DifferenceLine(const ParsedPage& page, const std::vector<std::size_t>& shown,
                           std::size_t a, std::size_t b) {
  const double dt = page.X(b) - page.X(a);
  std::string line = kDelta + XName(page) + " = " + DifferenceText(page.X(a), page.X(b));
  // 1/Δ is left out when both cursors share one x, which avoids dividing by zero.
  if (dt != 0) line += "; 1/" + std::string(kDelta) + XName(page) + " = " + FormatNumber(1 / dt);
  for (std::size_t ch : shown) {
    line += "; " + std::string(kDelta) + page.names[ch] + " = " +
            DifferenceText(page.channels[ch][a], page.channels[ch][b]);
  }
  return line;
}

std::string MeasurementLine(const std::string& name, const Measurement& m) {
  // A channel without values in the span gets one note instead of five numbers.
  if (m.count == 0) return name + ": " + text::kNoValues;
  return name + ": " + text::kMinimum + " " + FormatNumber(m.min) + "; " + text::kMaximum + " " +
         FormatNumber(m.max) + "; " + text::kMean + " " + FormatNumber(m.mean) + "; " + text::kRms +
         " " + FormatNumber(m.rms) + "; " + text::kPeakToPeak + " " + FormatNumber(m.peakToPeak);
}

void AppendShortest(std::string& out, double value) {
  // NaN writes nothing, leaving an empty CSV field, just as ReadRow reads an empty field as NaN.
  if (std::isnan(value)) return;
  char buffer[32];
  // to_chars without a format writes the shortest text that reads back to the same value, which
  // fits in 32 characters.
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// For a float, the shortest text is that of the float itself, so 0.1f is written as 0.1 rather
// than as its longer double expansion.
void AppendShortest(std::string& out, float value) {
  if (std::isnan(value)) return;
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendCsvField(std::string& out, const std::string& field) {
  // Quoted only when the field holds a comma, a quote or a line break; inner quotes are doubled,
  // so a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  out += '"';
}

void AppendCsvRows(std::string& out, const ParsedPage& page) {
  AppendCsvField(out, XName(page));
  for (const std::string& name : page.names) {
    out += ',';
    AppendCsvField(out, name);
  }
  out += "\r\n";
  // Every row of the page is written, not only the visible ones, each ended by CRLF.
  for (std::size_t row = 0; row < page.rows; ++row) {
    AppendShortest(out, page.X(row));
    for (const auto& channel : page.channels) {
      out += ',';
      AppendShortest(out, channel[row]);
    }
    out += "\r\n";
  }
}

void AppendCsvMeasurements(std::string& out, const ParsedPage& page,
                           std::pair<std::size_t, std::size_t> rows) {
  // One measurement per channel, hidden ones included, over the visible rows only.
  std::vector<Measurement> measured;
  for (const auto& channel : page.channels)
    measured.push_back(Measure(channel, rows.first, rows.second));
  // Pairs each label with the Measurement member it reads, so one loop writes the five rows in
  // this order.
  const std::pair<const char*, double Measurement::*> kinds[] = {
      {text::kMinimum, &Measurement::min},
      {text::kMaximum, &Measurement::max},
      {text::kMean, &Measurement::mean},
      {text::kRms, &Measurement::rms},
      {text::kPeakToPeak, &Measurement::peakToPeak},
  };
  // A blank line follows the data; each label then sits in the x column, so the values line up
  // under the channel names.
  out += "\r\n";
  for (const auto& [name, member] : kinds) {
    out += name;
    for (const Measurement& m : measured) {
      out += ',';
      AppendShortest(out, m.*member);
    }
    out += "\r\n";
  }
}

}  // namespace

std::vector<std::string> PlotSession::PageNames() const {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < state_->capture.pages.size(); ++k) {
    const ParsedPage& page = state_->capture.pages[k];
    names.push_back(std::to_string(k + 1) + ": " +
                    (page.title.empty() ? std::string(BaseName(state_->path)) : page.title));
  }
  return names;
}

std::string PlotSession::FilesText() const {
  const State& s = *state_;
  std::string text = text::kCaptureFile + s.path;
  const ParsedPage& page = s.Shown();
  // A section file opened by itself names no other file; nor does a capture
  // whose first section's file took its name (oscillogram 1).
  if (!page.isSection || (IsSectionFileName(BaseName(s.path)) && s.capture.pages.size() == 1)) {
    return text;
  }
  // The section file is looked for in the capture's folder, under the name the export gives that
  // section index; it is not listed again when it is the opened file.
  const std::string sectionFile = std::string(Folder(s.path)) + SectionFileName(page.sectionIndex);
  if (sectionFile != s.path) text += "\n" + std::string(text::kSectionFile) + sectionFile;
  return text;
}

std::string PlotSession::CursorText() const {
  const State& s = *state_;
  std::string text;
  for (std::size_t k = 0; k < s.cursors.size(); ++k) {
    if (!s.cursors[k]) continue;
    if (!text.empty()) text += "\n";
    text += CursorLine(s.Shown(), s.ShownChannels(), k, *s.cursors[k]);
  }
  // The difference line needs both cursors and gives the second cursor's values minus the first's.
  if (s.cursors[0] && s.cursors[1]) {
    text += "\n" + DifferenceLine(s.Shown(), s.ShownChannels(), *s.cursors[0], *s.cursors[1]);
  }
  return text.empty() ? std::string(text::kNoCursor) : text;
}

std::string PlotSession::MeasurementsText() const {
  const State& s = *state_;
  // Only rows in the visible span are measured, so zooming changes the figures; hidden channels
  // are left out.
  const auto [first, last] = s.Visible();
  std::string text;
  for (std::size_t ch : s.ShownChannels()) {
    if (!text.empty()) text += "\n";
    text += MeasurementLine(s.Shown().names[ch], Measure(s.Shown().channels[ch], first, last));
  }
  return text;
}

std::string PlotSession::StatusText() const {
  const State& s = *state_;
  // Without numbers anywhere, that message stands alone; otherwise an empty page and skipped lines
  // are joined by ". ".
  if (!s.capture.hasNumbers) return text::kNoNumbers;
  std::string text;
  if (s.Shown().rows == 0) text = text::kPageHasNoNumbers;
  if (s.Shown().skippedLines > 0) {
    if (!text.empty()) text += ". ";
    text += text::kLinesSkipped + std::to_string(s.Shown().skippedLines);
  }
  return text;
}

bool PlotSession::HasNumbers() const {
  return state_->capture.hasNumbers;
}

std::string PlotSession::Csv() const {
  const State& s = *state_;
  std::string out;
  AppendCsvRows(out, s.Shown());
  AppendCsvMeasurements(out, s.Shown(), s.Visible());
  return out;
}

std::string PlotSession::Svg(double width, double height) const {
  return WriteSvg(state_->Draw(width, height));  // not a frame shown: input keeps its pixels
}

}  // namespace qv::plot
