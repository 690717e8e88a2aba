#include "files/journal_file.h"

#include <chrono>
#include <cstdio>

namespace qv {

namespace {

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
  if (blocks.empty()) return "none";
  std::string out;
  for (const std::string& block : blocks) out += (out.empty() ? "" : ",") + block;
  return out;
}

std::vector<std::string> SplitBlocks(const std::string& field) {
  std::vector<std::string> blocks;
  if (field == "none") return blocks;
  std::size_t from = 0;
  while (from <= field.size()) {
    std::size_t comma = field.find(',', from);
    if (comma == std::string::npos) comma = field.size();
    blocks.push_back(field.substr(from, comma - from));
    from = comma + 1;
  }
  return blocks;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Reads the value that starts at `at`: a quoted text or a word up to a blank.
std::string ReadValue(const std::string& line, std::size_t& at) {
  std::string value;
  if (at < line.size() && line[at] == '"') {
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] != '\\' || at + 1 >= line.size()) {
        value += line[at];
      } else if (line[at + 1] == 'x' && at + 3 < line.size()) {
        value += static_cast<char>(HexValue(line[at + 2]) * 16 + HexValue(line[at + 3]));
        at += 3;
      } else {
        value += line[++at];
      }
    }
    ++at;  // the closing quote
    return value;
  }
  std::size_t end = line.find(' ', at);
  if (end == std::string::npos) end = line.size();
  value = line.substr(at, end - at);
  at = end;
  return value;
}

struct ParsedLine {
  long long id = 0;
  std::string time;
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;
};

bool ParseLine(const std::string& line, ParsedLine& parsed) {
  if (line.size() < 2 || line[0] != '#') return false;
  std::size_t at = 1;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    parsed.id = parsed.id * 10 + (line[at++] - '0');
  }
  if (parsed.id == 0 || at >= line.size() || line[at] != ' ') return false;
  ++at;
  parsed.time = ReadValue(line, at);
  if (at < line.size()) ++at;
  parsed.kind = ReadValue(line, at);
  while (at < line.size()) {
    ++at;  // the blank
    std::size_t equals = line.find('=', at);
    if (equals == std::string::npos) return false;
    std::string key = line.substr(at, equals - at);
    at = equals + 1;
    parsed.fields.emplace_back(key, ReadValue(line, at));
  }
  return parsed.kind == "intent" || parsed.kind == "outcome";
}

void ApplyField(JournalEntry& entry, const std::string& key, const std::string& value) {
  if (key == "port") entry.port = value;
  if (key == "source") entry.source = value;
  if (key == "action") entry.action = value;
  if (key == "before") entry.before = SplitBlocks(value);
  if (key == "written") entry.written = SplitBlocks(value);
  if (key == "after") entry.after = SplitBlocks(value);
  if (key == "result") entry.result = value;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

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

long long LastJournalId(const std::string& tail) {
  long long last = 0;
  for (const std::string& line : Lines(tail)) {
    ParsedLine parsed;
    if (ParseLine(line, parsed) && parsed.id > last) last = parsed.id;
  }
  return last;
}

std::vector<JournalEntry> ParseJournal(const std::string& text) {
  std::vector<JournalEntry> entries;
  for (const std::string& line : Lines(text)) {
    ParsedLine parsed;
    if (!ParseLine(line, parsed)) continue;
    if (parsed.kind == "intent") {
      entries.push_back({});
      entries.back().id = parsed.id;
      entries.back().time = parsed.time;
      for (const auto& [key, value] : parsed.fields) ApplyField(entries.back(), key, value);
      continue;
    }
    // The outcome belongs to the latest intent with its id.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      if (entry->id != parsed.id) continue;
      for (const auto& [key, value] : parsed.fields) ApplyField(*entry, key, value);
      entry->finished = true;
      break;
    }
  }
  return entries;
}

std::string UtcTimeNow() {
  using namespace std::chrono;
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
      [&](long long lastId) {
        id = lastId + 1;
        return IntentLine(id, UtcTimeNow(), intent);
      },
      error);
  if (!written) {
    Fail(error);
    return 0;
  }
  lastError_.clear();
  return id;
}

void FileJournal::RecordOutcome(long long id, const std::vector<std::string>& after,
                                const std::string& result) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::string error;
  if (!journalio::AppendLocked(
          path_, [&](long long) { return OutcomeLine(id, UtcTimeNow(), after, result); }, error)) {
    Fail(error);
  }
}

std::string FileJournal::TakeFailure() {
  std::lock_guard<std::mutex> hold(mutex_);
  if (lastError_.empty() || failureTaken_) return "";
  failureTaken_ = true;
  return lastError_;
}

std::string FileJournal::LastError() {
  std::lock_guard<std::mutex> hold(mutex_);
  return lastError_;
}

void FileJournal::Fail(const std::string& reason) {
  lastError_ = reason.empty() ? "cannot write " + path_ : reason;
}

}  // namespace qv
