/*
 * Tests FindSections, which returns an offset and length for each run from "Correct" to the
 * nearest following "End_Oscillog", and SectionFileName, which numbers section files by index
 * alone.
 */
#include "osc/sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

struct SectionCase {
  const char* what;
  std::string text;
  std::vector<std::string> sections;
};

// Turns each offset and length into the text it covers, so a case can list its sections as plain
// strings.
std::vector<std::string> Cut(const std::string& text) {
  std::vector<std::string> found;
  for (const Section& s : FindSections(text)) found.push_back(text.substr(s.offset, s.length));
  return found;
}

TEST(FindSections, CutsFromCorrectToTheNearestEndOscillog) {
  // The two touching cases show that a section needs at least one character between its markers:
  // the adjacent End_Oscillog is passed over and a later one ends the section.
  const SectionCase cases[] = {
      {"empty", "", {}},
      {"one across lines", "x Correct\r\n1;2\nEnd_Oscillog\ny", {"Correct\r\n1;2\nEnd_Oscillog"}},
      {"two, text around",
       "a Correct 1 End_Oscillog b Correct 2 End_Oscillog\n",
       {"Correct 1 End_Oscillog", "Correct 2 End_Oscillog"}},
      {"markers touching", "CorrectEnd_Oscillog", {}},
      {"touching, then a later end",
       "CorrectEnd_Oscillog End_Oscillog",
       {"CorrectEnd_Oscillog End_Oscillog"}},
      {"nearest end wins", "Correct 1 End_Oscillog 2 End_Oscillog", {"Correct 1 End_Oscillog"}},
      {"inner start is text",
       "Correct 1 Correct 2 End_Oscillog",
       {"Correct 1 Correct 2 End_Oscillog"}},
      {"letter case matters", "correct 1 End_Oscillog Correct 2 end_oscillog", {}},
      {"unfinished end", "Correct 1 End_Oscillo", {}},
      {"no end after the last start",
       "Correct 1 End_Oscillog Correct 2 Correct 3",
       {"Correct 1 End_Oscillog"}},
      {"high and zero bytes inside",
       std::string("Correct \xC0\xFF\x80\0\xE9 End_Oscillog", 26),
       {std::string("Correct \xC0\xFF\x80\0\xE9 End_Oscillog", 26)}},
      {"high bytes before a later section",
       "\xFF\xFE Correct \xD0\x9F End_Oscillog",
       {"Correct \xD0\x9F End_Oscillog"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cut(c.text), c.sections);
  }
}

TEST(FindSections, FindsASectionOfManyMegabytes) {
  // Longer than the matcher's default step limit allows.
  std::string text = "Correct\n";
  text.append(12'000'000, 'x');
  text += "End_Oscillog\n";
  // The expected length is the text size minus one: everything but the newline after End_Oscillog.
  const std::vector<Section> expected{{0, text.size() - 1}};
  EXPECT_EQ(FindSections(text), expected);
}

TEST(SectionFileName, DoesNotDependOnTheOscillogram) {
  // Index 0 has no suffix, and index n gets "(n)", so 12 gives qv_1(12).txt.
  EXPECT_EQ(SectionFileName(0), "qv_1.txt");
  EXPECT_EQ(SectionFileName(1), "qv_1(1).txt");
  EXPECT_EQ(SectionFileName(12), "qv_1(12).txt");
}

}  // namespace
}  // namespace qv
