/*
 * Turns the argument words into Options in one pass from left to right. Options that take a value
 * consume the next word. The first word that is not an option becomes the command, and later ones
 * become operands. "--" makes every following word an operand or the command. Values are checked
 * as they are taken, and the first refusal stops parsing with `error` set.
 */
#include "app/cli/options.h"

#include <charconv>
#include <cmath>

namespace qv::cli {

namespace {

// Seconds beyond this would overflow the clocks that pause and wait with them.
constexpr double kMostSeconds = 1000000;

// Accepts "1.5" or "0" but not "1s", "-1", "inf", "nan" or anything above 1000000.
bool ReadSeconds(const std::string& text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
         value >= 0 && value <= kMostSeconds;
}

bool ReadCount(const std::string& text, long long& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero and negative counts are refused.
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool TakesValue(const std::string& arg, const Options& options) {
  return arg == "-o" || arg == "--wait" || arg == "--every" || arg == "--count" ||
         arg == "--dir" || arg == "--csv" || arg == "--section" ||
         (arg == "--svg" && options.command == "plot");
}

// One option that takes a value; false with `error` set when the value is refused.
bool TakeValue(const std::string& option, const std::string& value, Options& options,
               std::string& error) {
  if (option == "-o" || option == "--dir" || option == "--svg" || option == "--csv") {
    // Picks the target string once, so all four name options share the empty-name check.
    std::string& name = option == "-o"      ? options.outFile
                        : option == "--dir" ? options.dir
                        : option == "--svg" ? options.svgFile
                                            : options.csvFile;
    name = value;
    options.svg = options.svg || option == "--svg";
    // The empty name has already been stored, but parsing fails, so it is never used.
    if (value.empty()) error = option + " needs a name, not \"\"";
  } else if (option == "--count" || option == "--section") {
    if (!ReadCount(value, option == "--count" ? options.count : options.section))
      error = option + " takes a whole number above 0, not \"" + value + "\"";
  } else if (!ReadSeconds(value, option == "--wait" ? options.waitSeconds : options.everySeconds)) {
    error = option + " takes a number of seconds from 0 to 1000000, not \"" + value + "\"";
  }
  return error.empty();
}

// A word that is no option: the command, then its operands.
bool TakeOperand(const std::string& arg, Options& options, std::string& error) {
  // An empty word is refused even after "--".
  if (arg.empty()) {
    error = "an empty argument (\"\") is no command, PORT, FILE or value";
    return false;
  }
  if (options.command.empty()) {
    options.command = arg;
  } else {
    options.operands.push_back(arg);  // "+3" and "-3" are operands of step
  }
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (optionsEnded) {
      if (!TakeOperand(arg, options, error)) return false;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (TakesValue(arg, options)) {
      if (k + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // The next word is taken as the value whatever it looks like: "-o --json" sets outFile to
      // "--json".
      if (!TakeValue(arg, args[++k], options, error)) return false;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--other-port") {
      options.otherPort = true;
    } else if (arg == "--svg") {
      options.svg = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (!TakeOperand(arg, options, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace qv::cli
