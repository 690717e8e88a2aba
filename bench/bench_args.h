#pragma once

// The command lines of the benchmark programs. Each program checks every
// argument before it measures anything: --help (or -h) prints its usage and
// ends with status 0, any argument it does not take prints the usage and ends
// with status 2.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::bench {

// The arguments after the program's name.
std::vector<std::string_view> ArgumentsOf(int argc, char** argv);

// The number `text` spells in decimal digits (a '-' first only where `low` is
// below 0) when it lies in [low, high]; nothing for any other text: empty, a
// sign, a blank, a unit, or more than nine digits.
std::optional<long> WholeNumber(std::string_view text, long low, long high);

// Why a command line makes no run: the user asked for the usage, or
// `argument` is not one the program takes.
struct Refusal {
  bool help = false;
  std::string argument;
  bool operator==(const Refusal&) const = default;
};

// Prints `usage` (its lines, each ended by LF) and gives the exit status:
// after a request for help on standard output, 0; else the refused argument
// and the usage on standard error, 2.
int EndWithUsage(const Refusal& refusal, std::string_view program, std::string_view usage);

// A program that takes no arguments: nothing when none is given.
std::optional<Refusal> ParseNoArguments(const std::vector<std::string_view>& args);

// "[RUNS]": the number of runs, from `low` up to a million; `fallback` when none is given.
std::variant<int, Refusal> ParseRunCount(const std::vector<std::string_view>& args, int fallback,
                                         int low);

// "[-rRUNS] [MIB...]" of the capture benchmark.
struct CaptureBenchOptions {
  int runs = 3;                  // -rRUNS, 1 or more
  std::vector<int> mebibytes{};  // sizes of the oscillograms (1 to 1024 MiB); none: the default
  bool operator==(const CaptureBenchOptions&) const = default;
};
std::variant<CaptureBenchOptions, Refusal> ParseCaptureBench(
    const std::vector<std::string_view>& args);

}  // namespace qv::bench
