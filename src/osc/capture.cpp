#include "osc/capture.h"

#include <cstdint>
#include <string_view>

#include "link/command.h"
#include "link/link_state.h"
#include "link/sleeper.h"
#include "osc/output_file.h"
#include "osc/sections.h"
#include "ui/controls.h"
#include "ui/display.h"
#include "ui/messages.h"

namespace qv {

namespace {

constexpr int kIdlePollLimit = 525;  // empty polls in a row that end a capture
constexpr int kIdleSleepMs = 10;
constexpr std::size_t kDumpTail = 86;  // bytes of the capture shown while it runs
constexpr std::size_t kDumpHead = 16;  // bytes of the last line shown afterwards
constexpr std::size_t kFlushSize = 1 << 16;

// Collects complete lines for the capture file and hands them on in large
// writes; whatever is held goes out as soon as the device pauses, so the file
// is never far behind the line.
class LineWriter {
 public:
  explicit LineWriter(OutputFile& file) : file_(file) { held_.reserve(kFlushSize); }
  void Add(std::string_view bytes) {
    held_.append(bytes);
    if (held_.size() >= kFlushSize) Flush();
  }
  void Flush() {
    if (held_.empty()) return;
    file_.Write(held_.data(), held_.size());
    held_.clear();
  }

 private:
  OutputFile& file_;
  std::string held_;
};

bool StartsWithEnd(std::string_view line) {
  return line.substr(0, 3) == "End";
}

}  // namespace

void CaptureOscillogram(int n, LinkState& link, Display& display, Sleeper& sleeper,
                        const std::string& folder) {
  if (link.Connected != 1) {
    ShowNoLinkMessage(display);
    return;
  }
  SerialPort& port = *link.DevicePort;

  const std::string capturePath = folder + "qv_" + std::to_string(n) + ".txt";
  OutputFile file;
  if (!file.Create(capturePath)) {
    display.ShowMessage("", std::string(text::kCreateFileFailed) + capturePath, MessageIcon::Error);
    return;
  }

  // Leftovers of an earlier answer would otherwise become the first line.
  const std::uint8_t request[] = {static_cast<std::uint8_t>(n)};
  SendCommand(link, request);
  ShowCounters(link, display);

  // `captured` holds the complete lines followed by the line still arriving,
  // which starts at `lineStart`.
  std::string captured;
  std::size_t lineStart = 0;
  std::string dump;
  LineWriter writer(file);
  int endCount = 0;
  int idle = 0;
  bool timedOut = false;
  // Bytes that a poll found waiting and that are not read yet. They stay until
  // they are read, so asking again before each of them (a system call on a
  // real port) would only repeat the answer.
  int waiting = 0;
  while (endCount < n) {
    if (waiting <= 0) waiting = port.BytesWaiting();
    std::uint8_t byte = 0;
    // A port that announces bytes it then cannot deliver is silent, not busy:
    // the idle limit must still end the capture.
    if (waiting > 0 && port.ReadBytes(&byte, 1) == 1) {
      --waiting;
      idle = 0;
      ++link.ReceivedCount;
      if (byte == 0) continue;  // counted, but part of no line
      captured.push_back(static_cast<char>(byte));
      if (byte != '\n') continue;

      display.SetText(ctl::kReceivedCountDisplay, std::to_string(link.ReceivedCount));
      std::string_view line(captured.data() + lineStart, captured.size() - lineStart);
      writer.Add(line);
      std::size_t tail = captured.size() < kDumpTail ? captured.size() : kDumpTail;
      dump.assign(captured, captured.size() - tail, tail);
      display.SetText(ctl::kDumpDisplay, dump);
      if (StartsWithEnd(line) && ++endCount == n) break;
      lineStart = captured.size();
    } else {
      waiting = 0;
      writer.Flush();
      sleeper.SleepMs(kIdleSleepMs);
      if (++idle >= kIdlePollLimit) {
        writer.Add("t");
        timedOut = true;
        break;
      }
    }
  }
  writer.Flush();

  std::string_view line(captured.data() + lineStart, captured.size() - lineStart);
  display.SetText(ctl::kDumpDisplay, std::string(line.substr(0, kDumpHead)));
  // The unfinished line of a time-out belongs to neither the file nor the
  // clipboard.
  if (timedOut) captured.resize(lineStart);
  if (!captured.empty()) display.SetClipboard(captured);
  file.Close();

  WriteSections(captured, folder);
}

}  // namespace qv
