#include "app/cli/cli_display.h"

#include "app/cli/console.h"
#include "ui/messages.h"

namespace qv::cli {

namespace {

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

}  // namespace

void CliDisplay::ShowMessage(const std::string& /*title*/, const std::string& text,
                             MessageIcon /*icon*/) {
  shown_.push_back(text);
}

bool CliDisplay::StopRequested() {
  return InterruptRequested();
}

std::vector<CliDisplay::Failure> CliDisplay::TakeFailures(const std::string& journalError) {
  std::vector<Failure> failures;
  for (const std::string& text : shown_) failures.push_back(ExplainMessage(text, journalError));
  shown_.clear();
  return failures;
}

CliDisplay::Failure ExplainMessage(const std::string& text, const std::string& journalError) {
  using namespace qv::text;
  if (text == kNoDeviceAnswer) {
    return {
        "the device gave no whole answer to a read, so nothing was written; check the cable and "
        "the device's power",
        text, kNoDevice};
  }
  if (text == kFileOpenFailed) return {"cannot read the file", text, kWrongUse};
  if (text == kBadFileFormat) {
    return {
        "not a parameter file: lines 2 to 5 must be 26 hexadecimal digits each, and the file at "
        "most 1 MiB",
        text, kWrongUse};
  }
  if (text == kFileSaveFailed) {
    return {"cannot save the file (the folder must exist and be writable; the old file is kept)",
            text, kWrongUse};
  }
  if (StartsWith(text, kCreateFileFailed)) {
    return {"cannot create the file " + text.substr(std::string(kCreateFileFailed).size()) +
                " (the folder must exist and be writable)",
            text, kWrongUse};
  }
  if (StartsWith(text, kWriteFileFailed)) {
    return {"cannot write the file " + text.substr(std::string(kWriteFileFailed).size()) +
                " (is the disk full?); the file of that name was left as it was",
            text, kWrongUse};
  }
  if (text == kJournalFailed) {
    // Never stops the service: the status stays as the write makes it.
    return {"the service journal cannot be written (" + journalError +
                "); the device is served without it",
            text, kDone};
  }
  if (text == kNoLink) return {"the port is not open", text, kNoDevice};
  return {"the device link reported a failure", text, kNoDevice};
}

}  // namespace qv::cli
