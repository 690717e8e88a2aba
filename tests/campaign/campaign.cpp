#include "campaign/campaign.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/application.h"
#include "campaign/campaign_port.h"
#include "campaign/file_judge.h"
#include "sim/engine.h"
#include "support/fake_port.h"
#include "support/unique_folder.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

namespace qv::campaign {

namespace fs = std::filesystem;

namespace {

// The idle limits of the link, as the protocol fixes them: the read exchange
// starts listening 20 ms after its command, and a block waits 51 empty polls
// of 1 ms for each of its bytes.
constexpr long long kReadListenDelayMs = 20;
constexpr long long kBlockLastCaughtGapMs = 50;  // a byte this late is still taken
// Arrivals this close to the limit may go either way without the program
// being wrong: the oracle accepts both outcomes there.
constexpr long long kJudgeMarginMs = 3;

constexpr std::uint8_t kRead = kReadCommand;
constexpr std::uint8_t kWrite = kWriteCommand;
constexpr std::uint8_t kFlash = kFlashCommand;

// SplitMix64: small, fast, and the same numbers on every platform and
// standard library, so a seed replays the same sequence anywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // lo .. hi, both included.
  long long Range(long long lo, long long hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<long long>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next()); }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Range(0, static_cast<long long>(items.size()) - 1))];
  }

 private:
  std::uint64_t state_;
};

std::uint64_t SequenceSeed(std::uint64_t seed, int index) {
  Rng mix(seed ^ (0xD1B54A32D192ED03ULL * static_cast<std::uint64_t>(index + 1)));
  return mix.Next();
}

std::string Hex(const std::uint8_t* bytes, size_t count, size_t groupEvery = 13) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && i % groupEvery == 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
  }
  return out;
}
std::string Hex(const sim::Blocks& blocks) {
  return Hex(blocks.data(), blocks.size());
}

// ---------------------------------------------------------------------------
// Parameter files.

std::string BlockText(Rng& rng, const std::uint8_t* bytes) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  const bool mixed = rng.Chance(0.3);
  const bool lower = rng.Chance(0.3);
  std::string text;
  for (int i = 0; i < kBlockBytes; ++i) {
    for (int nibble : {bytes[i] >> 4, bytes[i] & 0xF}) {
      const bool useLower = mixed ? rng.Chance(0.5) : lower;
      text += (useLower ? kLower : kUpper)[nibble];
    }
  }
  return text;
}

std::string LineEnd(Rng& rng) {
  switch (rng.Range(0, 5)) {
    case 0:
      return "\n";
    case 1:
      return "\r\n";
    default:
      return "\r";
  }
}

sim::Blocks RandomBlocks(Rng& rng, double zeroShare) {
  sim::Blocks blocks{};
  for (auto& b : blocks) b = rng.Chance(zeroShare) ? 0 : rng.Byte();
  return blocks;
}

// A well-formed file: any first line, four block lines in any case, any
// line ends, maybe a tail of notes.
std::string WellFormedFile(Rng& rng, const sim::Blocks& blocks) {
  std::string text;
  switch (rng.Range(0, 3)) {
    case 0:
      break;  // an empty first line
    case 1:
      text += "notes \x01\xFF 0F44";
      break;
    default:
      text += " 0 1 0 1 2 3 4 5 6 7 8 9 A";
  }
  text += LineEnd(rng);
  const int tailLines = rng.Chance(0.3) ? static_cast<int>(rng.Range(1, 3)) : 0;
  for (int b = 0; b < 4; ++b) {
    text += BlockText(rng, blocks.data() + b * kBlockBytes);
    if (b < 3 || tailLines > 0 || rng.Chance(0.8)) text += LineEnd(rng);
  }
  for (int i = 0; i < tailLines; ++i) {
    text +=
        rng.Chance(0.5) ? std::string("0F440000000000000000000000") : "note " + std::to_string(i);
    text += LineEnd(rng);
  }
  return text;
}

// A file damaged in one of the ways files get damaged; it may happen to stay
// well-formed, which the oracle finds out for itself.
std::string DamagedFile(Rng& rng, const sim::Blocks& blocks) {
  std::string text = WellFormedFile(rng, blocks);
  std::vector<std::string> lines = SplitLines(text);
  auto blockLine = [&]() -> std::string& {
    const size_t i = static_cast<size_t>(rng.Range(1, 4));
    if (lines.size() <= i) lines.resize(i + 1);
    return lines[i];
  };
  static const std::vector<char> kForeign = {'G', 'g', ' ', '\t', '\0', '\xFF', 'x', '+', '-', '.'};
  switch (rng.Range(0, 9)) {
    case 0: {
      std::string& line = blockLine();
      if (!line.empty()) line.erase(static_cast<size_t>(rng.Range(0, 25)) % line.size(), 1);
      break;
    }
    case 1: {
      std::string& line = blockLine();
      line.insert(static_cast<size_t>(rng.Range(0, static_cast<long long>(line.size()))), 1,
                  rng.Chance(0.5) ? 'A' : rng.Pick(kForeign));
      break;
    }
    case 2: {
      std::string& line = blockLine();
      if (!line.empty()) {
        line[static_cast<size_t>(rng.Range(0, static_cast<long long>(line.size()) - 1))] =
            rng.Pick(kForeign);
      }
      break;
    }
    case 3:
      lines.resize(static_cast<size_t>(rng.Range(0, 4)));  // lines missing at the end
      break;
    case 4:
      lines.erase(lines.begin());  // no header: the blocks shift up
      break;
    case 5:
      return "";
    case 6: {
      std::string junk;
      const long long n = rng.Range(1, 300);
      for (long long i = 0; i < n; ++i) junk += static_cast<char>(rng.Byte());
      return junk;
    }
    case 7:
      blockLine() += rng.Chance(0.5) ? " " : "\t";
      break;
    case 8: {
      std::string& line = blockLine();
      line = "\xEF\xBB\xBF" + line;
      break;
    }
    default: {
      std::string& line = blockLine();
      line = "0x" + line;
      break;
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r";
  return out;
}

// ---------------------------------------------------------------------------
// Faults.

enum class Mode { Clean, Flaky, Silent, Slow, Chatty, Stutter, Hostile };
const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Clean:
      return "clean";
    case Mode::Flaky:
      return "flaky";
    case Mode::Silent:
      return "silent";
    case Mode::Slow:
      return "slow";
    case Mode::Chatty:
      return "chatty";
    case Mode::Stutter:
      return "stutter";
    case Mode::Hostile:
      return "hostile";
  }
  return "?";
}

struct FaultRates {
  double silent, cut, extra, delay, pause, zero, hangUp, longShare;
};

FaultRates RatesOf(Mode m) {
  switch (m) {
    case Mode::Clean:
      return {0, 0, 0, 0, 0, 0, 0, 0};
    case Mode::Flaky:
      return {0.04, 0.12, 0.12, 0.12, 0.2, 0.08, 0.01, 0.4};
    case Mode::Silent:
      return {0.9, 0, 0, 0, 0, 0, 0, 0};
    case Mode::Slow:
      return {0, 0, 0, 0.5, 0.6, 0, 0, 0.7};
    case Mode::Chatty:
      return {0, 0.05, 0.8, 0.1, 0.1, 0.05, 0, 0.3};
    case Mode::Stutter:
      return {0.05, 0.6, 0.1, 0.1, 0.2, 0.1, 0.01, 0.5};
    case Mode::Hostile:
      return {0.1, 0.3, 0.3, 0.3, 0.5, 0.2, 0.03, 0.5};
  }
  return {};
}

std::string Describe(const sim::Faults& f) {
  if (f == sim::Faults{}) return "none";
  std::ostringstream out;
  if (f.silent) out << "silent ";
  if (f.cutAfter >= 0) out << "cut=" << f.cutAfter << ' ';
  if (!f.extra.empty()) out << "extra=" << Hex(f.extra.data(), f.extra.size(), 64) << ' ';
  if (f.delayMs > 0) out << "delay=" << f.delayMs << ' ';
  for (const auto& p : f.pauses) out << "pause@" << p.before << '=' << p.ms << ' ';
  for (int z : f.zeroAt) out << "zero@" << z << ' ';
  if (f.hangUpAfter >= 0) out << "hangup@" << f.hangUpAfter << ' ';
  std::string s = out.str();
  if (!s.empty()) s.pop_back();
  return s;
}

// ---------------------------------------------------------------------------
// The oracle.

enum class Verdict { Whole, NotWhole, Ambiguous };
const char* VerdictName(Verdict v) {
  return v == Verdict::Whole ? "whole" : v == Verdict::NotWhole ? "not whole" : "ambiguous";
}

// What a read exchange receives from the bytes on the line, by the protocol's
// polling rules: four blocks of up to 13 bytes, each giving up after 51 empty
// polls of 1 ms, then the record of up to 5 bytes, which gives up after 52 and
// stops at a sixth byte waiting.
struct Reception {
  std::array<int, 4> blockBytes{};
  sim::Blocks blocks{};  // what the four blocks received, zeros where nothing came
  int recordBytes = 0;
  bool moreWaiting = false;  // a sixth byte stood waiting after the record
  // Exactly what a faultless answer looks like: 57 bytes, each within the
  // idle limits, then silence.
  bool LooksComplete() const {
    return std::all_of(blockBytes.begin(), blockBytes.end(), [](int n) { return n == 13; }) &&
           recordBytes == kRecordBytes && !moreWaiting;
  }
};

Reception SimulateRead(const LineAnswer& a) {
  Reception r;
  long long t = a.writtenAtMs + kReadListenDelayMs;
  size_t next = 0;
  auto available = [&] {
    return next < a.queued.size() && a.queued[next].first <= t &&
           (a.hangUpAtMs < 0 || t < a.hangUpAtMs);
  };
  for (int b = 0; b < 4; ++b) {
    int idle = 0;
    while (r.blockBytes[static_cast<size_t>(b)] < kBlockBytes) {
      if (available()) {
        r.blocks[static_cast<size_t>(b * kBlockBytes + r.blockBytes[static_cast<size_t>(b)]++)] =
            a.queued[next++].second;
        idle = 0;
      } else {
        ++t;
        if (++idle >= 51) break;
      }
    }
  }
  int idle = 0;
  while (r.recordBytes < kRecordBytes || !r.moreWaiting) {
    if (available()) {
      if (r.recordBytes == kRecordBytes) {
        r.moreWaiting = true;
        break;
      }
      ++r.recordBytes;
      ++next;
      idle = 0;
    } else {
      ++t;
      if (++idle >= 52) break;
    }
  }
  return r;
}

// Whether the four blocks of a read answer reached the program whole and in
// place: nothing of an earlier answer queued before them, all 52 bytes the
// device's blocks, and each byte arriving while the receive loop still
// waited for it and before the line went dead.
Verdict JudgeRead(const LineAnswer& a) {
  if (!a.answered || a.staleAhead > 0) return Verdict::NotWhole;
  if (a.bytes.size() < static_cast<size_t>(kBlocksBytes)) return Verdict::NotWhole;
  if (!std::equal(a.deviceBlocks.begin(), a.deviceBlocks.end(), a.bytes.begin())) {
    return Verdict::NotWhole;
  }
  bool ambiguous = false;
  long long waitingSince = a.writtenAtMs + kReadListenDelayMs;
  for (int k = 0; k < kBlocksBytes; ++k) {
    const long long arrival = a.arrivalMs[static_cast<size_t>(k)];
    const long long late = arrival - (waitingSince + kBlockLastCaughtGapMs);
    if (late >= kJudgeMarginMs) return Verdict::NotWhole;
    if (late > -kJudgeMarginMs) ambiguous = true;
    const long long readAt = std::max(arrival, waitingSince);
    if (a.hangUpAtMs >= 0) {
      if (readAt >= a.hangUpAtMs + kJudgeMarginMs) return Verdict::NotWhole;
      if (readAt > a.hangUpAtMs - kJudgeMarginMs) ambiguous = true;
    }
    waitingSince = readAt;
  }
  return ambiguous ? Verdict::Ambiguous : Verdict::Whole;
}

// The block sets the device may be given right now: the blocks of the latest
// source (a whole read answer or a loaded file) with every edit made since.
// Usually one; an ambiguous read adds its blocks beside the others.
// A read whose bytes came exactly as a faultless answer does (57 bytes within
// the idle limits, then silence) although they were not the device's blocks in
// place, is beyond what the protocol can tell: bytes of an earlier answer came
// late and this answer stopped just as many bytes short. Its blocks are
// allowed but counted as excused.
struct Candidate {
  sim::Blocks blocks;
  bool excused = false;
  bool fromFile = false;  // a loaded file's, which "Open" writes to whatever device is there
  bool operator==(const Candidate&) const = default;
};

struct Model {
  std::vector<Candidate> candidates;  // none: nothing may be written
  int selectedBlock = 5;              // as the user chose it; 5 = none
  int cursor = 3;
  // Whether the program has fit blocks to write, where the oracle is sure.
  std::optional<bool> fit = false;
  // The port was opened since blocks last went between the program and the
  // device: the device there may be another one, so the next "+1", "-1" or
  // "Updating" must read first and step what it reads.
  bool readFirst = false;

  // A port opened: what was read before may be another device's. A file's
  // blocks stay allowed, for "Open" writes them wherever it is.
  void PortOpened() {
    std::erase_if(candidates, [](const Candidate& c) { return !c.fromFile; });
    fit.reset();
    readFirst = true;
  }

  void Source(const sim::Blocks& blocks, bool fromFile = false) {
    candidates = {{blocks, false, fromFile}};
  }
  void AlsoSource(const sim::Blocks& blocks, bool excused) {
    const Candidate c{blocks, excused, false};
    if (std::find(candidates.begin(), candidates.end(), c) == candidates.end()) {
      candidates.push_back(c);
    }
  }
  // "+1" caps at FF, "-1" floors at 01.
  void Edit(bool up) {
    if (selectedBlock < 1 || selectedBlock > 4) return;
    const size_t at = static_cast<size_t>((selectedBlock - 1) * kBlockBytes + cursor - 1);
    for (Candidate& c : candidates) {
      const int v = c.blocks[at];
      c.blocks[at] = static_cast<std::uint8_t>(up ? std::min(v + 1, 255) : std::max(v - 1, 1));
    }
  }
  // Nothing, an excused candidate, or a proper one.
  const Candidate* Find(const sim::Blocks& written) const {
    const Candidate* found = nullptr;
    for (const Candidate& c : candidates) {
      if (c.blocks != written) continue;
      if (!c.excused) return &c;
      found = &c;
    }
    return found;
  }
};

// ---------------------------------------------------------------------------
// One sequence.

// Byte positions of the field options 57 .. 67.
constexpr int kFieldCursor[11] = {3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13};

class Sequence {
 public:
  Sequence(const Options& options, int index, const fs::path& folder, Figures& figures)
      : options_(options),
        index_(index),
        folder_(folder),
        fig_(figures),
        rng_(SequenceSeed(options.seed, index)),
        engine_(sim::EngineOptions{500, static_cast<std::uint32_t>(rng_.Next())}),
        other_(sim::EngineOptions{500, static_cast<std::uint32_t>(rng_.Next())}) {}

  void Run();
  bool Failed() const { return failed_; }
  std::string Trace() const { return trace_.str(); }

 private:
  void SetUpDevice();
  PortHandle OpenPort(const std::string& name);
  sim::Faults ChooseFaults(std::uint8_t command);
  long long Duration(std::uint8_t command, bool longOne);
  int NominalSize(std::uint8_t command) const;
  void OnAnswer(const LineAnswer& a);
  void OnAccepted(const sim::Blocks& written);
  void Step(bool up);
  void Between();
  void Act();
  void Click(int control, const std::string& what);
  void Count(const std::string& fault) { ++fig_.faultsByKind[fault]; }
  std::string NewPath(const std::string& stem) {
    return (folder_ / (stem + std::to_string(++files_))).string();
  }

  const Options& options_;
  int index_;
  fs::path folder_;
  Figures& fig_;
  Rng rng_;
  sim::Engine engine_;
  // A second device with other blocks: a port that hung up sometimes comes
  // back with this one behind it (boards swapped on the bench), and another
  // port name may lead to it.
  sim::Engine other_;
  sim::Engine* device_ = &engine_;
  bool lastPortHungUp_ = false;
  std::string openName_;  // the name the last port was opened by
  // The direction of the "+1"/"-1" under way (none when another action runs).
  std::optional<bool> stepping_;
  test::CountingSleeper clock_;
  RecordingDisplay display_;
  std::unique_ptr<Application> app_;
  CampaignPort* port_ = nullptr;  // the port the program holds, if any
  Model model_;
  Mode mode_ = Mode::Clean;
  std::vector<sim::Bytes> oscillograms_;
  size_t flashSize_ = 0;
  std::vector<std::string> savedFiles_;
  int files_ = 0;
  bool failed_ = false;
  std::ostringstream trace_;
};

void Sequence::SetUpDevice() {
  // Zero bytes are ordinary values: the device may hold and send them.
  const double zeroShare = rng_.Pick(std::vector<double>{0.0, 0.1, 0.5, 1.0});
  engine_.SetBlocks(RandomBlocks(rng_, zeroShare));
  other_.SetBlocks(RandomBlocks(rng_, zeroShare));
  if (rng_.Chance(0.5)) {
    sim::Record r{};
    for (auto& b : r) b = rng_.Chance(0.3) ? 0 : rng_.Byte();
    engine_.SetRecord(r);
    other_.SetRecord(r);
  }
  sim::Bytes flash;
  const long long flashLength = rng_.Range(0, 22);
  for (long long i = 0; i < flashLength; ++i) {
    flash.push_back(rng_.Chance(0.1) ? 0 : static_cast<std::uint8_t>(rng_.Range(32, 126)));
  }
  flashSize_ = flash.size();
  engine_.SetFlashText(flash);
  other_.SetFlashText(flash);
  oscillograms_.resize(7);
  for (int n = 1; n <= 6; ++n) {
    if (rng_.Chance(0.5)) {
      oscillograms_[static_cast<size_t>(n)] = sim::DefaultOscillogram(n);
      continue;
    }
    // Lines of every kind the capture must cope with; the answer ends at its
    // n-th line starting "End" only when the device sends that many.
    static const std::vector<std::string> kLines = {"Correct\n",
                                                    "Correct 1\n",
                                                    "  1   870   990\n",
                                                    "End_Oscillog\n",
                                                    "End\n",
                                                    "end\n",
                                                    "xxEnd_Oscillog\n",
                                                    "CorrectEnd_Oscillog\n",
                                                    "\xC3\xA9t\xC3\xA9\n",
                                                    "\x80\xFF bytes\n",
                                                    std::string("zero\0byte\n", 10),
                                                    "cr\r\n",
                                                    "Correc",
                                                    "t\n"};
    sim::Bytes text;
    const long long lines = rng_.Range(0, 30);
    for (long long i = 0; i < lines; ++i) {
      const std::string& l = rng_.Pick(kLines);
      text.insert(text.end(), l.begin(), l.end());
    }
    oscillograms_[static_cast<size_t>(n)] = text;
    engine_.SetOscillogram(n, text);
    other_.SetOscillogram(n, text);
  }
}

int Sequence::NominalSize(std::uint8_t command) const {
  if (command == kRead) return kReadAnswerBytes;
  if (command == kWrite) return kRecordBytes;
  if (command == kFlash) return static_cast<int>(flashSize_);
  if (command >= 1 && command <= 6) return static_cast<int>(oscillograms_[command].size());
  return 0;
}

long long Sequence::Duration(std::uint8_t command, bool longOne) {
  if (!longOne) return rng_.Range(1, 40);
  // Beyond the idle limit of whatever waits for the answer: 51/52 polls of
  // 1 ms for blocks and records, 92 of 10 ms for a text, 525 of 10 ms for an
  // oscillogram; sometimes right at a limit.
  switch (rng_.Range(0, 9)) {
    case 0:
      return rng_.Range(44, 58);
    case 1:
    case 2:
    case 3:
      return rng_.Range(60, 400);
    case 4:
    case 5:
      return rng_.Range(900, 1300);
    case 6:
      return command >= 1 && command <= 6 ? rng_.Range(5200, 9000) : rng_.Range(60, 200);
    default:
      return rng_.Range(100, 3000);
  }
}

sim::Faults Sequence::ChooseFaults(std::uint8_t command) {
  sim::Faults f;
  const FaultRates r = RatesOf(mode_);
  if (rng_.Chance(r.silent)) {
    f.silent = true;
    Count("silent");
    return f;
  }
  const int size = NominalSize(command);
  if (size > 0 && rng_.Chance(r.cut)) {
    f.cutAfter = static_cast<int>(rng_.Range(0, size - 1));
    Count("cut short");
  }
  if (rng_.Chance(r.extra)) {
    const long long n = rng_.Range(1, 12);
    for (long long i = 0; i < n; ++i) {
      f.extra.push_back(rng_.Chance(0.3) ? rng_.Pick(std::vector<std::uint8_t>{0, '\n', 'R', 'T'})
                                         : rng_.Byte());
    }
    Count("extra bytes");
  }
  const int onLine = (f.cutAfter >= 0 ? f.cutAfter : size) + static_cast<int>(f.extra.size());
  if (rng_.Chance(r.delay)) {
    const bool longOne = rng_.Chance(r.longShare);
    f.delayMs = static_cast<int>(Duration(command, longOne));
    Count(longOne ? "long delay" : "short delay");
  }
  if (rng_.Chance(r.pause)) {
    const long long n = rng_.Range(1, 3);
    for (long long i = 0; i < n; ++i) {
      const int at = static_cast<int>(rng_.Range(0, onLine));
      if (std::any_of(f.pauses.begin(), f.pauses.end(),
                      [&](const sim::Pause& p) { return p.before == at; })) {
        continue;
      }
      const bool longOne = rng_.Chance(r.longShare);
      f.pauses.push_back({at, static_cast<int>(Duration(command, longOne))});
      Count(longOne ? "long pause" : "short pause");
    }
  }
  // Extra bytes straight after a read answer cut inside its blocks would
  // stand in for block bytes, as if the line had altered them: nothing could
  // tell. The device stops for a while before it babbles on.
  if (command == kRead && f.cutAfter >= 0 && f.cutAfter < kBlocksBytes && !f.extra.empty()) {
    std::erase_if(f.pauses, [&](const sim::Pause& p) { return p.before == f.cutAfter; });
    f.pauses.push_back({f.cutAfter, static_cast<int>(rng_.Range(100, 2000))});
  }
  if (rng_.Chance(r.zero)) {
    // Zeros in place of what the device meant, where nothing but the shown
    // values depends on them: the record, texts, oscillograms.
    const int first = command == kRead ? kBlocksBytes : 0;
    if (onLine > first) {
      const long long n = rng_.Range(1, 3);
      for (long long i = 0; i < n; ++i)
        f.zeroAt.push_back(static_cast<int>(rng_.Range(first, onLine - 1)));
      Count("zero bytes");
    }
  }
  if (rng_.Chance(r.hangUp)) {
    f.hangUpAfter = static_cast<int>(rng_.Range(0, onLine));
    Count("hang-up");
  }
  return f;
}

PortHandle Sequence::OpenPort(const std::string& name) {
  if (name != "COM1" && name != "COM2") return nullptr;
  CampaignPort::Hooks hooks;
  hooks.chooseFaults = [this](std::uint8_t c) { return ChooseFaults(c); };
  hooks.onAnswer = [this](const LineAnswer& a) { OnAnswer(a); };
  hooks.onAccepted = [this](const sim::Blocks& b) { OnAccepted(b); };
  hooks.onPurged = [this](int n) { fig_.purgedBytes += n; };
  hooks.onClosed = [this](CampaignPort* p) {
    lastPortHungUp_ = p->HungUp();
    if (port_ == p) port_ = nullptr;
  };
  // Another device may be behind a port that hung up and came back, or behind
  // another port name.
  const bool mayBeAnother = lastPortHungUp_ || (!openName_.empty() && name != openName_);
  openName_ = name;
  if (mayBeAnother && rng_.Chance(0.5)) {
    device_ = device_ == &engine_ ? &other_ : &engine_;
    ++fig_.deviceSwaps;
    trace_ << "    another device is behind the port now: " << Hex(device_->GetBlocks()) << '\n';
  }
  lastPortHungUp_ = false;
  model_.PortOpened();
  auto port = std::make_unique<CampaignPort>(*device_, clock_, std::move(hooks));
  port_ = port.get();
  return port;
}

void Sequence::OnAnswer(const LineAnswer& a) {
  ++fig_.answers;
  if (!(a.faults == sim::Faults{})) ++fig_.answersWithFaults;
  trace_ << "    answer " << a.id << " to 0x" << Hex(&a.command, 1) << " at " << a.writtenAtMs
         << " ms: faults " << Describe(a.faults);
  if (a.staleAhead > 0) trace_ << ", " << a.staleAhead << " stale bytes ahead";
  if (!a.heard) trace_ << ", line dead";
  // The program takes blocks sent whole as the device's, whether it kept them
  // or not: the next step goes to the device without a read first.
  if (a.command == kWrite && a.heard) model_.readFirst = false;
  if (a.command == kRead) {
    const bool firstAfterOpen = model_.readFirst;
    model_.readFirst = false;
    Verdict v = a.heard ? JudgeRead(a) : Verdict::NotWhole;
    ++fig_.reads;
    if (a.staleAhead > 0) ++fig_.readsBehindStaleBytes;
    const Reception seen = a.heard ? SimulateRead(a) : Reception{};
    // The judgement above looks at the answer and at the line before it; the
    // replay of the polling rules must agree with it wherever it is sure.
    const bool seenWhole = std::all_of(seen.blockBytes.begin(), seen.blockBytes.end(),
                                       [](int n) { return n == 13; }) &&
                           seen.blocks == a.deviceBlocks;
    if ((v == Verdict::Whole && !seenWhole) ||
        (v == Verdict::NotWhole && seenWhole && a.staleAhead == 0)) {
      ++fig_.oracleSelfCheckFailures;
      failed_ = true;
      trace_ << ", ORACLE SELF-CHECK FAILED";
    }
    bool camouflaged = false;
    if (v == Verdict::NotWhole && seen.LooksComplete()) {
      if (seen.blocks == a.deviceBlocks) {
        v = Verdict::Ambiguous;  // late, but the right bytes in the right places
      } else {
        camouflaged = true;
      }
    }
    switch (v) {
      case Verdict::Whole:
        ++fig_.readsWhole;
        model_.Source(a.deviceBlocks);
        model_.fit = true;
        break;
      case Verdict::NotWhole:
        if (camouflaged) {
          ++fig_.readsCamouflaged;
          model_.AlsoSource(seen.blocks, true);
          model_.fit.reset();
        } else {
          ++fig_.readsNotWhole;
          model_.fit = false;
        }
        break;
      case Verdict::Ambiguous:
        ++fig_.readsAmbiguous;
        model_.AlsoSource(a.deviceBlocks, false);
        model_.fit.reset();
        break;
    }
    trace_ << ", read " << (camouflaged ? "camouflaged" : VerdictName(v)) << " (device "
           << Hex(a.deviceBlocks) << ")";
    // The step waited for this read: it is made on the blocks just read.
    if (firstAfterOpen && stepping_) model_.Edit(*stepping_);
  }
  trace_ << '\n';
}

void Sequence::OnAccepted(const sim::Blocks& written) {
  ++fig_.writesChecked;
  model_.readFirst = false;
  const Candidate* match = model_.Find(written);
  trace_ << "    device accepted " << Hex(written)
         << (match == nullptr ? "  CORRUPTION"
             : match->excused ? "  excused"
                              : "  ok")
         << '\n';
  if (match != nullptr) {
    if (match->excused) ++fig_.writesExcused;
    return;
  }
  ++fig_.corruptions;
  failed_ = true;
  if (model_.candidates.empty()) trace_ << "      (nothing may be written now)\n";
  for (const auto& c : model_.candidates) {
    trace_ << "      allowed  " << Hex(c.blocks) << (c.excused ? " (excused)" : "") << '\n';
  }
}

void Sequence::Between() {
  if (options_.faultFree) return;
  // The device changes its ways, and now and then its own settings.
  if (rng_.Chance(0.15)) {
    static const std::vector<Mode> kModes = {Mode::Clean,   Mode::Flaky,   Mode::Flaky,
                                             Mode::Silent,  Mode::Slow,    Mode::Chatty,
                                             Mode::Stutter, Mode::Hostile, Mode::Hostile};
    mode_ = rng_.Pick(kModes);
    trace_ << "  device mode " << ModeName(mode_) << '\n';
  }
  if (rng_.Chance(0.04)) {
    RawBlock block{};
    for (auto& b : block) b = rng_.Chance(0.4) ? 0 : rng_.Byte();
    const int which = static_cast<int>(rng_.Range(0, 3));
    device_->SetBlock(which, block);
    ++fig_.deviceBlockChanges;
    trace_ << "  device block " << which + 1 << " became " << Hex(block.data(), block.size())
           << '\n';
  }
}

void Sequence::Click(int control, const std::string& what) {
  ++fig_.actions;
  ++fig_.actionsByKind[what];
  const size_t messagesBefore = display_.messages.size();
  const size_t failuresBefore = display_.failures.size();
  const long long virtualStart = clock_.elapsedMs;
  trace_ << "  " << what << " (control " << control << ") at " << virtualStart << " ms\n";
  const auto wallStart = std::chrono::steady_clock::now();
  app_->HandleControl(control);
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
          .count();
  const long long virtualMs = clock_.elapsedMs - virtualStart;

  fig_.wallMsTotal += wallMs;
  if (wallMs > fig_.wallMsMaxAction) {
    fig_.wallMsMaxAction = wallMs;
    fig_.slowestAction = what;
  }
  if (virtualMs > fig_.virtualMsMaxAction) {
    fig_.virtualMsMaxAction = virtualMs;
    fig_.longestAction = what;
  }
  for (size_t i = failuresBefore; i < display_.failures.size(); ++i) {
    const bool noAnswer = display_.failures[i].kind == FailureKind::NoDeviceAnswer;
    if (noAnswer && control != ctl::kReadButton) ++fig_.refusedWrites;
  }
  for (size_t i = messagesBefore; i < display_.messages.size(); ++i) {
    trace_ << "    message: " << display_.messages[i].text << '\n';
  }
  display_.fileAnswers.clear();
  if (options_.afterAction) options_.afterAction(app_->State(), control);

  if (model_.fit.has_value()) {
    const bool programFit = app_->State().blocks.BlocksKnownGood;
    if (programFit && !*model_.fit) {
      ++fig_.trustTooEager;
      trace_ << "    program takes its blocks as fit to write; the oracle does not\n";
    }
    if (!programFit && *model_.fit) {
      ++fig_.trustTooCautious;
      trace_ << "    program holds its blocks unfit to write; the oracle does not\n";
    }
  }
}

void Sequence::Act() {
  // After a hang-up the user plugs the device in again, mostly.
  if (port_ != nullptr && port_->HungUp() && rng_.Chance(0.7)) {
    ++fig_.reopens;
    display_.SelectPortEntry(display_.selectedPort == 0 ? 1 : 0);
    Click(ctl::kPortCombo, "reopen port");
    return;
  }
  const long long roll = rng_.Range(0, 99);
  if (roll < 10) {
    Click(ctl::kReadButton, "Read");
  } else if (roll < 18) {
    const int b = static_cast<int>(rng_.Range(1, 4));
    model_.selectedBlock = b;
    Click(ctl::kBlockOption1 + b - 1, "row " + std::to_string(b - 1));
  } else if (roll < 24) {
    const int f = static_cast<int>(rng_.Range(0, 10));
    model_.cursor = kFieldCursor[f];
    Click(ctl::kFieldOptionFirst + f, "field byte " + std::to_string(kFieldCursor[f]));
  } else if (roll < 40) {
    Step(true);
  } else if (roll < 50) {
    Step(false);
  } else if (roll < 58) {
    Click(ctl::kUpdatingButton, "Updating");
  } else if (roll < 62) {
    model_.fit = false;
    Click(ctl::kResetButton, "Reset");
  } else if (roll < 70) {
    // Open: a good file, a damaged one, one saved earlier, a missing one, or
    // the dialog cancelled.
    const long long kind = rng_.Range(0, 9);
    std::string path;
    std::string what;
    if (kind <= 3 || (kind == 7 && savedFiles_.empty())) {
      path = NewPath("good");
      std::ofstream(path, std::ios::binary) << WellFormedFile(rng_, RandomBlocks(rng_, 0.2));
      what = "Open good file";
    } else if (kind <= 6) {
      path = NewPath("damaged");
      std::ofstream(path, std::ios::binary) << DamagedFile(rng_, RandomBlocks(rng_, 0.2));
      what = "Open damaged file";
    } else if (kind == 7) {
      path = rng_.Pick(savedFiles_);
      what = "Open saved file";
    } else if (kind == 8) {
      path = (folder_ / "missing.ini").string();
      what = "Open missing file";
    } else {
      what = "Open cancelled";
    }
    if (!path.empty() && fs::exists(path)) {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      const FileVerdict verdict = JudgeParameterFile(bytes);
      if (verdict.valid) {
        sim::Blocks blocks{};
        std::copy(verdict.blocks.begin(), verdict.blocks.end(), blocks.begin());
        model_.Source(blocks, true);
        model_.fit = true;
        ++fig_.fileLoadsValid;
        trace_ << "  file " << path << " holds " << Hex(blocks) << '\n';
      } else {
        ++fig_.fileLoadsDamaged;
        trace_ << "  file " << path << " is not a parameter file\n";
      }
    }
    display_.fileAnswers.push_back(path);
    Click(ctl::kOpenButton, what);
  } else if (roll < 74) {
    std::string path;
    const long long kind = rng_.Range(0, 5);
    if (kind <= 2) {
      path = NewPath("saved") + ".ini";
    } else if (kind == 3) {
      path = NewPath("saved");  // the program adds ".ini"
    } else if (kind == 4) {
      path = (folder_ / "no-such-folder" / "x.ini").string();
    }
    display_.fileAnswers.push_back(path);
    Click(ctl::kSaveDiskButton, path.empty() ? "SaveDisk cancelled" : "SaveDisk");
    if (kind <= 3 && !path.empty()) {
      const std::string written = kind == 3 ? path + ".ini" : path;
      if (fs::exists(written)) savedFiles_.push_back(written);
    }
  } else if (roll < 79) {
    Click(ctl::kSaveFlashButton, "SaveFlash");
  } else if (roll < 86) {
    const int n = static_cast<int>(rng_.Range(1, 6));
    Click(ctl::kOscillogramButton1 + n - 1, "Oscillogram " + std::to_string(n));
  } else if (roll < 89) {
    Click(ctl::kClearButton, "Clear");
  } else if (roll < 92) {
    // The port list holds COM1, COM2 (the device on either) and COM9, which
    // does not open.
    display_.SelectPortEntry(static_cast<int>(rng_.Range(0, 2)));
    Click(ctl::kPortCombo, "choose port " + display_.SelectedPortEntry());
  } else if (roll < 93) {
    Click(rng_.Chance(0.5) ? ctl::kHelpButton : ctl::kHomeLink, "web link");
  } else {
    Step(true);
  }
}

void Sequence::Step(bool up) {
  // Right after an open of the port the program reads first and steps what
  // it read (OnAnswer makes the edit then); else the step is made at once.
  stepping_ = up;
  if (!model_.readFirst) model_.Edit(up);
  Click(up ? ctl::kIncrementButton : ctl::kDecrementButton, up ? "+1" : "-1");
  stepping_.reset();
}

void Sequence::Run() {
  trace_ << "sequence " << index_ << " of seed " << options_.seed << '\n';
  SetUpDevice();
  app_ = std::make_unique<Application>(Platform{
      display_, clock_, [this](const std::string& name, int, int) { return OpenPort(name); },
      folder_.string() + "/",
      [](const std::vector<PortInfo>& ports) {
        std::vector<PortSurvey> surveys;
        for (const PortInfo& port : ports) {
          const bool free = port.name == "COM1" || port.name == "COM2";
          surveys.push_back({port, free, free ? "" : "no such port"});
        }
        return surveys;
      }});
  app_->DiscoverPorts(PortsNamed({"COM1", "COM2", "COM9"}));
  // COM9 is listed although it will not open when chosen.
  display_.AddPortEntry("COM9");
  const long long actions = rng_.Range(options_.minActions, options_.maxActions);
  // Mostly the port is chosen first; sometimes the user works a while
  // without one.
  long long openAt = rng_.Chance(0.8) ? 0 : rng_.Range(1, actions);
  for (long long i = 0; i < actions; ++i) {
    if (i == openAt) {
      display_.SelectPortEntry(static_cast<int>(rng_.Range(0, 1)));
      Click(ctl::kPortCombo, "choose port " + display_.SelectedPortEntry());
      continue;
    }
    Between();
    Act();
  }
  app_->Shutdown();
  app_.reset();
}

std::string Percent(long long part, long long whole) {
  if (whole == 0) return "";
  std::ostringstream out;
  out << " (" << std::fixed << std::setprecision(1)
      << 100.0 * static_cast<double>(part) / static_cast<double>(whole) << "%)";
  return out.str();
}

fs::path MakeRoot(const Options& options) {
  // Saved parameter files are synced to disk; in a memory-backed folder,
  // where the system has one, that costs next to nothing.
  std::error_code ignored;
  fs::path base = !options.folder.empty()                 ? fs::path(options.folder)
                  : fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm")
                                                          : fs::temp_directory_path();
  return test::MakeUniqueFolder(base, "qv-campaign-");
}

}  // namespace

void Figures::Add(const Figures& o) {
  sequences += o.sequences;
  actions += o.actions;
  for (const auto& [k, v] : o.actionsByKind) actionsByKind[k] += v;
  answers += o.answers;
  for (const auto& [k, v] : o.faultsByKind) faultsByKind[k] += v;
  answersWithFaults += o.answersWithFaults;
  reads += o.reads;
  readsWhole += o.readsWhole;
  readsNotWhole += o.readsNotWhole;
  readsAmbiguous += o.readsAmbiguous;
  readsCamouflaged += o.readsCamouflaged;
  readsBehindStaleBytes += o.readsBehindStaleBytes;
  oracleSelfCheckFailures += o.oracleSelfCheckFailures;
  writesExcused += o.writesExcused;
  purgedBytes += o.purgedBytes;
  writesChecked += o.writesChecked;
  corruptions += o.corruptions;
  refusedWrites += o.refusedWrites;
  fileLoadsValid += o.fileLoadsValid;
  fileLoadsDamaged += o.fileLoadsDamaged;
  reopens += o.reopens;
  deviceSwaps += o.deviceSwaps;
  deviceBlockChanges += o.deviceBlockChanges;
  trustTooEager += o.trustTooEager;
  trustTooCautious += o.trustTooCautious;
  wallMsTotal += o.wallMsTotal;
  if (o.wallMsMaxAction > wallMsMaxAction) {
    wallMsMaxAction = o.wallMsMaxAction;
    slowestAction = o.slowestAction;
  }
  if (o.virtualMsMaxAction > virtualMsMaxAction) {
    virtualMsMaxAction = o.virtualMsMaxAction;
    longestAction = o.longestAction;
  }
  reports.insert(reports.end(), o.reports.begin(), o.reports.end());
  traces.insert(traces.end(), o.traces.begin(), o.traces.end());
}

Figures RunSequence(const Options& options, int index) {
  Figures figures;
  figures.sequences = 1;
  const fs::path root = MakeRoot(options);
  if (root.empty()) return figures;
  {
    Sequence sequence(options, index, root, figures);
    sequence.Run();
    if (sequence.Failed() && static_cast<int>(figures.reports.size()) < options.maxReports) {
      figures.reports.push_back(sequence.Trace());
    }
    if (options.traceAll) figures.traces.push_back(sequence.Trace());
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return figures;
}

Figures RunCampaign(const Options& options) {
  Figures total;
  for (int i = 0; i < options.sequences; ++i) {
    Figures one = RunSequence(options, options.firstSequence + i);
    if (static_cast<int>(total.reports.size()) >= options.maxReports) one.reports.clear();
    total.Add(one);
  }
  return total;
}

void PrintFigures(const Figures& f, std::ostream& out) {
  out << "sequences            " << f.sequences << '\n';
  out << "actions              " << f.actions << '\n';
  for (const auto& [k, v] : f.actionsByKind)
    out << "  " << std::left << std::setw(22) << k << v << '\n';
  out << "device answers       " << f.answers << ", with faults " << f.answersWithFaults
      << Percent(f.answersWithFaults, f.answers) << '\n';
  out << "faults injected\n";
  for (const auto& [k, v] : f.faultsByKind)
    out << "  " << std::left << std::setw(22) << k << v << '\n';
  out << "  device blocks changed " << f.deviceBlockChanges << '\n';
  out << "read answers judged  " << f.reads << ": whole " << f.readsWhole << ", not whole "
      << f.readsNotWhole << ", ambiguous " << f.readsAmbiguous << ", camouflaged "
      << f.readsCamouflaged << "; behind late bytes of earlier answers " << f.readsBehindStaleBytes
      << '\n';
  out << "oracle self-check    " << f.oracleSelfCheckFailures << " failures\n";
  out << "stale bytes purged   " << f.purgedBytes << '\n';
  out << "files opened         valid " << f.fileLoadsValid << ", not valid " << f.fileLoadsDamaged
      << '\n';
  out << "port re-opened       " << f.reopens << " (after hang-ups)\n";
  out << "device swapped       " << f.deviceSwaps
      << " (another device behind the port after a hang-up or a port chosen)\n";
  out << "writes refused       " << f.refusedWrites << " (\"" << text::kNoDeviceAnswer << "\")\n";
  out << "program's trust      too eager " << f.trustTooEager << ", too cautious "
      << f.trustTooCautious << '\n';
  out << std::fixed << std::setprecision(3);
  out << "wall time            " << f.wallMsTotal << " ms in all, "
      << (f.actions ? f.wallMsTotal / static_cast<double>(f.actions) : 0.0)
      << " ms per action, longest " << f.wallMsMaxAction << " ms (" << f.slowestAction << ")\n";
  out << "device time          longest action " << f.virtualMsMaxAction << " ms ("
      << f.longestAction << ")\n";
  out << "device writes checked " << f.writesChecked << ", excused (camouflaged reads) "
      << f.writesExcused << '\n';
  out << "corruptions          " << f.corruptions << '\n';
}

}  // namespace qv::campaign
