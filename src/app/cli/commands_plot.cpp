// qvctl plot, and the SVGs of qvctl osc --svg: what the plot window shows,
// from the same plot session, written to files.
#include "app/cli/commands_plot.h"

#include <string_view>

#include "app/cli/report.h"
#include "app/plot_source.h"
#include "files/file_io.h"
#include "osc/sections.h"
#include "plot/plot_session.h"

namespace qv::cli {

namespace {

// The size of an exported picture, in pixels: a full-HD screen's width, so
// that a one-sample spike among a million rows is drawn as a window shows it.
constexpr double kSvgWidth = 1920;
constexpr double kSvgHeight = 1080;

// Writes `bytes` as the file at `path`, complete before it takes the name; a
// failure value when it cannot.
std::optional<Failure> WriteFile(const std::string& path, std::string_view bytes,
                                 fileio::LinkRule links) {
  fileio::FileReplacement file;
  if (!file.Begin(path, links)) return Failure{FailureKind::CreateFileFailed, path};
  if (!file.Write(bytes) || !file.Commit()) return Failure{FailureKind::WriteFileFailed, path};
  return std::nullopt;
}

int ReportFailure(const Run& run, const Failure& failure) {
  const FailureLine line = ExplainFailure(failure);
  run.err << "qvctl: " << TerminalText(line.english) << "\n";
  return line.status;
}

// Each line of a text of the plot's (the window's Russian words), indented.
void PrintLines(const Run& run, const std::string& text) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    run.out << "  " << TerminalText(text.substr(from, end - from)) << "\n";
    from = end + 1;
  }
}

// The pages, the channels (the time axis apart), what was skipped and the
// measurements of the page shown, as the window shows them.
void PrintSummary(const Run& run, const std::string& file, const plot::PlotSession& session) {
  run.out << "file: " << TerminalText(file) << "\n";
  const std::vector<std::string> pages = session.PageNames();
  run.out << "pages: " << pages.size() << "\n";
  for (const std::string& page : pages) run.out << "  " << TerminalText(page) << "\n";
  run.out << "channels:";
  for (const plot::ChannelEntry& channel : session.Channels())
    run.out << " " << TerminalText(channel.name);
  run.out << "\n";
  const std::string status = session.StatusText();
  if (!status.empty()) {
    run.out << "read:\n";
    PrintLines(run, status);
  }
  run.out << "measurements of page " << session.Page() + 1 << ":\n";
  PrintLines(run, session.MeasurementsText());
}

// `name` with ".svg" for its ".txt" (or added when it has none).
std::string SvgName(const std::string& name) {
  constexpr std::string_view kTxt = ".txt";
  if (name.size() >= kTxt.size() && name.compare(name.size() - kTxt.size(), kTxt.size(), kTxt) == 0)
    return name.substr(0, name.size() - kTxt.size()) + ".svg";
  return name + ".svg";
}

// The --svg and --csv files of the page shown. Names given on the command
// line are the user's: a link there is followed.
int WriteExports(const Run& run, const plot::PlotSession& session) {
  const Options& options = run.options;
  if (!options.svgFile.empty()) {
    if (auto failure = WriteFile(options.svgFile, session.Svg(kSvgWidth, kSvgHeight),
                                 fileio::LinkRule::Follow))
      return ReportFailure(run, *failure);
    run.out << "svg: " << TerminalText(options.svgFile) << "\n";
  }
  if (!options.csvFile.empty()) {
    if (auto failure = WriteFile(options.csvFile, session.Csv(), fileio::LinkRule::Follow))
      return ReportFailure(run, *failure);
    run.out << "csv: " << TerminalText(options.csvFile) << "\n";
  }
  return kDone;
}

}  // namespace

int Plot(const Run& run) {
  const Options& options = run.options;
  if (options.operands.size() != 1) return WrongUse(run, "plot needs one FILE");
  if (options.svg && options.svgFile.empty()) return WrongUse(run, "plot --svg needs OUT");
  const std::string& file = options.operands[0];
  PlotFileRead read = ReadPlotFile(file);
  if (read.failure) return ReportFailure(run, *read.failure);
  plot::PlotSession session;
  session.Open(std::move(read.request->text), file);
  if (!session.HasNumbers()) {
    run.err << "qvctl: " << TerminalText(file) << ": no numbers to plot\n";
    return kWrongUse;
  }
  const auto pages = static_cast<long long>(session.PageCount());
  if (options.section > pages) {
    return WrongUse(run, "--section " + std::to_string(options.section) + ": " + file + " has " +
                             std::to_string(pages) + (pages == 1 ? " page" : " pages"));
  }
  if (options.section > 0) session.ShowPage(static_cast<std::size_t>(options.section - 1));
  if (options.svgFile.empty() && options.csvFile.empty()) {
    PrintSummary(run, file, session);
    return kDone;
  }
  return WriteExports(run, session);
}

void WriteSectionSvgs(Session& s, int n, const std::string& folder, std::string text,
                      bool hasSections) {
  const std::string capturePath = folder + "qv_" + std::to_string(n) + ".txt";
  plot::PlotSession session;
  session.Open(std::move(text), capturePath);
  const std::size_t pages = hasSections ? session.PageCount() : 1;
  for (std::size_t page = 0; page < pages; ++page) {
    session.ShowPage(page);
    const std::string name =
        folder + SvgName(hasSections ? SectionFileName(page) : "qv_" + std::to_string(n) + ".txt");
    // In the capture folder, which anyone may write to, as the section files.
    if (auto failure = WriteFile(name, session.Svg(kSvgWidth, kSvgHeight), fileio::LinkRule::Refuse)) {
      s.Report(*failure);
      return;
    }
    s.out << "svg " << page + 1 << ": " << name << "\n";
  }
}

}  // namespace qv::cli
