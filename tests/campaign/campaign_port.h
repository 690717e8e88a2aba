#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "link/serial_port.h"
#include "sim/engine.h"
#include "support/fake_port.h"
#include "support/timed_line.h"

namespace qv::campaign {

// One answer of the device as it was put on the line: which command it
// answers, the faults it was shaped with, and when each of its bytes arrives.
struct LineAnswer {
  long long id = 0;
  std::uint8_t command = 0;
  sim::Faults faults;
  long long writtenAtMs = 0;         // when the host's command went out
  int staleAhead = 0;                // bytes of earlier answers still queued before it
  bool heard = true;                 // false: the line was dead, the device heard nothing
  bool answered = false;             // false: the device kept silent
  sim::Bytes bytes;                  // what was scheduled (cut at a hang-up)
  std::vector<long long> arrivalMs;  // per scheduled byte
  long long hangUpAtMs = -1;         // the line's hang-up time after this answer (-1: none)
  sim::Blocks deviceBlocks{};        // what the device held when it answered
  // For read answers: everything queued on the line once the answer was, in
  // order: the bytes still on their way from earlier answers, then this one.
  std::vector<std::pair<long long, std::uint8_t>> queued;
};

// A serial port wired to the simulated device on the counting sleeper's clock,
// like the test EnginePort, but it lets the campaign choose the faults of each
// answer at the moment its command goes out, and it reports every answer and
// every accepted block write as it happens. Bytes of an answer queue behind
// whatever is still on its way from earlier answers, as on a real line.
class CampaignPort : public SerialPort {
 public:
  struct Hooks {
    // Faults for the answer to the command that is going out (its first byte).
    std::function<sim::Faults(std::uint8_t command)> chooseFaults;
    // Every answer (also silent ones), once it is on the line.
    std::function<void(const LineAnswer&)> onAnswer;
    // Every block set the device stored, before the answer to it is shaped.
    std::function<void(const sim::Blocks&)> onAccepted;
    // Bytes the host discarded from the input queue.
    std::function<void(int)> onPurged;
    // The port is closed (the program let go of it).
    std::function<void(CampaignPort*)> onClosed;
  };

  CampaignPort(sim::Engine& engine, const test::CountingSleeper& clock, Hooks hooks)
      : engine_(engine), clock_(clock), line_(clock), hooks_(std::move(hooks)) {}
  ~CampaignPort() override {
    if (hooks_.onClosed) hooks_.onClosed(this);
  }
  CampaignPort(const CampaignPort&) = delete;
  CampaignPort& operator=(const CampaignPort&) = delete;

  int BytesWaiting() override { return line_.Arrived(); }
  int ReadBytes(std::uint8_t* buffer, int count) override { return line_.Read(buffer, count); }

  int WriteBytes(const std::uint8_t* bytes, int count) override {
    if (count <= 0) return 0;
    const long long now = clock_.elapsedMs;
    if (line_.HungUp()) {
      LineAnswer dead;
      dead.id = ++answerCount_;
      dead.command = bytes[0];
      dead.writtenAtMs = now;
      dead.heard = false;
      dead.hangUpAtMs = line_.HangUpAtMs();
      if (hooks_.onAnswer) hooks_.onAnswer(dead);
      return 0;
    }
    const int staleAhead = static_cast<int>(line_.Queue().size());
    sim::Faults faults;
    if (hooks_.chooseFaults) faults = hooks_.chooseFaults(bytes[0]);
    engine_.SetNextFaults(faults);

    const size_t acceptedBefore = engine_.AcceptedWrites().size();
    const int commandsBefore = engine_.CommandCount();
    std::vector<sim::Answer> answers = engine_.Feed(bytes, static_cast<size_t>(count), now);
    const std::vector<sim::Blocks> accepted = engine_.AcceptedWrites();
    for (size_t i = acceptedBefore; i < accepted.size(); ++i) {
      if (hooks_.onAccepted) hooks_.onAccepted(accepted[i]);
    }
    // A command heard but answered with silence still counts as an answer
    // of the line (an empty one); the pending faults were used up by it.
    const std::vector<std::uint8_t> log = engine_.CommandLog();
    for (size_t i = static_cast<size_t>(commandsBefore); i < log.size(); ++i) {
      LineAnswer line;
      line.id = ++answerCount_;
      line.command = log[i];
      line.faults = faults;
      line.writtenAtMs = now;
      line.staleAhead = staleAhead;
      line.deviceBlocks = engine_.GetBlocks();
      auto it = std::find_if(answers.begin(), answers.end(),
                             [&](const sim::Answer& a) { return a.command == log[i]; });
      if (it != answers.end()) {
        line.answered = true;
        line_.Schedule(*it, now, [&line](long long at, std::uint8_t byte) {
          line.bytes.push_back(byte);
          line.arrivalMs.push_back(at);
        });
        answers.erase(it);
      }
      line.hangUpAtMs = line_.HangUpAtMs();
      if (line.command == kReadCommand) {
        for (const auto& p : line_.Queue()) line.queued.emplace_back(p.atMs, p.byte);
      }
      if (hooks_.onAnswer) hooks_.onAnswer(line);
    }
    if (engine_.NextFaultsPending()) engine_.SetNextFaults(sim::Faults{});
    return count;
  }

  int Purge() override {
    const int n = line_.DiscardArrived();
    if (n > 0 && hooks_.onPurged) hooks_.onPurged(n);
    return n;
  }

  bool HungUp() const { return line_.HungUp(); }
  // Bytes queued on the line, arrived or still on their way.
  size_t Queued() const { return line_.Queue().size(); }

 private:
  sim::Engine& engine_;
  const test::CountingSleeper& clock_;
  test::TimedLine line_;
  Hooks hooks_;
  long long answerCount_ = 0;
};

}  // namespace qv::campaign
