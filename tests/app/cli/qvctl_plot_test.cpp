// qvctl plot: a capture file in, its summary, SVG or CSV out, as the plot
// window would show them; nothing here opens a port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
  EXPECT_NE(summary.out.find("channels: Ud Id\n"), std::string::npos) << summary.out;

  const Result svg = Qvctl({"plot", capture, "--section", "2", "--svg", In("p.svg")});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const std::string picture = FileText(folder / "p.svg");
  EXPECT_NE(picture.find("<svg"), std::string::npos);
  EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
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
// Read by hand: std::regex recurses per character and a trace is long.
std::vector<std::vector<std::pair<double, double>>> Polylines(const std::string& svg) {
  std::vector<std::vector<std::pair<double, double>>> lines;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
       at = svg.find("<polyline", at + 1)) {
    const std::size_t from = svg.find("points=\"", at);
    const std::size_t to = svg.find('"', from + 8);
    if (from == std::string::npos || to == std::string::npos) break;
    std::istringstream points(svg.substr(from + 8, to - from - 8));
    auto& line = lines.emplace_back();
    double x = 0, y = 0;
    char comma = 0;
    while (points >> x >> comma >> y) line.emplace_back(x, y);
  }
  return lines;
}

// A single sample of Ud at 4000 among a million near 870: the trace's pixel
// column of the spike reaches far above the rest of its trace, and no trace
// holds more than four points (first, minimum, maximum, last) per pixel column.
TEST_F(QvctlPlotTest, AOneSampleSpikeInAMillionRowsIsDrawn) {
  const sim::Bytes long1 = sim::LongOscillogram(1, 1000000);
  const std::string capture = Write("qv_1.txt", std::string(long1.begin(), long1.end()));
  const Result svg = Qvctl({"plot", capture, "--svg", In("spike.svg")});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const auto lines = Polylines(FileText(folder / "spike.svg"));
  ASSERT_FALSE(lines.empty());
  int spikes = 0;
  for (const auto& line : lines) {
    EXPECT_LE(line.size(), 4u * 1920);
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
