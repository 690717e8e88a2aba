#pragma once

#include <string>
#include <vector>

#include "link/journal.h"

namespace qv::test {

// A journal that keeps its records in memory; `failing` makes every record
// fail, `failingOutcomes` only the outcomes (a disk that fills up mid-write).
class RecordingJournal : public Journal {
 public:
  struct Record {
    JournalIntent intent;
    std::vector<std::string> after;
    std::string result;
    bool finished = false;
  };

  long long RecordIntent(const JournalIntent& intent) override {
    if (failing) {
      failure = "disk full";
      return 0;
    }
    records.push_back({intent, {}, "", false});
    return static_cast<long long>(records.size());
  }
  void RecordOutcome(long long id, const std::vector<std::string>& after,
                     const std::string& result) override {
    if (failingOutcomes) {
      failure = "disk full";
      return;
    }
    Record& r = records.at(static_cast<size_t>(id - 1));
    r.after = after;
    r.result = result;
    r.finished = true;
  }
  std::string TakeFailure() override {
    if (failure.empty() || told) return "";
    told = true;
    return failure;
  }

  std::vector<Record> records;
  bool failing = false;
  bool failingOutcomes = false;
  std::string failure;
  bool told = false;
};

}  // namespace qv::test
