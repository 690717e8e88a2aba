/*
 * Tests ParseCapture, which splits a capture into pages at its sections and reads each page's
 * columns of numbers into float channels, choosing an x column, channel names and how a comma is
 * read. It also checks that the fast CutSections agrees with FindSections and that ParseNumber
 * matches from_chars bit for bit. Each ParseCase describes the single page its text should give.
 */
#include "plot/capture_parser.h"
#include "plot/row_reader.h"
#include "plot/section_cut.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace qv::plot {
namespace {

// NaN marks an expected missing cell; ExpectValues compares such cells with isnan, because NaN
// never equals itself.
constexpr double kNaN = NAN;

struct ParseCase {
  const char* what;
  std::string text;
  CommaReading reading;
  std::string xName;       // "" for the sample index
  std::vector<double> x;   // empty for the sample index
  std::vector<std::string> names;
  std::vector<std::vector<double>> channels;
  // The number of lines on the page read neither as names nor as a row of numbers.
  std::size_t skipped;
};

void ExpectValues(const std::vector<float>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(actual[i])) << "row " << i;
    } else {
      // Expected values are rounded to float first, since the channels hold floats, so 870.5 or
      // 0.001 compare exactly with what was parsed.
      EXPECT_EQ(actual[i], static_cast<float>(expected[i])) << "row " << i;
    }
  }
}

TEST(ParseCapture, ReadsColumnsOfNumbersHoweverTheyAreWritten) {
  const auto A = CommaReading::Automatic;
  std::string manyFields;
  // Forty fields, far more than the two columns around them, make a line the parser must skip.
  for (int i = 0; i < 40; ++i) manyFields += "7 ";
  // In "first column not rising" the values 5 then 3 fall, so x is the sample index and both
  // columns become channels named 1 and 2; the case after it shows a column named t may repeat a
  // value.
  const ParseCase cases[] = {
      {"semicolons, decimal commas", "1;870,5;990,25\n2;871;991\n", A, "1", {1, 2}, {"2", "3"},
       {{870.5, 871}, {990.25, 991}}, 0},
      {"tabs and a row of names", "t\tUd\tId\n0\t1,5\t2\n0.1\t2\t3\n", A, "t", {0, 0.1},
       {"Ud", "Id"}, {{1.5, 2}, {2, 3}}, 0},
      {"blanks and commas", "1, 5, 6\n2, 7, 8\n", A, "1", {1, 2}, {"2", "3"}, {{5, 7}, {6, 8}}, 0},
      {"only commas: two fields", "12,34\n13,35\n", A, "1", {12, 13}, {"2"}, {{34, 35}}, 0},
      {"first column not rising: sample index", "5,1\n3,2\n", A, "", {}, {"1", "2"},
       {{5, 3}, {1, 2}}, 0},
      {"named t may stand still", "t Ud\n0 1\n0 2\n1 3\n", A, "t", {0, 0, 1}, {"Ud"}, {{1, 2, 3}},
       0},
      {"other reading: comma separates", "1;870,5\n2;871,5\n", CommaReading::FieldSeparator, "1",
       {1, 2}, {"2", "3"}, {{870, 871}, {5, 5}}, 0},
      {"other reading: comma is decimal", "12,34\n13,35\n", CommaReading::DecimalComma, "", {},
       {"1"}, {{12.34, 13.35}}, 0},
      {"ragged rows, junk lines, CR LF", "Samples: 3\r\n1 2 3\r\n2 4\r\nhello\r\n3 6 7\r\n", A, "1",
       {1, 2, 3}, {"2", "3"}, {{2, 4, 6}, {3, kNaN, 7}}, 2},
      {"a row longer than the first", "1 2\n2 3 4\n", A, "1", {1, 2}, {"2", "3"},
       {{2, 3}, {kNaN, 4}}, 0},
      {"empty fields, trailing separator", "1;;3;\n2;5;6;\n", A, "1", {1, 2}, {"2", "3"},
       {{kNaN, 5}, {3, 6}}, 0},
      {"signs and exponents", "+.5 -3\n-1e-3 +2.5E2\n", A, "", {}, {"1", "2"},
       {{0.5, -0.001}, {-3, 250}}, 0},
      {"names then more junk", "Channels: a b\nx=1\n3 1\n2 2\n", A, "", {}, {"a", "b"},
       {{3, 2}, {1, 2}}, 1},
      {"words that look like numbers are names", "nan inf\n1 2\n", A, "", {}, {"nan", "inf"},
       {{1}, {2}}, 0},
      {"a stray line of many numbers is not a row",
       "1 2\n" + manyFields + "\n2 3\n",
       A, "1", {1, 2}, {"2"}, {{2, 3}}, 1},
      {"no numbers at all", "hello\nworld\n", A, "", {}, {}, {}, 2},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedCapture capture = ParseCapture(c.text, c.reading);
    ASSERT_EQ(capture.pages.size(), 1u);
    const ParsedPage& page = capture.pages[0];
    EXPECT_EQ(page.xName, c.xName);
    EXPECT_EQ(page.x, c.x);
    EXPECT_EQ(page.names, c.names);
    EXPECT_EQ(page.skippedLines, c.skipped);
    // hasNumbers holds exactly when the case expects some channel; "no numbers at all" has none,
    // and both of its lines are skipped.
    EXPECT_EQ(capture.hasNumbers, !c.channels.empty());
    ASSERT_EQ(page.channels.size(), c.channels.size());
    for (std::size_t ch = 0; ch < c.channels.size(); ++ch) {
      ExpectValues(page.channels[ch], c.channels[ch]);
    }
  }
}

TEST(ParseCapture, EachSectionIsAPageNamedByTheLinesBeforeIt) {
  // "Channels:" before the first section names the channels of both (as the
  // device sends it); the name is Windows-1251 ("Уd").
  const std::string text =
      "Channels: t \xD3" "d\r\nCorrect 1 of 2\r\n0;1,5\r\n1;2,5\r\nEnd_Oscillog\r\n"
      "Correct 2 of 2\r\nSamples: 1\r\n0;7\r\nEnd_Oscillog\r\nCorrect 3\r\nEnd_Oscillog";
  // The three sections give three pages; the Channels line before the first section names its
  // second column, and its first column, rising from 0 to 1, becomes x.
  const ParsedCapture capture = ParseCapture(text, CommaReading::Automatic);
  ASSERT_EQ(capture.pages.size(), 3u);
  EXPECT_TRUE(capture.hasSections);
  EXPECT_EQ(capture.pages[0].title, "Correct 1 of 2");
  EXPECT_EQ(capture.pages[0].names, std::vector<std::string>{"\xD0\xA3" "d"});
  EXPECT_EQ(capture.pages[0].x, (std::vector<double>{0, 1}));
  ExpectValues(capture.pages[0].channels[0], {1.5, 2.5});
  // One row: no rising column, so the sample index; the names still fit.
  EXPECT_EQ(capture.pages[1].names, (std::vector<std::string>{"t", "\xD0\xA3" "d"}));
  // The Samples line inside the second section is its one skipped line.
  EXPECT_EQ(capture.pages[1].skippedLines, 1u);
  // sectionIndex counts from zero, so the second section has index 1.
  EXPECT_EQ(capture.pages[1].sectionIndex, 1u);
  EXPECT_EQ(capture.pages[2].rows, 0u);  // an empty section is an empty page
  EXPECT_TRUE(capture.hasNumbers);
}

TEST(ParseCapture, AWordRowNamesOnlyDataOfAsManyColumns) {
  // "a b" names two columns; the three-column section gets numbers.
  const ParsedCapture capture =
      ParseCapture("a b\nCorrect\n1 5 6\n1 7 8\nEnd_Oscillog", CommaReading::Automatic);
  // The names fall back to column numbers 1 to 3; with a first column that does not rise (1, then
  // 1), all three columns are channels.
  EXPECT_EQ(capture.pages[0].names, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace qv::plot

namespace qv::plot {
namespace {

// The pages are the section files' sections: the fast cut agrees with the
// regular expression on texts made of markers, their pieces and filler.
TEST(CutSections, CutsWhatFindSectionsCuts) {
  // The pieces include fragments of both markers, so random joins can build, break or half-build a
  // marker.
  const char* const pieces[] = {"Correct", "End_Oscillog", "x", "\n", "Corr", "End_", "ct", "g"};
  std::uint32_t state = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = 0; k < 12; ++k) {
      // A linear congruential step from a fixed seed makes every run test the same 3000 texts; the
      // higher bits pick the piece.
      state = state * 1664525u + 1013904223u;
      text += pieces[(state >> 16) % std::size(pieces)];
    }
    ASSERT_EQ(CutSections(text), FindSections(text)) << text;
  }
}

}  // namespace
}  // namespace qv::plot

namespace qv::plot {
namespace {

// Plain decimals are read without from_chars; they must come out the same,
// to the last bit, with either decimal point.
TEST(ParseNumber, ReadsDecimalsExactlyAsFromChars) {
  std::uint64_t state = 99;
  for (int round = 0; round < 20000; ++round) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // A shift of 10 to 59 bits gives digit strings of varying length, down to a single digit.
    std::string digits = std::to_string(state >> (state % 50 + 10));
    // The point may go before, inside or after the digits, so texts such as ".123" and "123." are
    // covered.
    const std::size_t point = (state >> 8) % (digits.size() + 1);
    std::string text = digits.substr(0, point) + "." + digits.substr(point);
    if (round % 3 == 0) text = "-" + text;
    double expected = 0, fromDot = 0, fromComma = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_TRUE(ParseNumber(text, false, fromDot)) << text;
    std::string comma = text;
    // Only the point changes, so both readings must give the same bits as from_chars gives for the
    // dot form.
    comma[comma.find('.')] = ',';
    ASSERT_TRUE(ParseNumber(comma, true, fromComma)) << comma;
    ASSERT_EQ(fromDot, expected) << text;
    ASSERT_EQ(fromComma, expected) << comma;
  }
}

}  // namespace
}  // namespace qv::plot
