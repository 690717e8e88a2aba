#include "app/cli/options.h"

#include <charconv>

namespace qv::cli {

namespace {

bool ReadNumber(const std::string& text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool ReadCount(const std::string& text, long long& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    const bool takesValue =
        arg == "-o" || arg == "--wait" || arg == "--every" || arg == "--count" || arg == "--dir";
    if (takesValue && k + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "-o") {
      options.outFile = args[++k];
    } else if (arg == "--dir") {
      options.dir = args[++k];
    } else if (arg == "--wait" || arg == "--every") {
      double& target = arg == "--wait" ? options.waitSeconds : options.everySeconds;
      if (!ReadNumber(args[++k], target)) {
        error = arg + " takes a number of seconds, not \"" + args[k] + "\"";
        return false;
      }
    } else if (arg == "--count") {
      if (!ReadCount(args[++k], options.count)) {
        error = "--count takes a whole number above 0, not \"" + args[k] + "\"";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.operands.push_back(arg);  // "+3" and "-3" are operands of step
    }
  }
  return true;
}

}  // namespace qv::cli
