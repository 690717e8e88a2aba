// qvctl against simulated devices on pseudo-terminals, through the real
// serial layer: every command, its output, its exit status and its journal.
#include "app/cli/qvctl.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/cli/cli_display.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/options.h"
#include "app/cli/report.h"
#include "app/cli/session.h"
#include "files/file_size_limit.h"
#include "files/journal_file.h"
#include "files/param_file.h"
#include "link/serial_port.h"
#include "sim/pty_device.h"
#include "support/file_text.h"
#include "support/quiet_sleeper.h"
#include "ui/messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// This is the result of one in-process qvctl run: its exit status and everything it printed to
// each stream.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// qvctl in this process, its pauses in step with `devices` (those its
// commands talk to).
Result Qvctl(const std::vector<std::string>& args, const std::vector<sim::PtyDevice*>& devices) {
  std::ostringstream out, err;
  // The sleeper is handed the devices the commands talk to, so the command's pauses stay in step
  // with those simulations.
  test::QuietSleeper sleeper(devices);
  // The command runs inside the test process, so its status comes back directly with no fork or
  // exec. Both streams are captured in memory.
  int status = cli::RunQvctl(args, out, err, sleeper);
  return {status, out.str(), err.str()};
}

std::vector<std::string> BlockTexts(const sim::Engine& engine) {
  std::vector<std::string> texts;
  sim::Blocks all = engine.GetBlocks();
  // Each block is 13 bytes, and block b starts at byte 13·b, so block 1 covers bytes 13–25. The
  // result is four strings of 26 hex digits each.
  for (int b = 0; b < 4; ++b) texts.push_back(BytesToHex(all.data() + 13 * b, 13));
  return texts;
}

using test::FileText;

class QvctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("qvctl-test-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("QV_STATE_DIR", (folder / "state").c_str(), 1);
    // The interrupt flag belongs to the whole process. It is cleared before and after each test so
    // that an interrupt set in one test cannot stop the commands of the next.
    cli::SetInterruptRequested(false);
    ASSERT_TRUE(device.Start());
    // The record values appear in the output in hex: 1, 253, 100, 50, 20 print as "01 FD 64 32
    // 14".
    device.engine().SetRecord({1, 253, 100, 50, 20});
    port = device.PortPath();
  }
  void TearDown() override {
    cli::SetInterruptRequested(false);
    fs::remove_all(folder);
  }
  std::string In(const std::string& name) const { return (folder / name).string(); }
  // qvctl with the fixture's device and `others` on the line.
  Result Qvctl(const std::vector<std::string>& args, std::vector<sim::PtyDevice*> others = {}) {
    // `others` is taken by value, so adding the fixture's device never changes the caller's
    // vector. The fixture's device is always included.
    others.push_back(&device);
    return qv::Qvctl(args, others);
  }
  std::vector<JournalEntry> Journal() const {
    std::string text, error;
    // The error text is not checked, so an unreadable journal is simply parsed as whatever text
    // was read.
    journalio::ReadJournal(In("state/journal"), text, error);
    return ParseJournal(text);
  }

  fs::path folder;
  sim::PtyDevice device;
  std::string port;
};

TEST_F(QvctlTest, BackupChangeVerifyAndRestore) {
  const std::vector<std::string> original = BlockTexts(device.engine());
  Result backup = Qvctl({"read", port, "-o", In("backup")});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_NE(backup.out.find("record 01 FD 64 32 14"), std::string::npos);
  EXPECT_NE(backup.out.find("saved to " + In("backup.ini")), std::string::npos);
  // A parameter file is the header followed by the four blocks, with every line ending in a bare
  // "\r".
  std::string expected = std::string(ParamFileHeader) + "\r";
  for (const std::string& b : original) expected += b + "\r";
  EXPECT_EQ(FileText(In("backup.ini")), expected);

  Result step = Qvctl({"step", port, "1", "f_7", "+2"});
  ASSERT_EQ(step.status, 0) << step.err;
  EXPECT_NE(step.out.find("row 1 f_7: 63 -> 64, shown as 4000"), std::string::npos) << step.out;
  EXPECT_EQ(BlockTexts(device.engine())[1], "1A441222322A1A4252640A6634");

  Result verify = Qvctl({"verify", port, In("backup.ini")});
  EXPECT_EQ(verify.status, 1);
  // verify reports each difference by row, byte position and field name, and shows both the
  // device's value and the file's. A difference makes the status 1.
  EXPECT_NE(verify.out.find("row 1 byte 10 (f_7): device 64, file 62"), std::string::npos)
      << verify.out;
  Result json = Qvctl({"verify", port, In("backup.ini"), "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find(
                R"("differences":[{"block":1,"byte":10,"field":"f_7","device":"64","file":"62"}])"),
            std::string::npos)
      << json.out;

  std::vector<JournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  // The first journal entry keeps the blocks as they were before the step. Restoring entry 1
  // therefore has to bring back `original`.
  EXPECT_EQ(journal[0].before, original);
  EXPECT_EQ(journal[0].source, "qvctl");
  EXPECT_EQ(journal[0].action, "+1 row 1 f_7");
  EXPECT_EQ(journal[1].result, "ok");

  Result restore = Qvctl({"restore", port, "1"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(BlockTexts(device.engine()), original);
  EXPECT_EQ(Qvctl({"verify", port, In("backup.ini")}).status, 0);

  Result listing = Qvctl({"journal", "--json"});
  EXPECT_EQ(listing.status, 0);
  // The restore is itself journalled under the next id and names the entry it restored.
  EXPECT_NE(listing.out.find(R"("id":3,)"), std::string::npos);
  EXPECT_NE(listing.out.find(R"("action":"restore #1")"), std::string::npos);
  // The journal listing is filtered by port, so a port with no entries prints nothing.
  EXPECT_EQ(Qvctl({"journal", "no-such-port"}).out, "");
}

TEST_F(QvctlTest, ReadAsJson) {
  Result read = Qvctl({"read", port, "--json"});
  ASSERT_EQ(read.status, 0) << read.err;
  for (
      const char* part :
      {R"({"port":")", R"("whole":true,"blocks":["0F441020302818405060086432",)",
       R"("record":"01FD643214")", R"("scales":[[1000,2500,100,1000],)", R"("steps":[[4,4],)",
       R"("values":[["     16","     32","     48","     40","     24","     64","     80","     3840","     8","     400","     200"],)",
       R"("numbers":[[16,32,48,40,24,64,80,3840,8,400,200],)", R"("measured":{"Ud":)",
       R"("M_Index":1,"product":)"}) {
    EXPECT_NE(read.out.find(part), std::string::npos) << part << "\n" << read.out;
  }
  // --json prints exactly one line per port, and each value is a field of that single line.
  EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), 1);

  // A port that fails still has its line.
  Result missing = Qvctl({"read", In("ttyGone"), port, "--json"});
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.out.rfind(R"({"port":")" + In("ttyGone") + R"(","error":")", 0), 0u)
      << missing.out;
  EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 2);
}

TEST_F(QvctlTest, SeveralPortsRunAtOnceAndAFailureStopsOnlyItsOwnPort) {
  sim::PtyDevice silent;
  ASSERT_TRUE(silent.Start());
  silent.engine().SetFaults({.silent = true});
  const std::string missing = In("no-such-tty");
  Result read = Qvctl({"read", port, silent.PortPath(), missing, "-o", In("set")}, {&silent});
  EXPECT_EQ(read.status, 3);
  // OutputFilesFor returns one name per port in the order the ports were given, so files[1]
  // belongs to the silent device and files[2] to the missing path.
  const std::vector<std::string> files =
      cli::OutputFilesFor(In("set"), {port, silent.PortPath(), missing}).files;
  ASSERT_EQ(files.size(), 3u);
  const std::string own = files[0];
  EXPECT_TRUE(fs::exists(own));
  // The silent device answered nothing, so no file is written for it.
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_NE(read.out.find("port " + port), std::string::npos);
  // A read that failed shows no grid of zeros, only its reason.
  EXPECT_EQ(read.out.find("port " + silent.PortPath()), std::string::npos) << read.out;
  EXPECT_NE(read.err.find("0 of 57 bytes came"), std::string::npos) << read.err;
  EXPECT_NE(read.err.find(missing + " does not exist"), std::string::npos) << read.err;
  // Besides the English line, the error text also carries the window message for the missing port.
  EXPECT_NE(read.err.find("Не удалось открыть порт : " + missing + "."), std::string::npos);

  // A silent device gets nothing written and leaves nothing in the journal.
  Result write = Qvctl({"write", silent.PortPath(), port, own}, {&silent});
  EXPECT_EQ(write.status, 3);
  EXPECT_TRUE(silent.engine().AcceptedWrites().empty());
  EXPECT_EQ(device.engine().AcceptedWrites().size(), 1u);
  EXPECT_EQ(Journal().size(), 1u);
}

TEST(QvctlNames, OutputFilePerPortTellsThePortsApart) {
  struct Case {
    std::string file;
    std::vector<std::string> ports;
    std::vector<std::string> files;  // empty: refused
  } cases[] = {
      {"set", {"ttyUSB0"}, {"set.ini"}},
      {"set", {"ttyUSB0", "/dev/pts/4"}, {"set-ttyUSB0.ini", "set-4.ini"}},
      {"a.b/set.txt", {"\\\\.\\COM12", "COM3"}, {"a.b/set-COM12.txt", "a.b/set-COM3.txt"}},
      {"dir/set",
       {"/dev/serial/by-id/usb-x:y", "ttyS1"},
       {"dir/set-usb_x_y.ini", "dir/set-ttyS1.ini"}},
      // Alike last components: as many components as tell them apart.
      {"set", {"a/dev", "b/dev", "ttyUSB0"}, {"set-a_dev.ini", "set-b_dev.ini", "set-ttyUSB0.ini"}},
      {"set", {"/dev/pts/4", "4"}, {"set-pts_4.ini", "set-4.ini"}},
      // Nothing tells them apart once their letters became "_", or case is ignored.
      {"set", {"/dev/порт", "/dev/троп"}, {}},
      {"set", {"ttyUSB0", "TTYUSB0"}, {}},
  };
  for (const Case& c : cases) {
    const cli::OutputFiles out = cli::OutputFilesFor(c.file, c.ports);
    EXPECT_EQ(out.files, c.files) << c.ports[0];
    // `clash` is true exactly for the refused cases, which are the ones with no file names.
    EXPECT_EQ(out.clash, c.files.empty()) << c.ports[0];
  }
}

TEST(QvctlNames, SamePortUnderItsOtherNames) {
  // Bare names are compared as if they sat under /dev/, COM names as if they had the "\\.\"
  // prefix, and "." components and doubled slashes are ignored. A relative path and an absolute
  // one stay different.
  EXPECT_TRUE(cli::SamePort("ttyUSB0", "/dev/ttyUSB0"));
  EXPECT_TRUE(cli::SamePort("COM3", "\\\\.\\COM3"));
  EXPECT_TRUE(cli::SamePort("/dev/./pts/4", "/dev//pts/4"));
  EXPECT_FALSE(cli::SamePort("a/dev", "b/dev"));
  EXPECT_FALSE(cli::SamePort("/dev/ttyUSB0", "/dev/ttyUSB1"));
  EXPECT_FALSE(cli::SamePort("x/ttyQV", "/x/ttyQV"));
}

TEST(QvctlNames, OptionsEndAtDoubleDash) {
  cli::Options options;
  std::string error;
  // Everything after "--" is an operand, even when it looks like an option, so neither --json nor
  // -o takes effect.
  ASSERT_TRUE(cli::ParseOptions({"read", "--", "--json", "-o", "-x"}, options, error)) << error;
  EXPECT_EQ(options.command, "read");
  EXPECT_EQ(options.operands, (std::vector<std::string>{"--json", "-o", "-x"}));
  EXPECT_FALSE(options.json);
  EXPECT_TRUE(options.outFile.empty());
}

TEST(QvctlNames, TerminalTextEscapesControlsAndKeepsLetters) {
  // Control bytes, DEL and bytes that do not form a letter are escaped as \x with two upper-case
  // hex digits. The third case shows that valid Cyrillic letters pass through unchanged.
  EXPECT_EQ(cli::TerminalText("\x1B]0;x\x07\r\x7F"), "\\x1B]0;x\\x07\\x0D\\x7F");
  EXPECT_EQ(cli::TerminalText("\xC2\x9B[2J \xFF"), "\\xC2\\x9B[2J \\xFF");
  EXPECT_EQ(cli::TerminalText("/dev/порт ok"), "/dev/порт ok");
}

// `ports`: a column each for the state, the description, the USB ids, the
// serial and Bluetooth, lined up also past non-ASCII letters; --json gives
// every field. What a device says of itself cannot reach the terminal raw.
TEST(QvctlPorts, ColumnsAndEveryFieldInJson) {
  // The fields are, in order: name, description, manufacturer, vendor id, product id, serial,
  // stable id and bluetooth flag, as the JSON below names them. The serial carries an escape
  // sequence to show that it is neutralised.
  PortInfo adapter{"ttyUSB0",
                   "Преобразователь",
                   "FTDI",
                   "0403",
                   "6001",
                   "A5\x1b]0;X",
                   "/dev/serial/by-id/usb-FTDI-if00",
                   false};
  PortInfo radio{"COM4", "", "", "", "", "", "", true};
  // Each survey entry holds the port, whether it is listed, and the reason it was left out.
  const std::vector<PortSurvey> survey{
      {adapter, true, ""},
      {radio, true, ""},
      {PortsNamed({"ttyS0"}).front(), false, "no device behind it"}};
  // Columns are padded by letters, not bytes: the 15-letter description takes 30 bytes yet is
  // padded to the same 17 columns as "DESCRIPTION". Empty fields show "-".
  EXPECT_EQ(cli::PortsTable(survey),
            "PORT     STATE                          DESCRIPTION      VID:PID    SERIAL      "
            "BLUETOOTH\n"
            "ttyUSB0  listed                         Преобразователь  0403:6001  A5\\x1B]0;X  no\n"
            "COM4     listed                         -                -          -           yes\n"
            "ttyS0    left out: no device behind it  -                -          -           no\n");
  EXPECT_EQ(cli::PortsTable({}), "no serial ports found\n");
  const std::string json = cli::PortsJson(survey);
  EXPECT_EQ(json.substr(0, json.find('\n')),
            "{\"port\":\"ttyUSB0\",\"listed\":true,\"reason\":\"\",\"description\":"
            "\"Преобразователь\",\"manufacturer\":\"FTDI\",\"vendor_id\":\"0403\","
            "\"product_id\":\"6001\",\"serial\":\"A5\\u001b]0;X\",\"stable_id\":"
            "\"/dev/serial/by-id/usb-FTDI-if00\",\"bluetooth\":false}");
  EXPECT_NE(json.find("\"port\":\"COM4\",\"listed\":true"), std::string::npos);
  EXPECT_NE(json.find("\"bluetooth\":true"), std::string::npos);
  EXPECT_NE(json.find("\"reason\":\"no device behind it\""), std::string::npos);
}

TEST(QvctlMessages, FailuresBecomeEnglishLinesWithTheirStatus) {
  using namespace qv::text;
  // The expected window text for the first two cases is the message constant followed by this
  // path.
  const std::string path = "/tmp/qv_1.txt";
  struct Case {
    Failure failure;
    cli::Status status;
    std::string english;  // a part of the English line
    std::string window;
  } cases[] = {
      {{FailureKind::WriteFileFailed, path},
       cli::kWrongUse,
       "cannot write the file " + path,
       kWriteFileFailed + path},
      {{FailureKind::CreateFileFailed, path},
       cli::kWrongUse,
       "cannot create the file " + path,
       kCreateFileFailed + path},
      {{FailureKind::FileSaveFailed, path},
       cli::kWrongUse,
       path + ": cannot save the file",
       kFileSaveFailed},
      {{FailureKind::NoDeviceAnswer, ""}, cli::kNoDevice, "no whole answer", kNoDeviceAnswer},
      {{FailureKind::JournalFailed, "disk full"},
       cli::kDone,
       "journal cannot be written (disk full)",
       kJournalFailed},
  };
  for (const Case& c : cases) {
    // Each failure becomes a status, an English line and the window text. File failures map to
    // kWrongUse, a missing answer to kNoDevice, and a journal failure to kDone, because the write
    // still went through.
    const cli::FailureLine line = cli::ExplainFailure(c.failure);
    EXPECT_EQ(line.status, c.status) << c.window;
    EXPECT_NE(line.english.find(c.english), std::string::npos) << line.english;
    EXPECT_EQ(line.window, c.window);
  }
}

TEST_F(QvctlTest, WrongUseAndRefusedFilesSendNothing) {
  // The file has a header and a single short block, so it cannot be read as four blocks.
  std::ofstream(In("bad.ini")) << "header\r0F44\r";
  // Every case is refused before any port is used. They include a missing command or port, empty
  // names, durations that are not finite or are huge, row 4, an unknown field, a step without a
  // sign or of +0, a bad or missing file, an unknown journal id, section 7, a count of 0, and a
  // port named twice.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"read"},
      {"read", port, "--wait", "soon"},
      {"read", ""},
      {"read", port, "-o", ""},
      {"osc", port, "1", "--dir", ""},
      {"watch", port, "--count", "1", "--every", "inf"},
      {"watch", port, "--count", "1", "--every", "nan"},
      {"watch", port, "--count", "1", "--wait", "1e300"},
      {"watch", port, "--count", "1", "--wait", "1e999"},
      {"step", port, "4", "f_7", "+1"},
      {"step", port, "1", "x_9", "+1"},
      {"step", port, "1", "f_7", "3"},
      {"step", port, "1", "f_7", "+0"},
      {"verify", port, In("bad.ini")},
      {"write", port, In("missing.ini")},
      {"restore", port, "99"},
      {"osc", port, "7"},
      {"watch", port, "--count", "0"},
      {"flash", port, port},
  };
  for (const auto& args : cases) {
    Result r = Qvctl(args);
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find("qvctl: "), std::string::npos) << line;
  }
  EXPECT_NE(Qvctl({"verify", port, In("bad.ini")}).err.find("Неверный формат файла!"),
            std::string::npos);
  // Not one of the refused cases reached the device.
  EXPECT_EQ(device.engine().CommandCount(), 0);
}

TEST_F(QvctlTest, EachPortOfAReadGetsAFileOfItsOwnOrNothingIsRead) {
  // Two devices whose names end alike, with blocks that differ.
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  sim::PtyOptions atA, atB;
  atA.link = In("a/dev");
  atB.link = In("b/dev");
  sim::PtyDevice a(atA), b(atB);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  a.engine().SetBlock(
      0, {0x11, 0x44, 0x10, 0x20, 0x30, 0x28, 0x18, 0x40, 0x50, 0x60, 0x08, 0x64, 0x32});
  Result read = Qvctl({"read", In("a/dev"), In("b/dev"), "-o", In("set")}, {&a, &b});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_NE(read.out.find("saved to " + In("set-a_dev.ini")), std::string::npos) << read.out;
  EXPECT_NE(FileText(In("set-a_dev.ini")).find(BlockTexts(a.engine())[0]), std::string::npos);
  EXPECT_NE(FileText(In("set-b_dev.ini")).find(BlockTexts(b.engine())[0]), std::string::npos);

  // Refused before any port is opened: names that cannot be told apart, a
  // folder that is not there.
  fs::create_directories(folder / "x");
  const std::vector<std::vector<std::string>> refused = {
      {"read", In("x/порт"), In("x/троп"), "-o", In("set")},
      {"read", port, "-o", In("missing/dir/x")},
  };
  for (const auto& args : refused) {
    Result r = Qvctl(args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_EQ(r.out, "");
    // Every refusal line carries its reason after the colon.
    EXPECT_EQ(r.err.find(":\n"), std::string::npos) << r.err;  // no line without its reason
  }
  EXPECT_NE(Qvctl(refused[1]).err.find(In("missing/dir/x.ini") + ": cannot be saved there"),
            std::string::npos);
  EXPECT_EQ(device.engine().CommandCount(), 0);
}

TEST_F(QvctlTest, AFailedReadGivesItsErrorAndNoValues) {
  device.engine().SetFaults({.silent = true});
  Result text = Qvctl({"read", port});
  EXPECT_EQ(text.status, 3);
  EXPECT_EQ(text.out, "");
  for (const char* command : {"read", "verify"}) {
    std::vector<std::string> args{command, port, "--json"};
    if (std::string(command) == "verify") args.insert(args.begin() + 2, In("any.ini"));
    // The file is well formed, so verify fails at the silent device rather than at the file.
    std::ofstream(In("any.ini")) << ParamFileHeader << "\r" << std::string(26, '1') << "\r"
                                 << std::string(26, '1') << "\r" << std::string(26, '1') << "\r"
                                 << std::string(26, '1') << "\r";
    Result json = Qvctl(args);
    EXPECT_EQ(json.status, 3) << command;
    EXPECT_EQ(json.out.rfind(R"({"port":")" + port + R"(","error":"the device did not answer)", 0),
              0u)
        << json.out;
  }
}

TEST_F(QvctlTest, BlocksThatWouldNotBeWrittenAsTheyAreAreRefused) {
  const std::vector<std::string> original = BlockTexts(device.engine());
  const std::string zeros(26, '0');
  std::ofstream(In("cleared.ini")) << ParamFileHeader << "\r" << zeros << "\r" << original[1]
                                   << "\r" << original[2] << "\r" << original[3] << "\r";
  // The journal is written straight into the state folder that the commands read.
  FileJournal journal(In("state/journal"));
  auto record = [&](const std::string& forPort, std::vector<std::string> before) {
    // The same blocks are recorded as both the "before" blocks and the written ones, and each
    // entry is closed with an "ok" outcome.
    long long id = journal.RecordIntent({forPort, "qvctl", "write x", before, before});
    journal.RecordOutcome(id, before, "ok");
    return std::to_string(id);
  };
  std::vector<std::string> changed = original;
  changed[3] = "0F441020302818405060086433";
  const std::string other = record("/dev/ttyOTHER", changed);
  // Restoring this entry would put a first block of zeros on the device, so restore has to refuse
  // it just as write refuses the file.
  const std::string cleared = record(port, {zeros, original[1], original[2], original[3]});

  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"write", port, In("cleared.ini")}, "the first block is all zeros"},
      {{"restore", port, cleared}, "the first block is all zeros"},
      {{"restore", port, other}, "recorded for port /dev/ttyOTHER, not " + port},
  };
  for (const Case& c : cases) {
    Result r = Qvctl(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[2];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // All three refusals happen before anything is sent to the device.
  EXPECT_EQ(device.engine().CommandCount(), 0);

  // Asked for, another port's entry is written.
  Result asked = Qvctl({"restore", port, other, "--other-port"});
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(BlockTexts(device.engine()), changed);
}

TEST_F(QvctlTest, TheJournalShowsNoControlBytesOnTheTerminal) {
  FileJournal journal(In("state/journal"));
  long long id = journal.RecordIntent({"/dev/порт", "qvctl", "SaveFlash", {}, {}});
  journal.RecordOutcome(id, {}, "device said \x1B[2J\x1B]0;owned\x07");
  Result listing = Qvctl({"journal"});
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.out.find('\x1B'), std::string::npos) << listing.out;
  EXPECT_EQ(listing.out.find('\x07'), std::string::npos);
  EXPECT_NE(listing.out.find("device said \\x1B[2J\\x1B]0;owned\\x07"), std::string::npos)
      << listing.out;
  EXPECT_NE(listing.out.find("/dev/порт"), std::string::npos);
}

TEST_F(QvctlTest, AReadBackThatDiffersEndsWithStatusOne) {
  // The device takes the write but its next answer brings a byte changed.
  sim::PtyOptions options;
  sim::PtyDevice* self = nullptr;
  // Once the device has answered a write, its next answer is given a fault, so the read-back after
  // the write differs from what was written. The check on `self` covers answers that come before
  // the pointer is set, and the pointer can only be set after construction.
  options.onAnswer = [&self](const sim::Answer& answer) {
    if (answer.command == kWriteCommand && self) self->engine().SetNextFaults({.zeroAt = {3}});
  };
  sim::PtyDevice flaky(options);
  self = &flaky;
  ASSERT_TRUE(flaky.Start());
  Result step = Qvctl({"step", flaky.PortPath(), "0", "R_0", "-1"}, {&flaky});
  // A write the device took but read back differently ends with status 1, and its journal entry
  // records that.
  EXPECT_EQ(step.status, 1) << step.err;
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].result, "read-back differs");
}

TEST_F(QvctlTest, FlashAndOscillogram) {
  Result flash = Qvctl({"flash", port});
  EXPECT_EQ(flash.status, 0) << flash.err;
  EXPECT_NE(flash.out.find(sim::kDefaultFlashText), std::string::npos);
  // The flash command is journalled under the action "SaveFlash".
  EXPECT_EQ(Journal().back().action, "SaveFlash");

  Result osc = Qvctl({"osc", port, "2", "--dir", folder.string()});
  EXPECT_EQ(osc.status, 0) << osc.err;
  EXPECT_TRUE(fs::exists(folder / "qv_2.txt"));
  EXPECT_TRUE(fs::exists(folder / "qv_1(1).txt"));
  EXPECT_NE(osc.out.find("section 2: " + In("qv_1(1).txt")), std::string::npos) << osc.out;

  // A folder that does not exist means the oscillogram file cannot be created, which counts as
  // wrong use (status 2).
  Result nowhere = Qvctl({"osc", port, "1", "--dir", In("missing")});
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find("Не удалось создать файл"), std::string::npos) << nowhere.err;
}

TEST_F(QvctlTest, WatchPrintsSmoothedLines) {
  // With --every 0 and --count 3, watch reads three times without waiting and prints exactly three
  // JSON lines.
  Result watch = Qvctl({"watch", port, "--every", "0", "--count", "3", "--json"});
  EXPECT_EQ(watch.status, 0) << watch.err;
  EXPECT_EQ(watch.err.find("does not exist"), std::string::npos) << watch.err;
  EXPECT_EQ(std::count(watch.out.begin(), watch.out.end(), '\n'), 3);
  EXPECT_NE(watch.out.find(R"("Ud":)"), std::string::npos);
  EXPECT_NE(watch.out.find(R"(,"M_Index":1})"), std::string::npos) << watch.out;
}

TEST_F(QvctlTest, InterruptEndsWithStatus130AndThePortReleased) {
  std::thread stopper([this] {
    // The second read is sent only once the first one's line is out.
    device.WaitForAnswers(2);
    // The flag is raised only after the device has answered twice, so at least one line is out
    // before the interrupt stops the watch.
    cli::SetInterruptRequested(true);
  });
  Result watch = Qvctl({"watch", port, "--every", "0.05"});
  stopper.join();
  EXPECT_EQ(watch.status, 130);
  EXPECT_GE(std::count(watch.out.begin(), watch.out.end(), '\n'), 1);
  EXPECT_NE(OpenPort(port, kDeviceQueueSize, kDeviceQueueSize), nullptr);

  // Interrupted before a write: nothing is written.
  Result write = Qvctl({"flash", port});
  EXPECT_EQ(write.status, 130);
  cli::SetInterruptRequested(false);
  EXPECT_NE(OpenPort(port, kDeviceQueueSize, kDeviceQueueSize), nullptr);
}

TEST_F(QvctlTest, AJournalThatCannotBeWrittenIsReportedAndTheWriteGoesOn) {
  std::ofstream(In("not-a-folder")) << "";
  // The state folder now points at a regular file, so the journal cannot be created there.
  setenv("QV_STATE_DIR", In("not-a-folder").c_str(), 1);
  Result step = Qvctl({"step", port, "2", "U_8", "+3"});
  EXPECT_EQ(step.status, 0);
  // The step of +3 still makes three writes. The failing journal does not stop them, and the note
  // about it appears only once.
  EXPECT_EQ(device.engine().AcceptedWrites().size(), 3u);
  const std::string note = "the service journal cannot be written";
  ASSERT_NE(step.err.find(note), std::string::npos) << step.err;
  EXPECT_EQ(step.err.find(note), step.err.rfind(note));  // once
}

TEST_F(QvctlTest, AJournalWithATornLineIsListedAndRestoredWhole) {
  std::vector<std::string> earlier = BlockTexts(device.engine());
  earlier[1] = "1A441222322A1A4252640A6634";
  const std::string time = UtcTimeNow();
  const JournalIntent first{port, "qvctl", "write", earlier, BlockTexts(device.engine())};
  // The second outcome line is cut to 50 characters and has no newline, as a write stopped
  // part-way would leave it.
  const std::string torn = OutcomeLine(2, time, earlier, "ok").substr(0, 50);
  fs::create_directories(folder / "state");
  std::ofstream(In("state/journal"), std::ios::binary)
      << IntentLine(1, time, first) << "\n"
      << OutcomeLine(1, time, first.written, "ok") << "\n"
      << IntentLine(2, time, {port, "qvctl", "write", {}, earlier}) << "\n"
      << torn;

  // The torn fourth line does not stop entry 1 from being read and restored.
  Result restore = Qvctl({"restore", port, "1"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(BlockTexts(device.engine()), earlier);

  Result listing = Qvctl({"journal", "--json"});
  EXPECT_EQ(listing.status, 0);
  // The JSON listing starts with a line that names the damaged line numbers. stderr carries one
  // line about the damage, and the restore still got id 3.
  EXPECT_EQ(listing.out.rfind("{\"damaged_lines\":[4]}\n", 0), 0u) << listing.out;
  EXPECT_EQ(std::count(listing.err.begin(), listing.err.end(), '\n'), 1) << listing.err;
  EXPECT_NE(listing.out.find(R"({"id":3,)"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find(R"("action":"restore #1")"), std::string::npos);
}

TEST_F(QvctlTest, AnOutcomeTheJournalCannotTakeIsReportedAndTheStatusStays) {
  const std::vector<std::string> blocks = BlockTexts(device.engine());
  const std::string intent =
      IntentLine(1, UtcTimeNow(), {port, "qvctl", "+1 row 2 U_8", blocks, blocks});
  Result step;
  {
    // The disk fills up after the intent: a part of the outcome fits.
    test::FileSizeLimit limit(intent.size() + 1 + 20);
    ASSERT_TRUE(limit.Active());
    step = Qvctl({"step", port, "2", "U_8", "+1"});
  }
  // The write went through, so the status stays 0 even though its outcome could not be recorded.
  // The error names the journal path once.
  EXPECT_EQ(step.status, 0) << step.err;
  EXPECT_EQ(device.engine().AcceptedWrites().size(), 1u);
  const std::string path = In("state/journal");
  ASSERT_NE(step.err.find(path), std::string::npos) << step.err;
  EXPECT_EQ(step.err.find(path), step.err.rfind(path));  // once
  ASSERT_EQ(Journal().size(), 1u);
  // The partly written outcome is not taken as an outcome, so the entry stays unfinished.
  EXPECT_FALSE(Journal()[0].finished);
}

TEST_F(QvctlTest, AnUnpluggedDeviceIsWaitedForWithinWait) {
  sim::PtyOptions options;
  options.link = In("ttyQV");
  // After the hang-up at 150 ms, the device comes back at the same path 300 ms later, well inside
  // the 3 s --wait.
  options.comeBackAfterMs = 300;
  sim::PtyDevice plugged(options);
  ASSERT_TRUE(plugged.Start());
  std::thread unplug([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    plugged.HangUp();
  });
  // Reads every 50 ms: the one after the hang-up reopens the port by its name,
  // trying until the device is back.
  Result watch =
      Qvctl({"watch", In("ttyQV"), "--every", "0.05", "--count", "12", "--wait", "3"}, {&plugged});
  unplug.join();
  EXPECT_EQ(plugged.ComeBacks(), 1);
  // A read that the hang-up cuts short prints no line and makes the status 3.
  EXPECT_GE(std::count(watch.out.begin(), watch.out.end(), '\n'), 6) << watch.err;
  // The read that the hang-up cuts short may or may not fall within the 12 reads that are counted,
  // so either 0 or 3 is accepted.
  EXPECT_TRUE(watch.status == 0 || watch.status == 3) << watch.err;
  EXPECT_EQ(watch.err.find("does not exist"), std::string::npos) << watch.err;

  // Without --wait a device that is not back ends the command at once.
  plugged.Stop();
  // The device is stopped and there is no --wait, so the read fails at once with status 3.
  Result gone = Qvctl({"read", In("ttyQV")}, {&plugged});
  EXPECT_EQ(gone.status, 3);
}

TEST_F(QvctlTest, APortHeldByAnotherProcessIsNamed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The child holds the port open and reports over the pipe whether it managed to open it. It
    // then pauses until it is killed, so the port stays held while qvctl tries it.
    PortHandle held = OpenPort(port, kDeviceQueueSize, kDeviceQueueSize);
    char byte = held ? 1 : 0;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char opened = 0;
  ASSERT_EQ(read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 1);
  // The short --wait bounds how long qvctl keeps trying the held port before it gives up.
  Result held = Qvctl({"read", port, "--wait", "0.3"});
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(held.status, 3);
  // The error names the holder's pid, and nothing was sent to the device.
  EXPECT_NE(held.err.find(std::to_string(holder)), std::string::npos) << held.err;
  EXPECT_EQ(device.engine().CommandCount(), 0);
}

}  // namespace
}  // namespace qv
