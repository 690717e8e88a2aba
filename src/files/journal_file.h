#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/journal.h"

namespace qv {

// The service journal as a text file, one record per line and two records
// per write that share the write's id, an intent and an outcome:
//
//   #12 2026-12-13T04:01:02Z intent port="/dev/ttyUSB0" source="qvctl" action="+1 row 1 f_7"
//     before=<blocks> written=<blocks>   (on the same line)
//   #12 2026-12-13T04:01:03Z outcome after=<blocks> result="ok"
//
// <blocks> is the device's four blocks of 26 hex digits joined by ",", or
// "none" for no blocks. Quoted texts escape '"' and '\' with '\', and bytes
// outside printable ASCII as \xNN. The intent reaches the disk before the
// first byte goes to the device; an intent without an outcome means the
// program ended during the write.
//
// Only whole records are written: each starts on a fresh line (after a line
// end when the file's last line was cut short by a crash), and a failed
// write is cut back off the file. A reader skips the lines that are not whole
// records. The id of an intent is one above the largest id among the whole
// records at the file's end, taken under an exclusive lock of the file, so
// ids grow across every program that writes it; ids run from 1 to the
// largest long long, after which no intent is written.
class FileJournal : public Journal {
 public:
  explicit FileJournal(std::string path) : path_(std::move(path)) {}

  long long RecordIntent(const JournalIntent& intent) override;
  void RecordOutcome(long long id, const std::vector<std::string>& after,
                     const std::string& result) override;
  std::string TakeFailure() override;

  const std::string& Path() const { return path_; }
  // Why a record could not be written: the last failure, kept until an
  // intent is written again; "" when none failed since.
  std::string LastError();

 private:
  void Fail(const std::string& reason);

  std::string path_;
  std::mutex mutex_;  // several ports may write at once, one thread each
  std::string lastError_;
  bool failureTaken_ = false;
};

// One write as the journal holds it.
struct JournalEntry {
  long long id = 0;
  std::string time;  // of the intent, ISO 8601 UTC
  std::string port;
  std::string source;
  std::string action;
  std::vector<std::string> before;
  std::vector<std::string> written;
  std::vector<std::string> after;
  std::string result;
  bool finished = false;  // an outcome was recorded
};

// A journal text as read: its entries in the order of their intents, and the
// lines that are not whole records (a line cut short by a crash or a full
// disk, bytes that are no record, an id that does not parse or is out of
// range), which are skipped.
struct JournalContents {
  std::vector<JournalEntry> entries;
  std::vector<std::size_t> damagedLines;  // numbered from 1
};
JournalContents ReadJournalText(const std::string& text);
// Just the entries of ReadJournalText.
std::vector<JournalEntry> ParseJournal(const std::string& text);

// The two lines of a write (without line end), as FileJournal writes them.
std::string IntentLine(long long id, const std::string& time, const JournalIntent& intent);
std::string OutcomeLine(long long id, const std::string& time,
                        const std::vector<std::string>& after, const std::string& result);

// The largest id among the whole records of `tail`, the end of a journal; 0
// when none. Unless `fromStart` (the tail is the whole file), its first line
// may be the cut end of a longer one and is not looked at.
long long LastJournalId(const std::string& tail, bool fromStart);

// The current time as "2026-12-13T04:01:02Z".
std::string UtcTimeNow();

// Where the journal lives: $QV_STATE_DIR/journal when that is set; else
// $XDG_STATE_HOME/du-vozizir/journal on Linux (~/.local/state when it is
// unset or not an absolute path) and %LOCALAPPDATA%\du-vozizir\journal on
// Windows. "" when there is no home (HOME, or LOCALAPPDATA, unset).
std::string DefaultJournalPath();

namespace journalio {
// Makes the line to append from the last id in the file; "" with `error` set
// refuses the append.
using ComposeLine = std::function<std::string(long long lastId, std::string& error)>;
// Appends the line that `compose` makes, under an exclusive lock of the file,
// on a line of its own (after a line end when the file's last line was cut
// short), and flushes it to the disk before returning. Creates the folders and
// the file when missing. The journal is this program's own file: a symbolic
// link in its place is refused, on Windows also a junction or a folder. False
// with `error` set on failure; the file is cut back to its old length when
// the write itself failed.
bool AppendLocked(const std::string& path, const ComposeLine& compose, std::string& error);

// What an append needs from the end of a journal of `size` bytes.
struct JournalEnd {
  long long lastId = 0;
  bool endsWithLineEnd = true;  // also for an empty file
};
// Reads `count` bytes from `from` into `bytes`; false when they cannot be read.
using ReadAt = std::function<bool(long long from, std::size_t count, std::string& bytes)>;
// Reads the journal backwards through `readAt` until a whole record is found
// or the file is read whole. False when a read fails.
bool FindJournalEnd(long long size, const ReadAt& readAt, JournalEnd& end);
// The whole journal text; false when it cannot be read ("" and true when it
// does not exist yet).
bool ReadJournal(const std::string& path, std::string& text, std::string& error);
}  // namespace journalio

}  // namespace qv
