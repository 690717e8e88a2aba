#pragma once

#include <string>
#include <vector>

#include "link/hex.h"
#include "link/link_state.h"

namespace qv {

class Display;
class Sleeper;

// How a write to the device ended, judged by the read-back that follows it.
enum class WriteOutcome {
  NotWritten,  // nothing was sent
  Confirmed,   // the read-back came whole and holds what was written
  Differs,     // the read-back came whole but holds something else
  NoReadBack,  // the read-back did not come whole
};

WriteOutcome JudgeReadBack(const BlockTexts& written, const BlockTexts& readBack, bool whole);
// The journal's word for an outcome: "ok", "read-back differs", ...
std::string OutcomeText(WriteOutcome outcome);

// Records in the link's journal that `written` is about to go to the device
// (empty for a command without blocks); the device's state before is the last
// whole read of this port. Tells the user once when the journal cannot be
// written, and carries on. Returns the entry's id, 0 when nothing was recorded.
long long JournalWriteIntent(LinkState& link, Display& display, const std::string& action,
                             const std::vector<std::string>& written);
// Records how that write ended; `after` is empty when nothing whole came back.
// A journal that cannot take it is told as for the intent.
void JournalWriteOutcome(LinkState& link, Display& display, long long id,
                         const std::vector<std::string>& after, const std::string& result);

// WriteExchange without a read-back ("Open"), recorded in the journal.
// Returns what WriteExchange returns.
bool JournalledWriteExchange(LinkState& link, const BlockTexts& blocks, Display& display,
                             Sleeper& sleeper, const std::string& action);
// SaveFlashExchange, recorded in the journal with the device's answer.
void JournalledSaveFlash(LinkState& link, Display& display, Sleeper& sleeper);

// The blocks as a list, for the journal.
std::vector<std::string> BlockList(const BlockTexts& blocks);

}  // namespace qv
