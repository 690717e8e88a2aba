// The oscillogram capture on a line fed from the input (chunks of any bytes
// after pauses of any length, stale bytes before the request), checked
// against the capture rules written out plainly here: the lines into the
// capture file and onto the clipboard (only complete lines; after a time-out
// "t" after them in the file), the end at
// the n-th line starting "End", and every section from "Correct" to
// "End_Oscillog" in its own file. The section search also runs on the raw
// input against a plain search.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "link/link_state.h"
#include "osc/capture.h"
#include "osc/sections.h"
#include "support/fake_port.h"
#include "ui/controls.h"
#include "ui/recording_display.h"

namespace {

constexpr int kIdlePolls = 525;
constexpr long long kPollMs = 10;

// Non-overlapping, left to right: "Correct", at least one byte, and the first
// "End_Oscillog" after that.
std::vector<qv::Section> PlainSections(std::string_view text) {
  std::vector<qv::Section> sections;
  size_t from = 0;
  for (;;) {
    const size_t start = text.find("Correct", from);
    if (start == std::string_view::npos) break;
    const size_t end = text.find("End_Oscillog", start + 8);
    if (end == std::string_view::npos) break;
    sections.push_back({start, end + 12 - start});
    from = end + 12;
  }
  return sections;
}

long long Pause(std::uint8_t code) {
  if (code < 230) return code;
  return static_cast<long long>(code - 230) * 400;  // up to 10 s, past the 5.25 s limit
}

struct Expected {
  std::string lines;    // the complete lines
  std::string current;  // the line the capture ended in
  bool timedOut = false;
  int received = 0;
  // What the capture keeps: the complete lines, never the unfinished one.
  std::string Captured() const { return lines; }
};

// The capture's loop on bytes with their arrival times, polling from time 0.
Expected Replay(const std::vector<std::pair<long long, std::uint8_t>>& line, int n) {
  Expected e;
  long long t = 0;
  int idle = 0;
  int ends = 0;
  size_t next = 0;
  while (ends < n) {
    if (next < line.size() && line[next].first <= t) {
      const std::uint8_t byte = line[next++].second;
      ++e.received;
      idle = 0;
      if (byte == 0) continue;
      e.current += static_cast<char>(byte);
      if (byte != '\n') continue;
      e.lines += e.current;
      if (e.current.compare(0, 3, "End") == 0 && ++ends == n) break;
      e.current.clear();
    } else {
      t += kPollMs;
      if (++idle >= kIdlePolls) {
        e.timedOut = true;
        break;
      }
    }
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  namespace fs = std::filesystem;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  {
    const std::vector<Section> found = FindSections(raw);
    QV_CHECK(found == PlainSections(raw));
  }

  FuzzedDataProvider input(data, size);
  const std::string& folder = fuzz::ScratchFolder();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    fs::remove(entry.path(), ignored);

  test::CountingSleeper clock;
  auto owned = std::make_unique<test::ScriptedPort>(clock);
  test::ScriptedPort& port = *owned;
  LinkState link;
  link.DevicePort = std::move(owned);
  link.Connected = 1;
  RecordingDisplay display;

  const int n = input.ConsumeIntegralInRange(1, 6);
  const std::string stale = input.ConsumeRandomLengthString(20);
  port.Arrive(0, stale);
  std::vector<std::pair<long long, std::uint8_t>> line;
  long long t = 0;
  for (int c = 0; c < 12 && input.remaining_bytes() > 0; ++c) {
    t += 1 + Pause(input.ConsumeIntegral<std::uint8_t>());
    const std::string bytes = input.ConsumeRandomLengthString(120);
    port.Arrive(t, bytes);
    for (char b : bytes) line.emplace_back(t, static_cast<std::uint8_t>(b));
  }

  CaptureOscillogram(n, link, display, clock, folder);
  const Expected e = Replay(line, n);

  QV_CHECK(link.SentCount == 1);
  QV_CHECK(link.ReceivedCount == static_cast<std::int32_t>(stale.size()) + e.received);
  QV_CHECK(display.Text(ctl::kDumpDisplay) == e.current.substr(0, 16));
  const std::string captured = e.Captured();
  if (captured.empty()) {
    QV_CHECK(display.clipboardHistory.empty());
  } else {
    QV_CHECK(display.clipboardHistory.size() == 1 && display.clipboardHistory[0] == captured);
  }
  const std::vector<Section> sections = PlainSections(captured);
  for (size_t k = 0; k < sections.size(); ++k) {
    const std::string name = folder + (k == 0 ? "qv_1.txt" : "qv_1(" + std::to_string(k) + ").txt");
    QV_CHECK(fuzz::ReadWhole(name) == captured.substr(sections[k].offset, sections[k].length));
  }
  if (n != 1 || sections.empty()) {
    const std::string capture = fuzz::ReadWhole(folder + "qv_" + std::to_string(n) + ".txt");
    QV_CHECK(capture == captured + (e.timedOut ? "t" : ""));
  }
  return 0;
}
