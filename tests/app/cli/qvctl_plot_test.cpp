// qvctl plot: a capture file in, its summary, SVG or CSV out, as the plot
// window would show them; nothing here opens a port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "app/cli/qvctl.h"
#include "sim/engine.h"
#include "support/file_text.h"
#include "support/unique_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::FileText;

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Two sections of "t Ud Id", named before the first.
constexpr char kCapture[] =
    "qv oscillogram 2\r\n"
    "Channels: t Ud Id\r\n"
    "Correct 1 of 2\r\n0 870 990\r\n1 880 1000\r\n2 875 995\r\nEnd_Oscillog\r\n"
    "Correct 2 of 2\r\n0 860 980\r\n1 -1.5e2 985\r\nEnd_Oscillog\r\n";

class QvctlPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::MakeUniqueFolder(fs::temp_directory_path(), "qvctl-plot-test-");
    ASSERT_FALSE(folder.empty());
    setenv("QV_STATE_DIR", (folder / "state").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return In(name);
  }
  std::string In(const std::string& name) const { return (folder / name).string(); }
  static Result Qvctl(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::RunQvctl(args, out, err);
    return {status, out.str(), err.str()};
  }

  fs::path folder;
};

TEST_F(QvctlPlotTest, SummarySvgAndCsvOfACapture) {
  const std::string capture = Write("qv_2.txt", kCapture);
  const Result summary = Qvctl({"plot", capture});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_NE(summary.out.find("pages: 2\n"), std::string::npos) << summary.out;
  EXPECT_NE(summary.out.find("channels: t Ud Id\n"), std::string::npos) << summary.out;

  const Result svg = Qvctl({"plot", capture, "--section", "2", "--svg", In("p.svg")});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const std::string picture = FileText(folder / "p.svg");
  EXPECT_EQ(picture.find("<svg"), picture.find('<'));
  for (const char* name : {">Ud", ">Id"}) EXPECT_NE(picture.find(name), std::string::npos) << name;

  const Result csv = Qvctl({"plot", capture, "--section", "2", "--csv", In("p.csv")});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string rows = FileText(folder / "p.csv");
  EXPECT_EQ(rows.rfind("t,Ud,Id", 0), 0u) << rows;
  EXPECT_NE(rows.find("\n1,-150,985"), std::string::npos) << rows;  // page 2's own rows
  EXPECT_EQ(rows.find("870"), std::string::npos) << rows;
}

TEST_F(QvctlPlotTest, WhatCannotBePlottedIsStatusTwoAndWritesNothing) {
  const std::string capture = Write("qv_2.txt", kCapture);
  const std::string words = Write("words.txt", "Correct\nno numbers here\nEnd_Oscillog\n");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"plot", In("missing.txt"), "--svg", In("out.svg")}, "missing.txt: cannot read the file"},
      {{"plot", folder.string(), "--svg", In("out.svg")}, "cannot read the file"},
      {{"plot", words, "--svg", In("out.svg")}, "no numbers to plot"},
      {{"plot", capture, "--section", "3", "--svg", In("out.svg")}, "has 2 pages"},
      {{"plot", capture, "--section", "0"}, "--section takes a whole number above 0"},
      {{"plot", capture, "--svg"}, "--svg needs a value"},
      {{"plot"}, "plot needs one FILE"},
      {{"plot", capture, "--svg", In("no/such/folder/out.svg")}, "cannot create the file"},
  };
  for (const Case& c : cases) {
    const Result result = Qvctl(c.args);
    EXPECT_EQ(result.status, 2) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << c.said;
  }
  EXPECT_FALSE(fs::exists(folder / "out.svg"));
}

// Every pair of numbers in the points of the SVG's polylines, as (x, y).
std::vector<std::vector<std::pair<double, double>>> Polylines(const std::string& svg) {
  std::vector<std::vector<std::pair<double, double>>> lines;
  const std::regex polyline(R"(<polyline[^>]*\spoints="([^"]*)\")");
  const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline);
       it != std::sregex_iterator(); ++it) {
    const std::string points = (*it)[1];
    std::vector<double> values;
    for (auto n = std::sregex_iterator(points.begin(), points.end(), number);
         n != std::sregex_iterator(); ++n)
      values.push_back(std::stod(n->str()));
    auto& line = lines.emplace_back();
    for (std::size_t k = 0; k + 1 < values.size(); k += 2) line.emplace_back(values[k], values[k + 1]);
  }
  return lines;
}

// A single sample of Ud at 4000 among a million near 870: the trace's pixel
// column of the spike reaches far above the rest of its trace, and no trace
// holds more points than the picture has pixel columns (twice: min and max).
TEST_F(QvctlPlotTest, AOneSampleSpikeInAMillionRowsIsDrawn) {
  const sim::Bytes long1 = sim::LongOscillogram(1, 1000000);
  const std::string capture = Write("qv_1.txt", std::string(long1.begin(), long1.end()));
  const Result svg = Qvctl({"plot", capture, "--svg", In("spike.svg")});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const auto lines = Polylines(FileText(folder / "spike.svg"));
  ASSERT_FALSE(lines.empty());
  int spikes = 0;
  for (const auto& line : lines) {
    EXPECT_LE(line.size(), 2u * 1920 + 2);
    std::vector<double> ys;
    for (const auto& point : line) ys.push_back(point.second);
    std::nth_element(ys.begin(), ys.begin() + static_cast<long>(ys.size() / 2), ys.end());
    const double median = ys[ys.size() / 2];
    // The wave spans a few percent of the height under the spike's scale.
    const auto above = std::count_if(line.begin(), line.end(),
                                     [&](const auto& p) { return p.second < median - 1080 / 4; });
    if (above > 0) {
      ++spikes;
      EXPECT_LE(above, 2) << "a spike one sample wide is one pixel column";
    }
  }
  EXPECT_EQ(spikes, 1);
}

}  // namespace
}  // namespace qv
