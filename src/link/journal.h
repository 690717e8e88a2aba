#pragma once

#include <string>
#include <vector>

namespace qv {

// One write to a device as it is about to go out.
struct JournalIntent {
  std::string port;
  std::string source;               // "window" or "qvctl"
  std::string action;               // "Updating", "+1 row 1 f_7", "Open", "SaveFlash", "write", ...
  std::vector<std::string> before;  // the device's blocks before; empty when unknown
  std::vector<std::string> written;  // the blocks sent; empty for SaveFlash
};

// The service journal: every write to a device, recorded so that any state a
// device held can be brought back. A journal that fails never stops a write.
class Journal {
 public:
  virtual ~Journal() = default;
  // Records the intent durably before the first byte goes out. Returns the
  // entry's id, or 0 when it could not be recorded.
  virtual long long RecordIntent(const JournalIntent& intent) = 0;
  // Records how the write with this id ended; `after` holds the blocks read
  // back (empty when there was no whole read-back).
  virtual void RecordOutcome(long long id, const std::vector<std::string>& after,
                             const std::string& result) = 0;
  // The reason the journal could not be written, the first time only; "" when
  // it works or the failure was taken before. The user is told once.
  virtual std::string TakeFailure() = 0;
};

// How the link's writes reach the journal.
struct JournalContext {
  Journal* journal = nullptr;  // none: nothing is recorded
  std::string port;            // the name the port was opened by
  std::string source = "window";
  // The device's blocks at its last whole read on this port; empty when none.
  std::vector<std::string> lastWholeRead;
  long long lastEntry = 0;  // the id of the last write recorded; 0 when none
};

}  // namespace qv
