#pragma once

// The fault campaign: random but reproducible sequences of user actions run
// headless through the program's action table against the simulated device,
// which misbehaves at random in every answer. An oracle kept outside the
// program checks every block set the device accepts: it must be the device's
// own blocks from an answer that reached the program whole and in place, or a
// loaded file's, each with the user's edits made since.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace qv {
struct AppState;
}

namespace qv::campaign {

struct Options {
  std::uint64_t seed = 1;
  int firstSequence = 0;  // sequences are numbered; each has a seed of its own
  int sequences = 100;
  int minActions = 8;
  int maxActions = 40;
  // Folder for files and captures (a fresh subfolder is made in it); empty:
  // the system's temporary folder.
  std::string folder;
  // Writes the step-by-step trace of every sequence (else only of those that
  // found a corruption).
  bool traceAll = false;
  int maxReports = 3;  // traces of failing sequences kept in full
  // A device that never misbehaves: every step must then reach it.
  bool faultFree = false;
  // Runs after every action; tests use it to break the program on purpose
  // and see that the oracle notices.
  std::function<void(AppState&, int control)> afterAction;
};

struct Figures {
  long long sequences = 0;
  long long actions = 0;
  std::map<std::string, long long> actionsByKind;
  long long answers = 0;                          // answers the device put on the line
  std::map<std::string, long long> faultsByKind;  // faults injected, by kind
  long long answersWithFaults = 0;
  long long reads = 0;  // read answers judged
  long long readsWhole = 0;
  long long readsNotWhole = 0;
  long long readsAmbiguous = 0;  // within a poll or two of an idle limit: both outcomes allowed
  // Not the device's blocks in place, yet indistinguishable on the line from
  // a faultless answer (see Candidate in campaign.cpp).
  long long readsCamouflaged = 0;
  long long readsBehindStaleBytes = 0;  // late bytes of earlier answers queued ahead
  // The oracle's two ways of judging a read disagreed where both are sure.
  long long oracleSelfCheckFailures = 0;
  long long purgedBytes = 0;
  long long writesChecked = 0;  // block sets the device accepted
  long long writesExcused = 0;  // writes of the blocks of camouflaged reads
  long long corruptions = 0;
  long long refusedWrites = 0;  // "no answer" messages shown instead of a write
  long long fileLoadsValid = 0;
  long long fileLoadsDamaged = 0;
  long long reopens = 0;
  long long deviceSwaps = 0;  // opens that found another device behind the port
  long long deviceBlockChanges = 0;
  // The program's own verdict on its blocks against the oracle's, after
  // every action where the oracle is sure: trusted where the oracle would
  // not (a write of them would be a corruption), and the other way round.
  long long trustTooEager = 0;
  long long trustTooCautious = 0;
  double wallMsTotal = 0;
  double wallMsMaxAction = 0;
  std::string slowestAction;
  long long virtualMsMaxAction = 0;
  std::string longestAction;
  std::vector<std::string> reports;  // traces of failing sequences
  std::vector<std::string> traces;   // with traceAll

  void Add(const Figures& other);
};

// Runs sequences firstSequence .. firstSequence + sequences - 1.
Figures RunCampaign(const Options& options);

// Runs one sequence alone (for replaying a failure).
Figures RunSequence(const Options& options, int index);

void PrintFigures(const Figures& figures, std::ostream& out);

}  // namespace qv::campaign
