#include "osc/capture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "files/file_io.h"
#include "link/command.h"
#include "link/link_state.h"
#include "link/sleeper.h"
#include "osc/sections.h"
#include "osc/stale_files.h"
#include "ui/controls.h"
#include "ui/display.h"

namespace qv {

namespace {

constexpr int kIdlePollLimit = 525;  // empty polls in a row that end a capture
constexpr int kIdleSleepMs = 10;
constexpr std::size_t kDumpTail = 86;  // bytes of the capture shown while it runs
constexpr std::size_t kDumpHead = 16;  // bytes of the last line shown afterwards
// The bytes kept for the dump: its tail moves to the front only when they fill up.
constexpr std::size_t kRecentSize = 4096;
constexpr std::size_t kFlushSize = 1 << 16;
constexpr std::size_t kClipboardPart = 1 << 16;  // bytes read back at a time for the clipboard
// Bytes read in a row, without an empty poll, before the window is asked
// whether the user wants to stop; every empty poll asks too. A device that
// keeps the queue full sends these in well under 100 ms.
constexpr int kStopCheckBytes = 8192;

// The capture file, written beside its name and put in its place when the
// capture is complete. Lines are collected and handed on in large writes;
// whatever is held goes out as soon as the device pauses, so the file is
// never far behind the last complete line. Every write is checked.
class CaptureFile {
 public:
  CaptureFile() { held_.reserve(kFlushSize); }

  bool Begin(const std::string& path) { return file_.Begin(path, fileio::LinkRule::Refuse); }
  bool Add(std::string_view bytes) {
    held_.append(bytes);
    size_ += bytes.size();
    return held_.size() < kFlushSize || Flush();
  }
  bool Flush() {
    const bool written = file_.Write(held_);
    held_.clear();
    return written;
  }
  std::uint64_t Size() const { return size_; }
  // The first `size` bytes, as the file holds them: the capture is kept on
  // disk only, so memory does not grow with it while it runs.
  bool ReadBack(std::size_t size, std::string& text) {
    text.resize(size);
    return Flush() && file_.ReadBack(0, text.data(), size);
  }
  // part.size() bytes from `offset` on, once everything held is written.
  bool ReadPart(std::uint64_t offset, std::string& part) {
    return held_.empty() && file_.ReadBack(offset, part.data(), part.size());
  }
  bool Commit() { return Flush() && file_.Commit(); }
  void Discard() { file_.Discard(); }

 private:
  fileio::FileReplacement file_;
  std::string held_;
  std::uint64_t size_ = 0;
};

// Takes the device's bytes, line by line, into the capture file until the
// capture ends. Keeps the line under way and what the displays need, never
// the capture itself.
class Reception {
 public:
  Reception(int n, LinkState& link, Display& display, Sleeper& sleeper, CaptureFile& file)
      : n_(n), link_(link), display_(display), sleeper_(sleeper), file_(file) {
    recent_.reserve(kRecentSize);
  }

  CaptureEnd Run();
  // The beginning of the line the capture ended in: the n-th "End" line, or
  // the unfinished one.
  std::string LineHead() const { return line_.substr(0, kDumpHead); }
  int EndLines() const { return endCount_; }

 private:
  std::optional<CaptureEnd> Receive(std::uint8_t byte, int& sinceAsked);
  std::optional<CaptureEnd> Idle(int& idle);
  bool TakeByte(char byte);
  bool LineEnded();
  void KeepRecent();

  const int n_;
  LinkState& link_;
  Display& display_;
  Sleeper& sleeper_;
  CaptureFile& file_;

  int endCount_ = 0;
  std::string line_;    // the current line, up to and with its LF
  std::string recent_;  // the last bytes of the complete lines, at least kDumpTail of them
  std::string dump_;    // what the dump shows
};

CaptureEnd Reception::Run() {
  SerialPort& port = *link_.DevicePort;
  int idle = 0;
  int sinceAsked = 0;
  // Bytes that a poll found waiting and that are not read yet. They stay until
  // they are read, so asking again before each of them (a system call on a
  // real port) would only repeat the answer.
  int waiting = 0;
  std::optional<CaptureEnd> end;
  while (!end && endCount_ < n_) {
    if (waiting <= 0) waiting = port.BytesWaiting();
    std::uint8_t byte = 0;
    // A port that announces bytes it then cannot deliver is silent, not busy:
    // the idle limit must still end the capture.
    if (waiting > 0 && port.ReadBytes(&byte, 1) == 1) {
      --waiting;
      idle = 0;
      end = Receive(byte, sinceAsked);
    } else {
      waiting = 0;
      sinceAsked = 0;
      end = port.Failed() ? CaptureEnd::PortFailed : Idle(idle);  // failed: nothing more comes
    }
  }
  return end.value_or(CaptureEnd::Complete);
}

// A byte taken; an end when the file failed or the user asked to stop.
std::optional<CaptureEnd> Reception::Receive(std::uint8_t byte, int& sinceAsked) {
  ++link_.ReceivedCount;
  if (byte != 0 && !TakeByte(static_cast<char>(byte))) return CaptureEnd::FileFailed;
  if (++sinceAsked < kStopCheckBytes) return std::nullopt;
  sinceAsked = 0;
  if (display_.StopRequested()) return CaptureEnd::Stopped;
  return std::nullopt;
}

// An empty poll: what is held goes out, then a pause.
std::optional<CaptureEnd> Reception::Idle(int& idle) {
  if (!file_.Flush()) return CaptureEnd::FileFailed;
  sleeper_.SleepMs(kIdleSleepMs);
  if (++idle >= kIdlePollLimit) return CaptureEnd::TimedOut;
  if (display_.StopRequested()) return CaptureEnd::Stopped;
  return std::nullopt;
}

// A zero byte is counted but is part of no line, so it never comes here.
bool Reception::TakeByte(char byte) {
  line_.push_back(byte);
  return byte != '\n' || LineEnded();
}

bool Reception::LineEnded() {
  if (!file_.Add(line_)) return false;
  KeepRecent();
  display_.SetText(ctl::kReceivedCountDisplay, std::to_string(link_.ReceivedCount));
  const std::size_t shown = recent_.size() < kDumpTail ? recent_.size() : kDumpTail;
  dump_.assign(recent_, recent_.size() - shown, shown);
  display_.SetText(ctl::kDumpDisplay, dump_);
  // Only the first three characters count, in this case. The n-th such line
  // ends the capture and is shown afterwards; any other line is done with.
  if (std::string_view(line_).substr(0, 3) == "End" && ++endCount_ == n_) return true;
  line_.clear();
  return true;
}

// Adds the line that just ended to the bytes kept for the dump; their tail
// moves to the front only when they fill up.
void Reception::KeepRecent() {
  const std::string_view line =
      std::string_view(line_).substr(line_.size() > kDumpTail ? line_.size() - kDumpTail : 0);
  if (recent_.size() + line.size() > kRecentSize) {
    recent_.erase(0, recent_.size() > kDumpTail ? recent_.size() - kDumpTail : 0);
  }
  recent_.append(line);
}

void ShowWriteFailed(Display& display, const std::string& path) {
  display.ShowFailure({FailureKind::WriteFileFailed, path});
}

// Leftovers of an earlier answer would otherwise become the first line.
void SendRequest(int n, LinkState& link, Display& display) {
  const std::uint8_t request[] = {static_cast<std::uint8_t>(n)};
  SendCommand(link, request);
  ShowCounters(link, display);
}

// Ends the capture file: "t" after a capture that did not end on its last
// "End" line, and everything held written out.
bool EndCaptureFile(CaptureFile& file, CaptureEnd end) {
  return end != CaptureEnd::FileFailed && (end == CaptureEnd::Complete || file.Add("t")) &&
         file.Flush();
}

// Writes the sections of the capture's first `size` bytes (the capture
// without its "t"). The whole capture is held in memory only here, and is
// gone before the clipboard gets its copy. False when it cannot be read back.
bool CutSections(CaptureFile& file, std::size_t size, const std::string& folder,
                 SectionWriting& sections) {
  std::string text;
  if (!file.ReadBack(size, text)) return false;
  sections = WriteSections(text, folder);
  return true;
}

// Hands the display the capture's first `size` bytes in parts read back from
// the file. False when the file could not be read.
bool PutOnClipboard(CaptureFile& file, std::size_t size, Display& display) {
  if (size == 0) return true;  // the clipboard keeps what it had
  std::string part;
  std::uint64_t offset = 0;
  bool read = true;
  display.SetClipboardInParts(size, [&]() -> std::string_view {
    part.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kClipboardPart, size - offset)));
    if (part.empty() || !file.ReadPart(offset, part)) {
      read = false;
      return {};
    }
    offset += part.size();
    return part;
  });
  return read;
}

// Everything after the reception: the file's end, the sections, the dump,
// the clipboard and the file put in its place.
void FinishCapture(CaptureFile& file, const Reception& reception, const std::string& capturePath,
                   const std::string& folder, Display& display, CaptureResult& result) {
  const auto captured = static_cast<std::size_t>(file.Size());
  // The sections are cut before the capture file takes its name, so that the
  // clipboard can then be read back from it without the whole capture in
  // memory; the first section of oscillogram 1 takes that name itself.
  SectionWriting sections;
  if (!EndCaptureFile(file, result.end) || !CutSections(file, captured, folder, sections)) {
    file.Discard();
    ShowWriteFailed(display, capturePath);
    result.end = CaptureEnd::FileFailed;
    return;
  }
  display.SetText(ctl::kDumpDisplay, reception.LineHead());
  const bool replacedBySection =
      sections.firstWritten && capturePath == folder + SectionFileName(0);
  const bool kept = PutOnClipboard(file, captured, display) && (replacedBySection || file.Commit());
  file.Discard();  // not committed: dropped, the file of that name stays as it is
  if (!kept) {
    ShowWriteFailed(display, capturePath);
    result.end = CaptureEnd::FileFailed;
  }
  if (!sections.failedPath.empty()) ShowWriteFailed(display, sections.failedPath);
  result.bytes = captured;
  result.sectionFiles = std::move(sections.written);
}

}  // namespace

CaptureResult CaptureOscillogram(int n, LinkState& link, Display& display, Sleeper& sleeper,
                                 const std::string& folder) {
  CaptureResult result;
  if (link.Connected != 1) {
    ShowNoLinkMessage(display);
    return result;
  }
  if (!link.DevicePort) return result;  // failed and not opened again: nothing to ask
  RemoveStaleTempFiles(folder, std::filesystem::file_time_type::clock::now());
  const std::string capturePath = folder + "qv_" + std::to_string(n) + ".txt";
  CaptureFile file;
  if (!file.Begin(capturePath)) {
    display.ShowFailure({FailureKind::CreateFileFailed, capturePath});
    result.end = CaptureEnd::FileNotCreated;
    return result;
  }
  FineWaits fine(sleeper);
  SendRequest(n, link, display);

  Reception reception(n, link, display, sleeper, file);
  result.end = reception.Run();
  result.endLines = reception.EndLines();
  FinishCapture(file, reception, capturePath, folder, display, result);
  return result;
}

}  // namespace qv
