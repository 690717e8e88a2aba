/*
 * Serves the window's Display calls for a command-line run. StopRequested polls the Ctrl+C flag,
 * and clipboard text is passed on only after KeepClipboard. Failures that arrive through
 * ShowFailure are gathered until TakeFailures drains them. ExplainFailure turns a failure into
 * qvctl's English line, the window's own text from WindowMessage, and an exit status. Port and
 * device-answer failures give kNoDevice, file and plot failures kWrongUse, and a journal failure
 * kDone.
 */
#include "app/cli/cli_display.h"

#include <utility>

#include "app/cli/console.h"
#include "app/port_candidates.h"
#include "ui/failure_text.h"

namespace qv::cli {

bool CliDisplay::StopRequested() {
  return InterruptRequested();
}

void CliDisplay::SetClipboard(const std::string& text) {
  // Without KeepClipboard the text is dropped, so memory does not grow over a long run.
  if (keepClipboard_) clipboard_ = text;
}

void CliDisplay::SetClipboardInParts(std::size_t size,
                                     const std::function<std::string_view()>& nextPart) {
  // When not kept, nextPart is never called here, so the capture's parts are not read.
  if (keepClipboard_) Display::SetClipboardInParts(size, nextPart);
}

std::vector<Failure> CliDisplay::TakeFailures() {
  // The list is left empty, so each failure is returned by one call only.
  return std::exchange(failures_, {});
}

namespace {

// The English line and the status of each failure. A parameter file's name
// leads its line; a capture file's stands in it.
std::pair<std::string, Status> EnglishLine(const Failure& failure) {
  // A file path in `detail` leads or fills the line, e.g. FileOpenFailed with "a.txt" gives
  // "a.txt: cannot read the file".
  const std::string& detail = failure.detail;
  switch (failure.kind) {
    case FailureKind::NoLink:
      return {"the port is not open", kNoDevice};
    case FailureKind::PortOpenFailed:
      return {ExplainPortOpenFailure(detail), kNoDevice};
    case FailureKind::NoDeviceAnswer:
      return {
          "the device gave no whole answer to a read, so nothing was written; check the cable "
          "and the device's power",
          kNoDevice};
    case FailureKind::FileOpenFailed:
      return {detail + ": cannot read the file", kWrongUse};
    case FailureKind::BadFileFormat:
      return {detail +
                  ": not a parameter file: lines 2 to 5 must be 26 hexadecimal digits each, "
                  "and the file at most 1 MiB",
              kWrongUse};
    case FailureKind::FileSaveFailed:
      return {detail +
                  ": cannot save the file (the folder must exist and be writable; the old "
                  "file is kept)",
              kWrongUse};
    case FailureKind::CreateFileFailed:
      return {"cannot create the file " + detail + " (the folder must exist and be writable)",
              kWrongUse};
    case FailureKind::WriteFileFailed:
      return {"cannot write the file " + detail +
                  " (is the disk full?); the file of that name was left as it was",
              kWrongUse};
    case FailureKind::JournalFailed:
      // Never stops the service: the status stays as the write makes it.
      return {
          "the service journal cannot be written (" + detail + "); the device is served without it",
          kDone};
    case FailureKind::GuideOpenFailed:
      return {"cannot open the user guide " + detail, kWrongUse};
    case FailureKind::PlotFileReadFailed:
      return {detail + ": cannot read the file", kWrongUse};
    case FailureKind::PlotFileTooLarge:
      return {detail + ": larger than 64 MiB, too large to plot", kWrongUse};
    case FailureKind::NoCaptureToPlot:
      return {"no oscillogram was captured yet", kWrongUse};
  }
  // Reached only for a kind outside the cases above; it is told as a link failure.
  return {"the device link reported a failure", kNoDevice};
}

}  // namespace

FailureLine ExplainFailure(const Failure& failure) {
  auto [english, status] = EnglishLine(failure);
  // The window's text is kept beside the English one so that the user can match it to what the
  // window says.
  return {std::move(english), WindowMessage(failure).text, status};
}

}  // namespace qv::cli
