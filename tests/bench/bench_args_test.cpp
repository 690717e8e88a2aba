/*
 * Checks the argument parsing shared by the benchmarks: a whole-number reader with inclusive
 * bounds, and parsers that return either their options or a Refusal. A Refusal whose first member
 * is true asks for help and names no argument. Otherwise it carries the refused argument exactly
 * as typed. Help wins wherever it stands, even after valid arguments.
 */
#include "bench/bench_args.h"

#include <gtest/gtest.h>

namespace qv::bench {
namespace {

using Args = std::vector<std::string_view>;

TEST(BenchArgs, WholeNumberTakesDigitsOnlyWithinTheBounds) {
  // Each tuple is text, low bound, high bound and expected result. "3" and "100" pass at the
  // bounds, while "2" and "101" fall just outside. A minus passes only when the low bound allows
  // negatives. A bare sign, a space, a plus or trailing letters fail, and so does the twenty-digit
  // number.
  const std::tuple<std::string_view, long, long, std::optional<long>> cases[] = {
      {"31", 3, 100, 31},
      {"3", 3, 100, 3},
      {"100", 3, 100, 100},
      {"2", 3, 100, std::nullopt},
      {"101", 3, 100, std::nullopt},
      {"", 0, 100, std::nullopt},
      {"+5", 0, 100, std::nullopt},
      {" 5", 0, 100, std::nullopt},
      {"5x", 0, 100, std::nullopt},
      {"--help", 0, 100, std::nullopt},
      {"-1", 0, 100, std::nullopt},
      {"-1", -1, 100, -1},
      {"-", -1, 100, std::nullopt},
      {"99999999999999999999", 0, 2000000000, std::nullopt},
  };
  for (const auto& [text, low, high, expected] : cases)
    EXPECT_EQ(WholeNumber(text, low, high), expected) << '"' << text << '"';
}

TEST(BenchArgs, RunCount) {
  using Result = std::variant<int, Refusal>;
  // An empty list yields the default of 31 that is passed in. "2" is refused by name, and so is a
  // second number such as "8".
  const std::pair<Args, Result> cases[] = {
      {{}, 31},
      {{"7"}, 7},
      {{"--help"}, Refusal{true, {}}},
      {{"7", "-h"}, Refusal{true, {}}},
      {{"2"}, Refusal{false, "2"}},
      {{"many"}, Refusal{false, "many"}},
      {{"7", "8"}, Refusal{false, "8"}},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(ParseRunCount(args, 31, 3), expected) << (args.empty() ? "" : args[0]);
}

TEST(BenchArgs, NoArguments) {
  // nullopt means accepted: only an empty list passes, and any other argument is refused unless it
  // asks for help.
  EXPECT_EQ(ParseNoArguments({}), std::nullopt);
  EXPECT_EQ(ParseNoArguments({"-h"}), (Refusal{true, {}}));
  EXPECT_EQ(ParseNoArguments({"5"}), (Refusal{false, "5"}));
}

// --help was read as a size of 0 MiB once, and the capture benchmark ended
// in std::bad_alloc.
TEST(BenchArgs, CaptureBench) {
  using Result = std::variant<CaptureBenchOptions, Refusal>;
  // "-r5" sets five runs and the numbers after it form the size list, giving {5, {2, 64}}. Refused
  // whole are "0", "1025", a unit suffix, a long option, "-r" without a count and a run count of
  // 0.
  const std::pair<Args, Result> cases[] = {
      {{}, CaptureBenchOptions{}},
      {{"-r5", "2", "64"}, CaptureBenchOptions{5, {2, 64}}},
      {{"--help"}, Refusal{true, {}}},
      {{"8", "-h"}, Refusal{true, {}}},
      {{"0"}, Refusal{false, "0"}},
      {{"1025"}, Refusal{false, "1025"}},
      {{"-r0"}, Refusal{false, "-r0"}},
      {{"-r"}, Refusal{false, "-r"}},
      {{"--runs=3"}, Refusal{false, "--runs=3"}},
      {{"16M"}, Refusal{false, "16M"}},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(ParseCaptureBench(args), expected) << (args.empty() ? "" : args[0]);
}

}  // namespace
}  // namespace qv::bench
