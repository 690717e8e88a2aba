// The commands that write to the device (write, step, flash, restore) and the
// oscillogram capture.
#include <charconv>

#include "app/cli/commands.h"
#include "app/cli/commands_plot.h"
#include "app/cli/console.h"
#include "app/cli/report.h"
#include "blocks/block_model.h"
#include "blocks/edit_cycle.h"
#include "blocks/journalled_write.h"
#include "osc/capture.h"

namespace qv::cli {

// Defined outside this file. Write returns status 2 when it is false and prints nothing of its
// own, so any message about the file has to come from the loader.
bool LoadBlocksFile(const Run& run, const std::string& file, BlockTexts& blocks);

namespace {

// Accepts only when the whole text is a decimal int that fits. "12x", "", " 3" and values out of
// range are refused. from_chars takes a leading '-' but not '+', which is why Step strips the sign
// before calling this.
bool ReadInt(const std::string& text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Non-empty only when the session's journal has recorded an entry. For example, lastEntry 7 gives
// " (journal entry #7)". It is appended to success and failure messages alike.
std::string EntryNote(const Session& s) {
  return s.link.journal.lastEntry > 0
             ? " (journal entry #" + std::to_string(s.link.journal.lastEntry) + ")"
             : "";
}

// Reads the device (its state goes into the journal), then writes `blocks`
// and reads them back, as "Updating" does.
void WriteBlocks(Session& s, const BlockTexts& blocks, const std::string& action) {
  // Nothing is sent unless this read succeeds. On failure the function returns before s.blocks is
  // touched, leaving the session's status as ReadDevice set it.
  if (!ReadDevice(s)) {
    s.err << "  nothing was written\n";
    return;
  }
  // An interrupt that arrives during the read stops here, before any write. RunOnPorts then marks
  // the session interrupted.
  if (InterruptRequested()) return;
  s.blocks.Blocks = blocks;
  s.blocks.BlocksKnownGood = true;  // a file's or the journal's blocks, checked on load
  // After the cycle, s.blocks.Blocks is what gets compared with the requested `blocks` in the
  // Differs case below.
  WriteOutcome outcome = WriteAndReadBack(s.blocks, s.link, s.display, s.sleeper, action);
  s.ReportFailures();
  // Differs ends with status 1, NoReadBack with status 3. NotWritten sets no status here.
  switch (outcome) {
    case WriteOutcome::Confirmed:
      s.out << "port " << s.port << ": written and read back, the device holds the blocks written"
            << EntryNote(s) << "\n";
      break;
    case WriteOutcome::Differs:
      s.Fail(kDiffers, "the read-back is not what was written" + EntryNote(s) + "; " +
                           DifferencesText(CompareBlocks(s.blocks.Blocks, blocks)));
      break;
    case WriteOutcome::NoReadBack:
      s.Fail(kNoDevice, "written, but the read-back did not come whole" + EntryNote(s) +
                            "; check the device with `qvctl verify`");
      break;
    case WriteOutcome::NotWritten:
      break;  // explained by the message above
  }
}

// A first block of zeros is what "Reset" leaves: the write would read the
// device and send it its own blocks instead of these, and report them
// written. Refused (status 2), with `what` naming where the blocks came from.
bool FirstBlockCleared(const Run& run, const BlockTexts& blocks, const std::string& what) {
  // find_first_not_of returns npos both for "0000" and for an empty first block, so both are
  // refused. "0010" passes.
  if (blocks[0].find_first_not_of('0') != std::string::npos) return false;
  run.err << "qvctl: " << what
          << ": the first block is all zeros, which is not written (a write would send the "
             "device its own blocks instead); nothing was written\n";
  return true;
}

// An entry restores the port it was recorded for, unless --other-port asks.
bool EntryOfOtherPort(const Run& run, const JournalEntry& entry, const std::string& port) {
  // Allowed (false) when --other-port was given or SamePort matches. Otherwise it prints how to
  // override and returns true.
  if (run.options.otherPort || SamePort(entry.port, port)) return false;
  run.err << "qvctl: journal entry #" << entry.id << " was recorded for port "
          << TerminalText(entry.port) << ", not " << port << "; add --other-port to write it to "
          << port << " all the same\n";
  return true;
}

}  // namespace

// The last operand is the FILE and every earlier one is a PORT: "write A B f.ini" writes f.ini to
// A and B. The file is loaded and checked once, before any port is opened, so a bad file touches
// no device. Every port's thread shares `file` by reference; this is safe because RunOnPorts joins
// its threads before returning.
int Write(const Run& run) {
  const std::vector<std::string>& operands = run.options.operands;
  if (operands.size() < 2) return WrongUse(run, "write needs PORT... FILE");
  BlockTexts file;
  if (!LoadBlocksFile(run, operands.back(), file)) return kWrongUse;
  if (FirstBlockCleared(run, file, operands.back())) return kWrongUse;
  std::vector<std::string> ports(operands.begin(), operands.end() - 1);
  return RunOnPorts(run, ports,
                    [&](Session& s) { WriteBlocks(s, file, "write " + operands.back()); });
}

// Reads the journal whole and acts on the first entry whose id matches. A match always returns, so
// the error after the loop means no entry had that id. Every refusal here returns status 2 without
// opening the port.
int Restore(const Run& run) {
  const std::vector<std::string>& operands = run.options.operands;
  int entryId = 0;
  if (operands.size() != 2 || !ReadInt(operands[1], entryId)) {
    return WrongUse(run, "restore needs PORT ENTRY (an id that `qvctl journal` shows)");
  }
  std::string text, error;
  if (!journalio::ReadJournal(run.journal.Path(), text, error)) {
    run.err << "qvctl: the service journal cannot be read: " << error << "\n";
    return kWrongUse;
  }
  for (const JournalEntry& entry : ParseJournal(text)) {
    if (entry.id != entryId) continue;
    // An entry is usable only with exactly four blocks from before it. Those four are copied into
    // BlockTexts below.
    if (entry.before.size() != 4) {
      run.err << "qvctl: journal entry #" << entryId
              << " holds no blocks from before it (the device was not read whole before that "
                 "write); pick an earlier entry\n";
      return kWrongUse;
    }
    if (EntryOfOtherPort(run, entry, operands[0])) return kWrongUse;
    BlockTexts before;
    for (std::size_t k = 0; k < 4; ++k) before[k] = entry.before[k];
    if (FirstBlockCleared(run, before, "journal entry #" + operands[1])) return kWrongUse;
    return RunOnPorts(run, {operands[0]},
                      [&](Session& s) { WriteBlocks(s, before, "restore #" + operands[1]); });
  }
  run.err << "qvctl: no entry #" << entryId << " in the journal " << run.journal.Path() << "\n";
  return kWrongUse;
}

// ROW 0 to 3 addresses block row+1. "step P 2 f_7 -3" moves block 3 at f_7's byte downward three
// times, each step written and read back on its own.
int Step(const Run& run) {
  const std::vector<std::string>& operands = run.options.operands;
  int row = -1, count = 0;
  if (operands.size() != 4 || !ReadInt(operands[1], row) || row < 0 || row > 3) {
    return WrongUse(run, "step needs PORT ROW FIELD +N|-N, ROW 0 to 3");
  }
  // FieldByte returns 0 for a name it does not know, so 0 means "no such field".
  const int byte = FieldByte(operands[2]);
  if (byte == 0)
    return WrongUse(run, "no field \"" + operands[2] +
                             "\" (R_0 E_1 Id_2 tq_3 tq_4 IL_5 tq_6 f_7 U_8 Uz_9 Iz_A)");
  const std::string& steps = operands[3];
  // substr(1) drops the sign, so "-3" and "+3" both read as 3. "+0", "+256" and "++3" are refused.
  if (steps.size() < 2 || (steps[0] != '+' && steps[0] != '-') ||
      !ReadInt(steps.substr(1), count) || count < 1 || count > 255) {
    return WrongUse(run, "the steps are +N or -N, N from 1 to 255");
  }
  const EditDirection direction = steps[0] == '+' ? EditDirection::Upward : EditDirection::Downward;
  return RunOnPorts(run, {operands[0]}, [&](Session& s) {
    if (!ReadDevice(s)) return;
    // Selection and cursor are set once, before the loop. Every EditCycle works on that selection.
    s.blocks.SelectedBlock = static_cast<std::int8_t>(row + 1);
    s.blocks.Cursor = static_cast<std::int16_t>(byte);
    // The interrupt is checked only between steps, so a step under way runs through its write and
    // read-back.
    for (int k = 0; k < count && !InterruptRequested(); ++k) {
      if (!KeepSessionPort(s, run.options.waitSeconds)) return;
      const std::string was = PairText(Block(s.blocks, row + 1), byte);
      WriteOutcome outcome = EditCycle(direction, s.blocks, s.link, s.display, s.sleeper);
      s.ReportFailures();
      // The first step that is not confirmed ends the loop. Its number k+1 goes into the message,
      // so earlier steps are known to have been done.
      if (outcome != WriteOutcome::Confirmed) {
        s.Fail(outcome == WriteOutcome::Differs ? kDiffers : kNoDevice,
               "step " + std::to_string(k + 1) + ": " + OutcomeText(outcome) + EntryNote(s));
        return;
      }
      s.out << "row " << row << " " << operands[2] << ": " << was << " -> "
            << PairText(Block(s.blocks, row + 1), byte) << ", shown as"
            << ValueText(s.blocks, row + 1, byte).substr(4) << EntryNote(s) << "\n";
    }
  });
}

// Every operand is a port. Success is judged by whether any reply bytes came: a LastReceiveCount
// of zero gives status 3, anything else prints the reply.
int Flash(const Run& run) {
  if (run.options.operands.empty()) return WrongUse(run, "flash needs at least one PORT");
  return RunOnPorts(run, run.options.operands, [&](Session& s) {
    JournalledSaveFlash(s.link, s.display, s.sleeper);
    s.ReportFailures();
    if (s.link.LastReceiveCount == 0) {
      s.Fail(kNoDevice, "the device did not answer the save to flash" + EntryNote(s));
    } else {
      s.out << "port " << s.port << ": " << Printable(s.link.SaveReplyText) << EntryNote(s) << "\n";
    }
  });
}

namespace {

// A capture that did not end at its n-th "End" line: why (status 3, or 130
// when stopped by a signal), and what its file holds then.
void ReportCaptureEnd(Session& s, int n, const CaptureResult& capture) {
  // For example, 2 of 3 End lines give "; 2 of 3 \"End\" lines came, ...". The same tail is added
  // to every failure below.
  const std::string came = "; " + std::to_string(capture.endLines) + " of " + std::to_string(n) +
                           " \"End\" lines came, the file holds the complete lines and \"t\"";
  const std::string osc = "oscillogram " + std::to_string(n);
  // TimedOut and PortFailed end with status 3, and Stopped with the interrupted status. Any other
  // end sets nothing here.
  switch (capture.end) {
    case CaptureEnd::TimedOut:
      s.Fail(kNoDevice, osc + " timed out: the device sent nothing for 5.25 s" + came);
      break;
    case CaptureEnd::PortFailed:
      s.Fail(kNoDevice, "the port failed during " + osc + " (device unplugged?)" + came);
      break;
    case CaptureEnd::Stopped:
      s.Fail(kInterrupted, osc + " was stopped" + came);
      break;
    default:
      break;  // complete, or explained by a message
  }
}

}  // namespace

int Osc(const Run& run) {
  const std::vector<std::string>& operands = run.options.operands;
  int n = 0;
  // N is checked here as 1 to 6 before the port is opened.
  if (operands.size() != 2 || !ReadInt(operands[1], n) || n < 1 || n > 6) {
    return WrongUse(run, "osc needs PORT N, N from 1 to 6");
  }
  const bool svg = run.options.svg;
  // --dir cannot be empty (the option parser refuses ""), so an empty dir means it was not given.
  std::string folder = run.options.dir.empty() ? DefaultCaptureFolder() : run.options.dir;
  // When the folder does not end in '/' or '\\', it gets the last character of the default folder.
  // For example, "--dir /data/cap" has its last separator at index 5, not 8, so one is appended.
  // Paths built below then just add "qv_N.txt".
  if (folder.find_last_of("/\\") != folder.size() - 1) folder += DefaultCaptureFolder().back();
  return RunOnPorts(run, {operands[0]}, [&](Session& s) {
    // Asks the display to keep what the capture leaves on its clipboard. That data is taken back
    // below for the SVGs.
    if (svg) s.display.KeepClipboard();
    const CaptureResult capture = CaptureOscillogram(n, s.link, s.display, s.sleeper, folder);
    s.ReportFailures();
    // A session that already failed prints no summary and skips ReportCaptureEnd. Its failure
    // messages stand alone.
    if (s.status != kDone) return;
    s.out << "oscillogram " << n << ": " << capture.bytes << " bytes in " << folder << "qv_" << n
          << ".txt\n";
    for (std::size_t k = 0; k < capture.sectionFiles.size(); ++k)
      s.out << "section " << k + 1 << ": " << capture.sectionFiles[k] << "\n";
    // SVGs are written only when the capture holds bytes. The last argument says whether there are
    // section files to plot, or only qv_N.txt.
    if (svg && capture.bytes > 0)
      WriteSectionSvgs(s, n, folder, s.display.TakeClipboard(), !capture.sectionFiles.empty());
    ReportCaptureEnd(s, n, capture);
  });
}

}  // namespace qv::cli
