// The journal file on Windows: a link or junction in the journal's place is
// refused, not followed. Wine makes copies of links, so the attributes of the
// file opened are faked here.
#include <gtest/gtest.h>

#include "files/journal_file_win32.h"
#include "files/journal_fixture.h"

namespace qv {
namespace {

using test::JournalFileTest;

journalio::AttributesOf Reporting(DWORD attributes) {
  return [attributes](HANDLE, DWORD& out) {
    out = attributes;
    return true;
  };
}

TEST_F(JournalFileTest, ALinkOrJunctionInThePlaceOfTheJournalIsNotWritten) {
  const std::string before = "#1 2026-12-13T04:01:02Z outcome after=none result=\"ok\"\n";
  const journalio::ComposeLine compose = [](long long lastId, std::string&) {
    return "#" + std::to_string(lastId + 1) + " next";
  };
  struct Case {
    DWORD attributes;
    bool written;
  } cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, true},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, false},    // symbolic link
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, false},  // junction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    SetText(before);
    std::string error;
    EXPECT_EQ(journalio::AppendLockedChecking(Path(), compose, Reporting(c.attributes), error),
              c.written);
    EXPECT_EQ(error.empty(), c.written);
    EXPECT_EQ(Text(), c.written ? before + "#2 next\n" : before);
  }
}

}  // namespace
}  // namespace qv
