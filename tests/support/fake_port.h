#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/serial_port.h"
#include "link/sleeper.h"

namespace qv::test {

// A sleeper that only adds up the time it was asked to sleep, and the spans
// of fine waits it was asked for.
class CountingSleeper : public Sleeper {
 public:
  void SleepMs(int milliseconds) override {
    ++sleeps;
    elapsedMs += milliseconds;
    if (openSpans == 0) ++sleepsOutsideSpans;
  }
  void BeginFineWaits() override {
    ++spans;
    ++openSpans;
  }
  void EndFineWaits() override { --openSpans; }
  int sleeps = 0;
  long long elapsedMs = 0;
  int spans = 0;
  int openSpans = 0;
  int sleepsOutsideSpans = 0;
};

// A port whose input is scripted against the counting sleeper's clock: each
// chunk becomes readable once the clock has reached its time. Everything
// written is recorded.
class ScriptedPort : public SerialPort {
 public:
  explicit ScriptedPort(const CountingSleeper& clock) : clock_(clock) {}

  // `bytes` arrive when the clock reaches `atMs` (0: at once).
  void Arrive(long long atMs, const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) pending_.push_back({atMs, b});
  }
  void Arrive(long long atMs, const std::string& bytes) {
    Arrive(atMs, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  int BytesWaiting() override {
    ++polls;
    int n = 0;
    for (const auto& p : pending_) {
      if (p.atMs > clock_.elapsedMs) break;
      ++n;
    }
    return n;
  }
  int ReadBytes(std::uint8_t* buffer, int count) override {
    int n = 0;
    while (n < count && !pending_.empty() && pending_.front().atMs <= clock_.elapsedMs) {
      buffer[n++] = pending_.front().byte;
      pending_.pop_front();
    }
    bytesRead += n;
    return n;
  }
  int WriteBytes(const std::uint8_t* bytes, int count) override {
    int n = writeLimit < 0 ? count : std::min(count, writeLimit);
    written.insert(written.end(), bytes, bytes + n);
    return n;
  }
  int Purge() override {
    int n = 0;
    while (!pending_.empty() && pending_.front().atMs <= clock_.elapsedMs) {
      pending_.pop_front();
      ++n;
    }
    purged += n;
    return n;
  }

  // A line error reported once the clock reaches lineErrorAtMs.
  bool TakeLineError() override {
    if (lineErrorAtMs < 0 || lineErrorAtMs > clock_.elapsedMs) return false;
    lineErrorAtMs = -1;
    return true;
  }
  bool Failed() const override { return failed; }

  // Bytes scripted but not read yet (arrived or not).
  size_t Remaining() const { return pending_.size(); }

  std::vector<std::uint8_t> written;
  int writeLimit = -1;  // >= 0: at most this many bytes of each write go out
  long long lineErrorAtMs = -1;
  bool failed = false;
  int polls = 0;
  int bytesRead = 0;
  int purged = 0;

 private:
  struct Pending {
    long long atMs;
    std::uint8_t byte;
  };
  const CountingSleeper& clock_;
  std::deque<Pending> pending_;
};

}  // namespace qv::test
