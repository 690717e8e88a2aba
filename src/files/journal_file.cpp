/*
 * Writes and reads a text journal of device writes: each write is an intent line with a new id,
 * later followed by an outcome line with the same id. IntentLine and OutcomeLine build the lines,
 * and ParseLine accepts only exactly the shape they produce. ReadJournalText merges each outcome
 * into the latest intent with its id and lists the numbers of lines that do not parse.
 * FindJournalEnd finds the last id by reading ever larger tails of the file. FileJournal
 * serialises appends under a mutex, numbers each intent one past the file's last id, and keeps the
 * last failure text.
 */
#include "files/journal_file.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "link/hex.h"

namespace qv {

namespace {

// Quote and backslash get a backslash, and any byte outside printable ASCII becomes \x with two
// upper-case hex digits, so a value never carries a line end and ReadQuoted can reverse it
// exactly; a tab becomes \x09.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string BlockField(const std::vector<std::string>& blocks) {
  // The word "none" stands for no blocks; SplitBlocks and ValidBlockField read it back that way.
  if (blocks.empty()) return "none";
  std::string out;
  for (const std::string& block : blocks) out += (out.empty() ? "" : ",") + block;
  return out;
}

std::vector<std::string> SplitBlocks(const std::string& field) {
  std::vector<std::string> blocks;
  if (field == "none") return blocks;
  std::size_t from = 0;
  // The `<=` turns a trailing comma into a last empty piece, and an empty field into one empty
  // block; ValidBlockField rejects both by count or size.
  while (from <= field.size()) {
    std::size_t comma = field.find(',', from);
    if (comma == std::string::npos) comma = field.size();
    blocks.push_back(field.substr(from, comma - from));
    from = comma + 1;
  }
  return blocks;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The word that starts at `at`, up to a blank or the line's end.
std::string ReadWord(const std::string& line, std::size_t& at) {
  // A word ends only at the next blank, so it is empty when `at` already sits on a blank.
  std::size_t end = line.find(' ', at);
  if (end == std::string::npos) end = line.size();
  std::string word = line.substr(at, end - at);
  at = end;
  return word;
}

// A quoted text as Quoted writes it, from `at` past its closing quote; false
// when it is not one (a line cut inside it, a raw byte Quoted would escape).
bool ReadQuoted(const std::string& line, std::size_t& at, std::string& value) {
  if (at >= line.size() || line[at] != '"') return false;
  for (++at; at < line.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if (c == '"') {
      ++at;
      return true;
    }
    // A raw control or non-ASCII byte cannot come from Quoted, so the line is refused.
    if (c < 0x20 || c > 0x7E) return false;
    if (c != '\\') {
      value += static_cast<char>(c);
    } else if (at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\')) {
      value += line[++at];
    } else if (at + 3 < line.size() && line[at + 1] == 'x' && HexDigitValue(line[at + 2]) >= 0 &&
               HexDigitValue(line[at + 3]) >= 0) {
      // Two hex digits make one byte: "\x41" gives 'A'.
      value += static_cast<char>(HexDigitValue(line[at + 2]) * 16 + HexDigitValue(line[at + 3]));
      at += 3;
    } else {
      return false;
    }
  }
  // The line ended before a closing quote, so the value was cut.
  return false;
}

// "none" or the device's four blocks of 26 hex digits, as BlockField writes them.
bool ValidBlockField(const std::string& field) {
  if (field == "none") return true;
  const std::vector<std::string> blocks = SplitBlocks(field);
  // Four blocks of exactly 26 hex digits each; an empty field fails here with one block.
  if (blocks.size() != 4) return false;
  for (const std::string& block : blocks) {
    if (block.size() != 26) return false;
    for (char c : block) {
      if (HexDigitValue(c) < 0) return false;
    }
  }
  return true;
}

// "2026-12-13T04:01:02Z", as UtcTimeNow writes it.
bool ValidTime(const std::string& time) {
  constexpr char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
  // sizeof counts the terminating NUL, hence minus one; each 'd' must be a digit and every other
  // character must match exactly.
  if (time.size() != sizeof kForm - 1) return false;
  for (std::size_t k = 0; k < time.size(); ++k) {
    if (kForm[k] == 'd' ? !IsDigit(time[k]) : time[k] != kForm[k]) return false;
  }
  return true;
}

// The id after '#': 1 to the largest long long, no leading zero.
bool ReadId(const std::string& line, std::size_t& at, long long& id) {
  // Zero and leading zeros are refused, so each id has a single spelling.
  if (at >= line.size() || !IsDigit(line[at]) || line[at] == '0') return false;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  id = 0;
  for (; at < line.size() && IsDigit(line[at]); ++at) {
    const int digit = line[at] - '0';
    // Checked before multiplying, so a number past the long long maximum refuses the line instead
    // of overflowing.
    if (id > (kMax - digit) / 10) return false;
    id = id * 10 + digit;
  }
  return true;
}

struct ParsedLine {
  long long id = 0;
  std::string time;
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;
};

struct FieldForm {
  const char* key;
  bool quoted;  // else blocks
};
constexpr FieldForm kIntentFields[] = {
    {"port", true}, {"source", true}, {"action", true}, {"before", false}, {"written", false}};
constexpr FieldForm kOutcomeFields[] = {{"after", false}, {"result", true}};

// Reads " key=value" for each field of the kind, in the order the writer
// writes them, to the line's end.
template <std::size_t N>
bool ReadFields(const std::string& line, std::size_t at, const FieldForm (&forms)[N],
                ParsedLine& parsed) {
  for (const FieldForm& form : forms) {
    const std::string head = std::string(" ") + form.key + "=";
    if (line.compare(at, head.size(), head) != 0) return false;
    at += head.size();
    std::string value;
    // Quoted fields go through ReadQuoted, and block fields are the word up to the next blank,
    // checked by ValidBlockField.
    if (form.quoted ? !ReadQuoted(line, at, value) : !ValidBlockField(value = ReadWord(line, at))) {
      return false;
    }
    parsed.fields.emplace_back(form.key, value);
  }
  // Any text after the last field makes the line damaged.
  return at == line.size();
}

// True when `line` is a whole record as IntentLine or OutcomeLine writes it.
bool ParseLine(const std::string& line, ParsedLine& parsed) {
  // Layout: '#', id, blank, time, blank, kind, then that kind's fields.
  std::size_t at = 1;
  if (line.empty() || line[0] != '#' || !ReadId(line, at, parsed.id)) return false;
  if (at >= line.size() || line[at++] != ' ') return false;
  parsed.time = ReadWord(line, at);
  if (!ValidTime(parsed.time) || at >= line.size() || line[at++] != ' ') return false;
  parsed.kind = ReadWord(line, at);
  if (parsed.kind == "intent") return ReadFields(line, at, kIntentFields, parsed);
  if (parsed.kind == "outcome") return ReadFields(line, at, kOutcomeFields, parsed);
  return false;
}

void ApplyField(JournalEntry& entry, const std::string& key, const std::string& value) {
  if (key == "port") entry.port = value;
  if (key == "source") entry.source = value;
  if (key == "action") entry.action = value;
  // SplitBlocks turns "none" into an empty list, so an unrecorded state stays empty in the entry.
  if (key == "before") entry.before = SplitBlocks(value);
  if (key == "written") entry.written = SplitBlocks(value);
  if (key == "after") entry.after = SplitBlocks(value);
  if (key == "result") entry.result = value;
}

// The lines of `text`; a last line without its line end counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // A final '\n' adds no empty line: "a\nb" and "a\nb\n" both give two lines.
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

void AddRecord(std::vector<JournalEntry>& entries, const ParsedLine& parsed) {
  if (parsed.kind == "intent") {
    // An intent whose id repeats still makes an entry of its own.
    entries.push_back({});
    entries.back().id = parsed.id;
    entries.back().time = parsed.time;
    for (const auto& [key, value] : parsed.fields) ApplyField(entries.back(), key, value);
    return;
  }
  // The outcome belongs to the latest intent with its id.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->id != parsed.id) continue;
    for (const auto& [key, value] : parsed.fields) ApplyField(*entry, key, value);
    entry->finished = true;
    break;
  }
}

constexpr std::size_t kFirstTailBytes = 64 * 1024;  // holds the last id many times over

}  // namespace

std::string IntentLine(long long id, const std::string& time, const JournalIntent& intent) {
  return "#" + std::to_string(id) + " " + time + " intent port=" + Quoted(intent.port) +
         " source=" + Quoted(intent.source) + " action=" + Quoted(intent.action) +
         " before=" + BlockField(intent.before) + " written=" + BlockField(intent.written);
}

std::string OutcomeLine(long long id, const std::string& time,
                        const std::vector<std::string>& after, const std::string& result) {
  return "#" + std::to_string(id) + " " + time + " outcome after=" + BlockField(after) +
         " result=" + Quoted(result);
}

long long LastJournalId(const std::string& tail, bool fromStart) {
  std::vector<std::string> lines = Lines(tail);
  // A tail that does not start at the file's start may begin mid-record, so its first line is
  // dropped.
  if (!fromStart && !lines.empty()) lines.erase(lines.begin());
  long long last = 0;
  for (const std::string& line : lines) {
    ParsedLine parsed;
    // The largest id counts, not the last line's, so a damaged or out-of-order last line does not
    // lower it.
    if (ParseLine(line, parsed) && parsed.id > last) last = parsed.id;
  }
  return last;
}

JournalContents ReadJournalText(const std::string& text) {
  JournalContents contents;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ParsedLine parsed;
    if (ParseLine(lines[k], parsed)) {
      AddRecord(contents.entries, parsed);
    } else {
      // Line numbers count from 1.
      contents.damagedLines.push_back(k + 1);
    }
  }
  return contents;
}

std::vector<JournalEntry> ParseJournal(const std::string& text) {
  return ReadJournalText(text).entries;
}

namespace journalio {

bool FindJournalEnd(long long size, const ReadAt& readAt, JournalEnd& end) {
  end = {};
  // Twice as far back each round: a long damaged stretch is read about twice
  // at most, a sound journal only at its end.
  for (std::size_t window = kFirstTailBytes;; window *= 2) {
    // For a 100000-byte file the first round reads from 34464; if that holds no record, the next
    // window of 131072 reads from 0.
    const long long from =
        size > static_cast<long long>(window) ? size - static_cast<long long>(window) : 0;
    std::string tail;
    if (!readAt(from, static_cast<std::size_t>(size - from), tail)) return false;
    // A short read means the file changed size or the read failed, and the search gives up.
    if (tail.size() != static_cast<std::size_t>(size - from)) return false;
    if (!tail.empty()) end.endsWithLineEnd = tail.back() == '\n';
    end.lastId = LastJournalId(tail, from == 0);
    // Stops at the first window holding a whole record, or at the file's start, where 0 means the
    // journal has none.
    if (end.lastId > 0 || from == 0) return true;
  }
}

}  // namespace journalio

std::string UtcTimeNow() {
  using namespace std::chrono;
  // Whole seconds, split into a calendar day and a time of day; system_clock counts UTC, hence the
  // Z.
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

long long FileJournal::RecordIntent(const JournalIntent& intent) {
  std::lock_guard<std::mutex> hold(mutex_);
  long long id = 0;
  std::string error;
  bool written = journalio::AppendLocked(
      path_,
      [&](long long lastId, std::string& refusal) -> std::string {
        // One past the maximum would overflow, so no further intent can be numbered.
        if (lastId == std::numeric_limits<long long>::max()) {
          refusal = "no id is left after #" + std::to_string(lastId) + " in " + path_;
          return "";
        }
        id = lastId + 1;
        return IntentLine(id, UtcTimeNow(), intent);
      },
      error);
  if (!written) {
    Fail(error);
    return 0;
  }
  // A successful append clears the stored error, so LastError reports only a failure that is still
  // current.
  lastError_.clear();
  return id;
}

void FileJournal::RecordOutcome(long long id, const std::vector<std::string>& after,
                                const std::string& result) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::string error;
  if (!journalio::AppendLocked(
          path_,
          [&](long long, std::string&) { return OutcomeLine(id, UtcTimeNow(), after, result); },
          error)) {
    Fail(error);
  }
}

std::string FileJournal::TakeFailure() {
  std::lock_guard<std::mutex> hold(mutex_);
  // Hands out the stored failure only on the first call; later calls return empty while
  // failureTaken_ is set.
  if (lastError_.empty() || failureTaken_) return "";
  failureTaken_ = true;
  return lastError_;
}

std::string FileJournal::LastError() {
  std::lock_guard<std::mutex> hold(mutex_);
  return lastError_;
}

void FileJournal::Fail(const std::string& reason) {
  // An append that fails without a reason still stores one naming the path, so lastError_ is never
  // empty after a failure.
  lastError_ = reason.empty() ? "cannot write " + path_ : reason;
}

}  // namespace qv
