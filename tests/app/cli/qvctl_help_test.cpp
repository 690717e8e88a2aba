// qvctl's usage: the whole of it, one command's, and the two lines of a usage
// error. Nothing here opens a port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "app/cli/qvctl.h"

namespace qv {
namespace {

// Holds the exit status and everything written to each stream by one in-process run of qvctl.
struct Result {
  int status;
  std::string out;
  std::string err;
};

class QvctlHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal, which every run names, in a folder of the test's own.
    const auto state = std::filesystem::temp_directory_path() / "qvctl_help_test";
    // The last argument 1 overwrites any QV_STATE_DIR already set in the environment, so a value
    // inherited from the shell cannot redirect these runs.
    setenv("QV_STATE_DIR", state.c_str(), 1);
  }

  // Runs qvctl inside the test process with string streams standing in for standard output and
  // standard error.
  static Result Qvctl(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::RunQvctl(args, out, err);
    return {status, out.str(), err.str()};
  }
};

// Each name must appear in the full usage after a line break and two spaces, and each must have
// its own help, "help" itself included.
const char* const kCommands[] = {"ports", "read",  "verify",  "write",   "step", "flash",
                                 "osc",   "watch", "journal", "restore", "plot", "help"};

TEST_F(QvctlHelpTest, TheUsageNamesEveryCommandAndEachHasItsOwnHelp) {
  const Result usage = Qvctl({"--help"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(Qvctl({"help"}).out, usage.out);
  EXPECT_EQ(Qvctl({"-h"}).out, usage.out);
  EXPECT_NE(usage.out.find("qvctl watch PORT [--every S] [--count K] [--json]\n"),
            std::string::npos);
  for (const std::string command : kCommands) {
    EXPECT_NE(usage.out.find("\n  qvctl " + command), std::string::npos) << command;
    const Result help = Qvctl({"help", command});
    EXPECT_EQ(help.status, 0) << command;
    // An rfind from position 0 only matches at the start, so this checks that the help begins with
    // the command's usage line.
    EXPECT_EQ(help.out.rfind("usage: qvctl " + command, 0), 0u) << help.out;
    // A command's help being shorter than the whole usage shows that it is not just the full text
    // printed again.
    EXPECT_LT(help.out.size(), usage.out.size()) << command;
    EXPECT_EQ(Qvctl({command, "--help"}).out, help.out) << command;
  }
}

TEST_F(QvctlHelpTest, AUsageErrorIsOneLineAndWhereToReadMore) {
  // Each expected error is exact and ends with a second line pointing to help: the command's own
  // help once the command is known, the full usage otherwise.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "qvctl: no command given\nsee qvctl --help\n"},
      {{"frobnicate"}, "qvctl: unknown command \"frobnicate\"\nsee qvctl --help\n"},
      {{"--frob"}, "qvctl: unknown option --frob\nsee qvctl --help\n"},
      {{"read"}, "qvctl: read needs at least one PORT\nsee qvctl help read\n"},
      {{"watch", "x", "--every", "soon"},
       "qvctl: --every takes a number of seconds from 0 to 1000000, not \"soon\"\n"
       "see qvctl help watch\n"},
      {{"help", "frobnicate"}, "qvctl: unknown command \"frobnicate\"\nsee qvctl --help\n"},
      {{"help", "read", "write"}, "qvctl: help takes one COMMAND\nsee qvctl --help\n"},
  };
  for (const auto& c : cases) {
    const Result r = Qvctl(c.args);
    // Every usage error gives status 2 and writes nothing to standard output.
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace qv
