/*
 * Turns a benchmark's arguments into either its settings or a Refusal, and a Refusal into printed
 * usage and an exit status. A main passes ArgumentsOf to one parser, then hands any Refusal to
 * EndWithUsage. ParseRunCount and ParseCaptureBench scan every argument for a help request before
 * parsing any, so help wins over a bad argument; ParseNoArguments looks only at the first. Every
 * number goes through WholeNumber, bounded by the limits below.
 */
#include "bench/bench_args.h"

#include <cstdio>

namespace qv::bench {

namespace {

// Upper bound for any run count, whether from ParseRunCount or from -rRUNS.
constexpr long kMostRuns = 1000000;
// Upper bound for one oscillogram size in MiB.
constexpr long kMostMebibytes = 1024;

bool AsksForHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

std::vector<std::string_view> ArgumentsOf(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::optional<long> WholeNumber(std::string_view text, long low, long high) {
  // A leading '-' is stripped only when negatives are allowed; with low 1, "-1" keeps its '-' and
  // fails the digit check.
  const bool negative = low < 0 && !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // Nine digits fit a long everywhere (it has 32 bits on Windows).
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // At most nine digits reach here, so value stays at or below 999999999 and cannot overflow.
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

int EndWithUsage(const Refusal& refusal, std::string_view program, std::string_view usage) {
  const auto print = [&](std::FILE* to) { std::fwrite(usage.data(), 1, usage.size(), to); };
  if (refusal.help) {
    print(stdout);
    return 0;
  }
  std::fprintf(stderr, "%.*s: refused argument \"%.*s\"\n", static_cast<int>(program.size()),
               program.data(), static_cast<int>(refusal.argument.size()), refusal.argument.data());
  print(stderr);
  return 2;
}

std::optional<Refusal> ParseNoArguments(const std::vector<std::string_view>& args) {
  if (args.empty()) return std::nullopt;
  // Only the first argument is judged: "-h" gives help with an empty argument, anything else is
  // the refused argument.
  return Refusal{AsksForHelp(args[0]), AsksForHelp(args[0]) ? "" : std::string(args[0])};
}

std::variant<int, Refusal> ParseRunCount(const std::vector<std::string_view>& args, int fallback,
                                         int low) {
  for (const std::string_view arg : args) {
    if (AsksForHelp(arg)) return Refusal{true, {}};
  }
  if (args.empty()) return fallback;
  const std::optional<long> runs = WholeNumber(args[0], low, kMostRuns);
  if (!runs) return Refusal{false, std::string(args[0])};
  // The second argument is refused only once the first parsed: "5 x" refuses "x", while "x 5"
  // refuses "x" at the check above.
  if (args.size() > 1) return Refusal{false, std::string(args[1])};
  return static_cast<int>(*runs);
}

std::variant<CaptureBenchOptions, Refusal> ParseCaptureBench(
    const std::vector<std::string_view>& args) {
  CaptureBenchOptions options;
  for (const std::string_view arg : args) {
    if (AsksForHelp(arg)) return Refusal{true, {}};
  }
  for (const std::string_view arg : args) {
    // "-r10" sets 10 runs, and a later -r replaces an earlier one. A bare "-r" leaves empty text,
    // which WholeNumber refuses.
    const bool runCount = arg.substr(0, 2) == "-r";
    const std::optional<long> number =
        runCount ? WholeNumber(arg.substr(2), 1, kMostRuns) : WholeNumber(arg, 1, kMostMebibytes);
    if (!number) return Refusal{false, std::string(arg)};
    if (runCount) {
      options.runs = static_cast<int>(*number);
    } else {
      // Sizes are kept in order, duplicates included.
      options.mebibytes.push_back(static_cast<int>(*number));
    }
  }
  return options;
}

}  // namespace qv::bench
