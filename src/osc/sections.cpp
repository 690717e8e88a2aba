#include "osc/sections.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>

#include "files/file_io.h"

namespace qv {

namespace {

constexpr char kSectionPattern[] = "Correct[\\S\\s]+?End_Oscillog";
constexpr std::string_view kSectionStart = "Correct";

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

}  // namespace

std::vector<Section> FindSections(std::string_view text) {
  std::vector<Section> sections;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  std::unique_ptr<pcre2_code, CodeFree> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kSectionPattern), PCRE2_ZERO_TERMINATED, 0, &error,
                    &errorOffset, nullptr));
  if (!code) return sections;
  std::unique_ptr<pcre2_match_data, MatchDataFree> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(
      pcre2_match_context_create(nullptr));
  if (!match || !context) return sections;
  // The lazy repeat costs one step of the match limit per byte of a section;
  // the default limit would silently lose a section of some megabytes.
  pcre2_set_match_limit(context.get(), UINT32_MAX);

  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::size_t from = 0;
  for (;;) {
    // Every match begins with "Correct", so the leftmost match, if any,
    // begins at the next one. When none begins there, none begins at a later
    // "Correct" either (its "End_Oscillog" would have served the earlier one
    // too), so the search stops instead of rescanning the rest of the text
    // from each remaining "Correct".
    std::size_t start = text.find(kSectionStart, from);
    if (start == std::string_view::npos) break;
    int rc = pcre2_match(code.get(), subject, text.size(), start, PCRE2_ANCHORED, match.get(),
                         context.get());
    if (rc < 0) break;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    sections.push_back({ovector[0], ovector[1] - ovector[0]});
    from = ovector[1];
  }
  return sections;
}

std::string SectionFileName(std::size_t k) {
  if (k == 0) return "qv_1.txt";
  return "qv_1(" + std::to_string(k) + ").txt";
}

SectionWriting WriteSections(std::string_view text, const std::string& folder) {
  std::vector<Section> sections = FindSections(text);
  SectionWriting done;
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const std::string path = folder + SectionFileName(k);
    fileio::FileReplacement file;
    if (!file.Begin(path, fileio::LinkRule::Refuse)) continue;
    if (!file.Write(text.substr(sections[k].offset, sections[k].length)) || !file.Commit()) {
      done.failedPath = path;
      break;
    }
    if (k == 0) done.firstWritten = true;
    done.written.push_back(path);
  }
  return done;
}

}  // namespace qv
