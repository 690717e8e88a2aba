#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One stretch of a capture, from the "C" of "Correct" to the "g" of
// "End_Oscillog".
struct Section {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool operator==(const Section&) const = default;
};

// The sections of `text`, left to right and never overlapping, as the
// pattern "Correct[\S\s]+?End_Oscillog" finds them in the bytes as they are.
// Empty when the pattern cannot be compiled.
std::vector<Section> FindSections(std::string_view text);

// "qv_1.txt" for the first section, "qv_1(k).txt" for the k-th one after it,
// whatever oscillogram they came from: tools downstream look for these names.
std::string SectionFileName(std::size_t k);

// What WriteSections did.
struct SectionWriting {
  std::string failedPath;            // the file whose write failed; empty when all went well
  std::vector<std::string> written;  // the files that took their places, in order
  bool firstWritten = false;         // the first section's file took its place
};

// Writes each section of `text` into its file in `folder` (which ends with the
// separator), each file complete before it replaces the one of that name. A
// name that cannot be taken (a link, a file with another name, one that
// cannot be created) is skipped and the others are still written. A write
// that fails stops there, and that file's earlier content stays as it was.
// Files of sections beyond the last are left as they are.
SectionWriting WriteSections(std::string_view text, const std::string& folder);

}  // namespace qv
