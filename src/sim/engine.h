#pragma once

// The device side of the qv serial protocol, as a pure engine: bytes from the
// host go in (with the time they came), the answers come out as bytes plus the
// pauses and the hang-up with which they are to be sent. Nothing here touches
// a port or a clock, so tests and fault campaigns drive it deterministically;
// PtyDevice (pty_device.h) serves it on a pseudo-terminal.
//
// Commands (one byte each, no framing):
//   0x52 "R"          -> the four 13-byte blocks, then the 5-byte record (57 bytes)
//   0x54 "T" + 52     -> stores the four blocks, answers the 5-byte record
//   0x07              -> a short text (the flash answer, under 17 bytes)
//   0x01 .. 0x06 (n)  -> oscillogram n: LF-ended text lines with n sections from
//                        a line starting "Correct" to a line starting
//                        "End_Oscillog"; the n-th line starting "End" is the last
// Any other byte is ignored (counted in StrayBytes).
//
// Every public member of Engine is safe to call from any thread: the runner
// feeds it on its own thread while a test sets blocks and faults on another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "link/hex.h"
#include "link/wire.h"

namespace qv::sim {

using Blocks = std::array<std::uint8_t, kBlocksBytes>;  // block 1 first, wire order
// M_Index (0..3, the active block), then raw Ud, Id, P, f.
using Record = std::array<std::uint8_t, kRecordBytes>;
using Bytes = std::vector<std::uint8_t>;

// A pause of `ms` milliseconds before byte `before` (0-based) of what is sent.
struct Pause {
  int before = 0;
  int ms = 0;
  bool operator==(const Pause&) const = default;
};

// Ways to misbehave. All positions index the bytes as they go on the line,
// that is the answer cut to `cutAfter` with `extra` appended.
struct Faults {
  // Commands are heard and counted but do nothing: no answer, "T" stores nothing.
  bool silent = false;
  int cutAfter = -1;  // >= 0: only the first cutAfter bytes of the answer are sent
  Bytes extra{};      // sent right after the (possibly cut) answer
  int delayMs = 0;    // pause before the first byte
  std::vector<Pause> pauses{};
  std::vector<int> zeroAt{};  // bytes sent as 0x00 instead
  int hangUpAfter = -1;  // >= 0: the line is closed once this many bytes went out (0: before any)
  // The answer starts over each time it has gone out, without end: a device
  // that never stops sending. Only a new command (whose answer follows), a
  // hang-up or the device's end stop it.
  bool endless = false;

  bool operator==(const Faults&) const = default;
};

// One answer as it is to be sent.
struct Answer {
  std::uint8_t command = 0;
  std::shared_ptr<const Bytes> bytes;  // never null; may be empty
  int delayMs = 0;
  std::vector<Pause> pauses;  // sorted by position, positions within bytes (or == size)
  int hangUpAfter = -1;       // as in Faults; <= bytes->size()
  bool endless = false;       // as in Faults
};

struct EngineOptions {
  // A "T" whose 52 bytes stop coming for longer than this is dropped, and the
  // next byte is read as a new command (the host gave up on it).
  int writeGapLimitMs = 500;
  // Seed of the drift of the measurement record.
  std::uint32_t seed = 1;
};

// The default device answer to 0x07.
inline constexpr char kDefaultFlashText[] = "Flash saved OK";

// Plausible default text of oscillogram n (1..6): a few header lines, then n
// sections "Correct ..." / data lines / "End_Oscillog", each line ended by LF.
Bytes DefaultOscillogram(int n);

// A long oscillogram n (1..6), for the plot: as DefaultOscillogram, but its
// first section holds `rows` rows "t Ud Id" (t the row's number, Ud and Id
// slow waves), and row `rows / 2` a one-sample spike of Ud to kSpikeUd.
inline constexpr long kSpikeUd = 4000;
Bytes LongOscillogram(int n, std::size_t rows);

// The blocks a fresh engine holds.
Blocks DefaultBlocks();

class Engine {
 public:
  explicit Engine(EngineOptions options = {});

  // Takes the bytes the host sent at time nowMs (any monotonic milliseconds)
  // and returns the answers they complete, in order.
  std::vector<Answer> Feed(const std::uint8_t* data, size_t count, long long nowMs);
  std::vector<Answer> Feed(const Bytes& data, long long nowMs) {
    return Feed(data.data(), data.size(), nowMs);
  }

  // The four blocks: all 52 bytes, or block `index` (0..3) as 13 bytes.
  void SetBlocks(const Blocks& blocks);
  Blocks GetBlocks() const;
  void SetBlock(int index, const RawBlock& block);
  RawBlock GetBlock(int index) const;

  // A fixed record, sent unchanged from now on (deterministic tests).
  void SetRecord(const Record& record);
  // Lets the record drift by a few counts around `centre` from now on (the default,
  // around a plausible centre). M_Index stays as given.
  void SetDrift(const Record& centre);
  // The record answered last (or the one just set, before any answer).
  Record LastRecord() const;

  // Oscillogram n (1..6): the exact bytes to send from now on, or back to the default.
  void SetOscillogram(int n, Bytes bytes);
  void SetOscillogram(int n, std::shared_ptr<const Bytes> bytes);
  void ResetOscillogram(int n);

  // The answer to 0x07.
  void SetFlashText(Bytes text);
  // The blocks as they stood at the last 0x07 (DefaultBlocks before any).
  Blocks FlashedBlocks() const;

  // Faults are looked up when a command is complete (a "T" once its 52 bytes
  // are in). Faults of every answer from now on:
  void SetFaults(const Faults& faults);
  Faults GetFaults() const;
  // Faults of the next answer only (the next command, for `silent`); the
  // standing faults apply again after it. Replaces a pending one.
  void SetNextFaults(const Faults& faults);
  bool NextFaultsPending() const;

  // Every block set that "T" stored, oldest first (the campaign's oracle).
  std::vector<Blocks> AcceptedWrites() const;
  // Command bytes heard (0x52, 0x54, 0x07, 0x01..0x06), in order, also when
  // silent and also a "T" whose blocks never came whole.
  std::vector<std::uint8_t> CommandLog() const;
  int CommandCount() const;
  long long BytesReceived() const;
  long long StrayBytes() const;
  // Forgets the logs and counts above (not the blocks, record or faults).
  void ClearLogs();

 private:
  Faults TakeFaults();
  void Complete(std::uint8_t command, std::vector<Answer>& out);
  Answer Shape(std::uint8_t command, std::shared_ptr<const Bytes> answer, const Faults& faults);
  Record NextRecord();

  mutable std::mutex mutex_;
  EngineOptions options_;
  Blocks blocks_;
  Blocks flashed_;
  Record record_;
  Record centre_;
  bool drift_ = true;
  std::mt19937 random_;
  std::array<std::shared_ptr<const Bytes>, kOscillograms> oscillograms_;
  Bytes flashText_;
  Faults faults_;
  Faults nextFaults_;
  bool nextPending_ = false;

  // A "T" being received: its bytes so far; and when the last byte came.
  bool inWrite_ = false;
  Bytes writeBytes_;
  long long lastByteMs_ = 0;

  std::vector<Blocks> accepted_;
  std::vector<std::uint8_t> commands_;
  long long bytesReceived_ = 0;
  long long strayBytes_ = 0;
};

}  // namespace qv::sim
