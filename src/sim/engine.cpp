/*
 * Simulates the device. It provides default content (the blocks and the oscillogram texts) and the
 * Engine, which reads host bytes one at a time under its mutex. The Engine recognises single-byte
 * commands and gathers the block bytes that follow a write command. For each completed command,
 * Complete builds the raw answer and Shape applies the faults to it. Standing faults apply unless
 * a one-shot set is pending; TakeFaults uses up the pending set first. The record is either fixed
 * or random-walks around a centre, driven by a generator seeded from the options, so the same seed
 * repeats the same drift.
 */
#include "sim/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qv::sim {
namespace {

// Where the measurement drifts by default: block 1 active, about 870 for Ud,
// and a frequency byte low enough that the host folds it.
constexpr Record kDefaultCentre{0x00, 220, 100, 88, 12};
// The drift stays within this many raw counts of the centre: small enough for
// the host to smooth it, large enough to see.
constexpr int kDriftReach = 3;

void AppendText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// `value` in decimal digits, then `after`.
void AppendNumber(Bytes& out, long long value, char after) {
  // Twenty-four characters hold any long long, whose longest form is 20 characters including the
  // sign.
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.insert(out.end(), digits, end);
  out.push_back(static_cast<std::uint8_t>(after));
}

// One section "Correct k of n" of `rows` rows "t Ud Id" with waves of
// `period` rows; at `spikeRow` (if inside) Ud jumps to kSpikeUd for one row.
void AppendSection(Bytes& out, int section, int n, std::size_t rows, double period,
                   std::size_t spikeRow) {
  constexpr double kPi = 3.14159265358979323846;
  AppendText(out, "Correct " + std::to_string(section) + " of " + std::to_string(n) + "\n");
  for (std::size_t i = 0; i < rows; ++i) {
    // Adding the section number shifts the phase, so each section's wave starts at a different
    // point of the same `period`-row cycle.
    const double phase = 2.0 * kPi * static_cast<double>(i) / period + section;
    // For section 1, row 0, the phase is 1 and sin(1) ≈ 0.841, so Ud = lround(870 + 29.4) = 899.
    // When spikeRow is not below `rows`, no row takes the spike.
    const long ud = i == spikeRow ? kSpikeUd : std::lround(870 + 35 * std::sin(phase));
    // Id lags Ud by 0.6 rad: for section 1, row 0, sin(0.4) ≈ 0.389, so Id = lround(990 + 46.7) =
    // 1037.
    const long id = std::lround(990 + 120 * std::sin(phase - 0.6));
    AppendNumber(out, static_cast<long long>(i), ' ');
    AppendNumber(out, ud, ' ');
    AppendNumber(out, id, '\n');
  }
  AppendText(out, "End_Oscillog\n");
}

// The lines before the first section; "Channels" names the columns there, so
// that no section file holds it.
void AppendHeader(Bytes& out, int n, const std::string& samples) {
  AppendText(out, "qv oscillogram " + std::to_string(n) + "\n");
  AppendText(out, "Channels: t Ud Id\n");
  AppendText(out, "Samples: " + samples + ", 1 ms apart\n");
}

}  // namespace

Blocks DefaultBlocks() {
  // Byte 1 and 2 as the host's own defaults (scale codes, steps 4/4), then
  // eleven constants of moderate size.
  static constexpr std::array<RawBlock, 4> kBlocks{{
      {0x0F, 0x44, 0x10, 0x20, 0x30, 0x28, 0x18, 0x40, 0x50, 0x60, 0x08, 0x64, 0x32},
      {0x1A, 0x44, 0x12, 0x22, 0x32, 0x2A, 0x1A, 0x42, 0x52, 0x62, 0x0A, 0x66, 0x34},
      {0x26, 0x44, 0x14, 0x24, 0x34, 0x2C, 0x1C, 0x44, 0x54, 0x64, 0x0C, 0x68, 0x36},
      {0x30, 0x44, 0x16, 0x26, 0x36, 0x2E, 0x1E, 0x46, 0x56, 0x66, 0x0E, 0x6A, 0x38},
  }};
  // Blocks are laid end to end: block b starts at byte b * kBlockBytes.
  Blocks all{};
  for (size_t b = 0; b < kBlocks.size(); ++b) {
    std::copy(kBlocks[b].begin(), kBlocks[b].end(),
              all.begin() + static_cast<long>(b) * kBlockBytes);
  }
  return all;
}

Bytes DefaultOscillogram(int n) {
  constexpr int kSamples = 24;
  constexpr double kPi = 3.14159265358979323846;
  Bytes out;
  char line[96];
  AppendHeader(out, n, std::to_string(kSamples) + " per section");
  for (int section = 1; section <= n; ++section) {
    // The same wave as AppendSection with a period of 24 rows, but the rows here are
    // column-aligned by the %3d and %5ld widths.
    std::snprintf(line, sizeof line, "Correct %d of %d\n", section, n);
    AppendText(out, line);
    for (int i = 0; i < kSamples; ++i) {
      const double phase = 2.0 * kPi * i / kSamples + section;
      const long ud = std::lround(870 + 35 * std::sin(phase));
      const long id = std::lround(990 + 120 * std::sin(phase - 0.6));
      std::snprintf(line, sizeof line, "%3d %5ld %5ld\n", i, ud, id);
      AppendText(out, line);
    }
    AppendText(out, "End_Oscillog\n");
  }
  return out;
}

Bytes LongOscillogram(int n, std::size_t rows) {
  constexpr int kShortRows = 24;
  constexpr double kPeriod = 1000;  // rows: a wave the plot shows at any zoom
  Bytes out;
  // Estimated size: about 16 bytes per row, plus room for the header and the short sections.
  out.reserve(rows * 16 + 4096);
  AppendHeader(out, n, std::to_string(rows) + " in the first section");
  // The spike sits at the middle row, so 10000 rows put it at row 5000; with 0 rows, spikeRow 0 is
  // not below 0 and nothing spikes.
  AppendSection(out, 1, n, rows, kPeriod, rows / 2);
  for (int section = 2; section <= n; ++section)
    AppendSection(out, section, n, kShortRows, kShortRows, kShortRows);  // no spike
  return out;
}

Engine::Engine(EngineOptions options)
    : options_(options),
      blocks_(DefaultBlocks()),
      flashed_(blocks_),
      record_(kDefaultCentre),
      centre_(kDefaultCentre),
      random_(options.seed) {
  // The text passes through std::string, so the bytes stop before the terminating NUL.
  AppendText(flashText_, kDefaultFlashText);
}

std::vector<Answer> Engine::Feed(const std::uint8_t* data, size_t count, long long nowMs) {
  std::lock_guard lock(mutex_);
  std::vector<Answer> out;
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = data[i];
    ++bytesReceived_;
    // The gap is measured before lastByteMs_ moves. With a limit of 500, a byte at 1600 after one
    // at 1000 drops the partial write, and that byte is then read as a command.
    if (inWrite_ && nowMs - lastByteMs_ > options_.writeGapLimitMs) {
      inWrite_ = false;
      writeBytes_.clear();
    }
    // Every byte, stray bytes included, restarts the gap measurement.
    lastByteMs_ = nowMs;
    if (inWrite_) {
      writeBytes_.push_back(byte);
      // The write completes at exactly kBlocksBytes bytes; command-valued bytes inside it count as
      // data.
      if (writeBytes_.size() == static_cast<size_t>(kBlocksBytes)) {
        inWrite_ = false;
        Complete(kWriteCommand, out);
        writeBytes_.clear();
      }
      continue;
    }
    // Commands are logged before Complete, so silent ones still appear; a write command is logged
    // on its first byte even if its data never arrives whole.
    if (byte == kReadCommand || byte == kFlashCommand || (byte >= 1 && byte <= kOscillograms)) {
      commands_.push_back(byte);
      Complete(byte, out);
    } else if (byte == kWriteCommand) {
      commands_.push_back(byte);
      inWrite_ = true;
    } else {
      ++strayBytes_;
    }
  }
  return out;
}

Faults Engine::TakeFaults() {
  // With nothing pending, the standing faults apply; a pending set is used once and reset to
  // defaults.
  if (!nextPending_) return faults_;
  nextPending_ = false;
  return std::exchange(nextFaults_, Faults{});
}

void Engine::Complete(std::uint8_t command, std::vector<Answer>& out) {
  const Faults faults = TakeFaults();
  // When silent, a completed write stores nothing and the record does not advance, because
  // NextRecord is never reached.
  if (faults.silent) return;
  std::shared_ptr<const Bytes> answer;
  if (command == kReadCommand || command == kWriteCommand) {
    if (command == kWriteCommand) {
      // writeBytes_ holds exactly kBlocksBytes here, so it replaces all blocks; a snapshot is kept
      // for AcceptedWrites.
      std::copy(writeBytes_.begin(), writeBytes_.end(), blocks_.begin());
      accepted_.push_back(blocks_);
    }
    // The record advances only on read and write answers, once per answer.
    const Record record = NextRecord();
    auto bytes = std::make_shared<Bytes>();
    // A read answer is the blocks followed by the record; a write answer is the record alone.
    if (command == kReadCommand) bytes->assign(blocks_.begin(), blocks_.end());
    bytes->insert(bytes->end(), record.begin(), record.end());
    answer = std::move(bytes);
  } else if (command == kFlashCommand) {
    flashed_ = blocks_;
    answer = std::make_shared<const Bytes>(flashText_);
  } else {
    // Commands 1 to 6 map to slots 0 to 5. A stored answer is shared rather than copied; otherwise
    // the default is generated for each request.
    auto& osc = oscillograms_[command - 1];
    answer = osc ? osc : std::make_shared<const Bytes>(DefaultOscillogram(command));
  }
  out.push_back(Shape(command, std::move(answer), faults));
}

Answer Engine::Shape(std::uint8_t command, std::shared_ptr<const Bytes> answer,
                     const Faults& faults) {
  Answer a;
  a.command = command;
  // A 57-byte answer with cutAfter 10 sends 10 bytes; a cutAfter of 57 or more cuts nothing.
  const bool cut = faults.cutAfter >= 0 && static_cast<size_t>(faults.cutAfter) < answer->size();
  // A copy is made only when the bytes change, so unfaulted answers keep sharing the stored
  // buffer.
  if (cut || !faults.extra.empty() || !faults.zeroAt.empty()) {
    auto bytes = std::make_shared<Bytes>(answer->begin(),
                                         cut ? answer->begin() + faults.cutAfter : answer->end());
    bytes->insert(bytes->end(), faults.extra.begin(), faults.extra.end());
    // zeroAt positions index the cut answer with `extra` appended; positions outside it are
    // ignored.
    for (int at : faults.zeroAt) {
      if (at >= 0 && static_cast<size_t>(at) < bytes->size()) (*bytes)[static_cast<size_t>(at)] = 0;
    }
    answer = std::move(bytes);
  }
  const int size = static_cast<int>(answer->size());
  a.bytes = std::move(answer);
  a.delayMs = std::max(0, faults.delayMs);
  for (const Pause& p : faults.pauses) {
    // A pause at `before == size` falls after the last byte. Pauses outside 0..size, or with no
    // positive length, are dropped.
    if (p.before >= 0 && p.before <= size && p.ms > 0) a.pauses.push_back(p);
  }
  // A stable sort keeps pauses at the same position in the order they were given.
  std::stable_sort(a.pauses.begin(), a.pauses.end(),
                   [](const Pause& x, const Pause& y) { return x.before < y.before; });
  // A hang-up point beyond the answer is clamped to its end: 100 on a 57-byte answer becomes 57.
  if (faults.hangUpAfter >= 0) a.hangUpAfter = std::min(faults.hangUpAfter, size);
  // An empty answer cannot repeat endlessly.
  a.endless = faults.endless && size > 0;
  return a;
}

Record Engine::NextRecord() {
  if (drift_) {
    std::uniform_int_distribution<int> step(-1, 1);
    // Byte 0 (M_Index) never drifts. Each other byte moves by -1, 0 or +1 within centre ±
    // kDriftReach and within 0..255: a centre of 220 allows 217..223, and a centre of 1 allows
    // 0..4.
    for (int i = 1; i < kRecordBytes; ++i) {
      const int low = std::max(0, centre_[i] - kDriftReach);
      const int high = std::min(255, centre_[i] + kDriftReach);
      record_[i] = static_cast<std::uint8_t>(std::clamp(record_[i] + step(random_), low, high));
    }
  }
  return record_;
}

void Engine::SetBlocks(const Blocks& blocks) {
  std::lock_guard lock(mutex_);
  blocks_ = blocks;
}

Blocks Engine::GetBlocks() const {
  std::lock_guard lock(mutex_);
  return blocks_;
}

void Engine::SetBlock(int index, const RawBlock& block) {
  // An index outside 0..3 is ignored and leaves the blocks unchanged.
  if (index < 0 || index > 3) return;
  std::lock_guard lock(mutex_);
  std::copy(block.begin(), block.end(), blocks_.begin() + index * kBlockBytes);
}

RawBlock Engine::GetBlock(int index) const {
  RawBlock block{};
  // An index outside 0..3 yields an all-zero block.
  if (index < 0 || index > 3) return block;
  std::lock_guard lock(mutex_);
  std::copy_n(blocks_.begin() + index * kBlockBytes, kBlockBytes, block.begin());
  return block;
}

void Engine::SetRecord(const Record& record) {
  std::lock_guard lock(mutex_);
  // Setting a record turns drift off until SetDrift is called.
  drift_ = false;
  record_ = record;
}

void Engine::SetDrift(const Record& centre) {
  std::lock_guard lock(mutex_);
  drift_ = true;
  centre_ = centre;
  // Drift restarts from the centre itself.
  record_ = centre;
}

Record Engine::LastRecord() const {
  std::lock_guard lock(mutex_);
  return record_;
}

void Engine::SetOscillogram(int n, Bytes bytes) {
  SetOscillogram(n, std::make_shared<const Bytes>(std::move(bytes)));
}

void Engine::SetOscillogram(int n, std::shared_ptr<const Bytes> bytes) {
  if (n < 1 || n > kOscillograms) return;
  // A null pointer becomes an empty answer rather than a reset, because Complete treats any
  // non-null slot as the answer; ResetOscillogram restores the default.
  if (!bytes) bytes = std::make_shared<const Bytes>();
  std::lock_guard lock(mutex_);
  oscillograms_[static_cast<size_t>(n - 1)] = std::move(bytes);
}

void Engine::ResetOscillogram(int n) {
  if (n < 1 || n > kOscillograms) return;
  std::lock_guard lock(mutex_);
  oscillograms_[static_cast<size_t>(n - 1)].reset();
}

void Engine::SetFlashText(Bytes text) {
  std::lock_guard lock(mutex_);
  flashText_ = std::move(text);
}

Blocks Engine::FlashedBlocks() const {
  std::lock_guard lock(mutex_);
  return flashed_;
}

void Engine::SetFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

Faults Engine::GetFaults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void Engine::SetNextFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  nextFaults_ = faults;
  nextPending_ = true;
}

bool Engine::NextFaultsPending() const {
  std::lock_guard lock(mutex_);
  return nextPending_;
}

std::vector<Blocks> Engine::AcceptedWrites() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::vector<std::uint8_t> Engine::CommandLog() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

int Engine::CommandCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(commands_.size());
}

long long Engine::BytesReceived() const {
  std::lock_guard lock(mutex_);
  return bytesReceived_;
}

long long Engine::StrayBytes() const {
  std::lock_guard lock(mutex_);
  return strayBytes_;
}

void Engine::ClearLogs() {
  std::lock_guard lock(mutex_);
  // A write still being received is left as it is, together with the blocks, record and faults.
  accepted_.clear();
  commands_.clear();
  bytesReceived_ = 0;
  strayBytes_ = 0;
}

}  // namespace qv::sim
