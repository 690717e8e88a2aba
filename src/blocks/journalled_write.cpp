/*
 * Judges a device write by comparing what was written with what was read back, names the outcome
 * for the journal, and brackets device writes with journal records. A write first records an
 * intent through JournalWriteIntent, whose returned id ties it to the later JournalWriteOutcome.
 * The link's JournalContext carries the journal, port, source, last whole read and last entry id
 * between these calls. Journal failures reach the display through TakeFailure and never stop the
 * write.
 */
#include "blocks/journalled_write.h"

#include <utility>

#include "link/exchanges.h"
#include "ui/display.h"

namespace qv {

// An incomplete read-back is NoReadBack before anything is compared. Blocks are compared one by
// one over the size of `written`, so `readBack` must hold at least as many. For example, "0a…"
// against "0A…" compares equal after upper-casing and gives Confirmed.
WriteOutcome JudgeReadBack(const BlockTexts& written, const BlockTexts& readBack, bool whole) {
  if (!whole) return WriteOutcome::NoReadBack;
  for (size_t k = 0; k < written.size(); ++k) {
    // A file may hold lower-case digits; the device answers bytes.
    if (UpperCaseDigits(written[k]) != UpperCaseDigits(readBack[k])) return WriteOutcome::Differs;
  }
  return WriteOutcome::Confirmed;
}

std::string OutcomeText(WriteOutcome outcome) {
  switch (outcome) {
    case WriteOutcome::NotWritten:
      return "not written";
    case WriteOutcome::Confirmed:
      return "ok";
    case WriteOutcome::Differs:
      return "read-back differs";
    case WriteOutcome::NoReadBack:
      return "no whole read-back";
  }
  // Reached only for a value outside the four enumerators, such as a cast integer; the journal
  // then gets an empty result.
  return "";
}

std::vector<std::string> BlockList(const BlockTexts& blocks) {
  return {blocks.begin(), blocks.end()};
}

namespace {

// Tells the user, once, that the journal could not be written; the write goes on.
void ReportJournalFailure(Journal& journal, Display& display) {
  std::string reason = journal.TakeFailure();
  if (!reason.empty()) display.ShowFailure({FailureKind::JournalFailed, std::move(reason)});
}

}  // namespace

long long JournalWriteIntent(LinkState& link, Display& display, const std::string& action,
                             const std::vector<std::string>& written) {
  JournalContext& context = link.journal;
  // With no journal attached, nothing is recorded and 0 is returned, which JournalWriteOutcome
  // takes as no entry and skips.
  if (context.journal == nullptr) return 0;
  std::vector<std::string> upper;
  for (const std::string& block : written) upper.push_back(UpperCaseDigits(block));
  // Upper-cased so that entries match the device's read-backs whatever case a file used; the state
  // before is the port's last whole read.
  long long id = context.journal->RecordIntent(
      {context.port, context.source, action, context.lastWholeRead, upper});
  context.lastEntry = id;
  ReportJournalFailure(*context.journal, display);
  return id;
}

void JournalWriteOutcome(LinkState& link, Display& display, long long id,
                         const std::vector<std::string>& after, const std::string& result) {
  if (link.journal.journal == nullptr || id == 0) return;
  link.journal.journal->RecordOutcome(id, after, result);
  ReportJournalFailure(*link.journal.journal, display);
}

bool JournalledWriteExchange(LinkState& link, const BlockTexts& blocks, Display& display,
                             Sleeper& sleeper, const std::string& action) {
  long long entry = JournalWriteIntent(link, display, action, BlockList(blocks));
  const bool sent = WriteExchange(link, blocks, display, sleeper);
  // No read-back follows here, so `after` is empty and the result only tells whether WriteExchange
  // sent everything.
  JournalWriteOutcome(link, display, entry, {}, sent ? "sent, not read back" : "not sent in full");
  // Nothing read shows what the device holds now.
  link.journal.lastWholeRead.clear();
  return sent;
}

void JournalledSaveFlash(LinkState& link, Display& display, Sleeper& sleeper) {
  long long entry = JournalWriteIntent(link, display, "SaveFlash", {});
  SaveFlashExchange(link, display, sleeper);
  JournalWriteOutcome(
      link, display, entry, {},
      link.LastReceiveCount > 0 ? "answered \"" + link.SaveReplyText + "\"" : "no answer");
}

}  // namespace qv
