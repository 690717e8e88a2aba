/*
 * Holds every command's synopsis and description in one table and builds the help texts from it.
 * Usage lists each synopsis in table order, then the lines common to all commands. CommandHelp
 * gives one command's synopsis, description and common lines. HelpPointer picks the hint printed
 * after a usage error.
 */
#include "app/cli/help.h"

namespace qv::cli {

namespace {

struct CommandText {
  const char* name;
  const char* synopsis;  // after "qvctl "
  // Printed unchanged after the usage line, so each line must carry its own indent and newline.
  const char* about;     // lines of two-space indent, each ending in "\n"
};

// The order here is the order of Usage. "help" has an entry here so it can be documented and
// found, even though it is dispatched apart from the other commands.
constexpr CommandText kCommandTexts[] = {
    {"ports", "ports [--json]",
     "  The ports the window would list, and for every other candidate why it is left out.\n"},
    {"read", "read PORT... [-o FILE] [--json]",
     "  Reads each device: the blocks, the record, the scales and steps, the value grid and\n"
     "  the measured values. -o FILE saves the blocks as the window's \"SaveDisk\" does\n"
     "  (a file for each port when several are given).\n"},
    {"verify", "verify PORT... FILE [--json]",
     "  Reads each device and prints every byte where it differs from FILE (status 1).\n"},
    {"write", "write PORT... FILE",
     "  Writes the blocks of FILE to each device and reads them back; the device is read\n"
     "  first, and nothing is written unless that read is whole. Journalled.\n"},
    {"step", "step PORT ROW FIELD +N|-N",
     "  \"+1\" or \"-1\" N times (1 to 255) on row ROW (0 to 3) at FIELD (R_0 E_1 Id_2 tq_3\n"
     "  tq_4 IL_5 tq_6 f_7 U_8 Uz_9 Iz_A), each step written and read back. Journalled.\n"},
    {"flash", "flash PORT...",
     "  Tells each device to save its settings to flash and prints its answer. Journalled.\n"},
    {"osc", "osc PORT N [--dir DIR] [--svg]",
     "  Captures oscillogram N (1 to 6) into DIR/qv_N.txt (default /tmp on Linux, C:\\tmp on\n"
     "  Windows) and its sections into qv_1.txt, qv_1(1).txt, ... beside it. --svg also\n"
     "  writes the plot of each section beside its file (qv_1.svg, qv_1(1).svg, ...), or\n"
     "  qv_N.svg when the capture has no section.\n"},
    {"watch", "watch PORT [--every S] [--count K] [--json]",
     "  One line of Ud Id P f M_Index every S seconds (default 1), smoothed as the window\n"
     "  smooths, until K lines were printed or Ctrl+C.\n"},
    {"journal", "journal [PORT] [--json]",
     "  The service journal of writes to devices, newest last; with PORT only that port's.\n"},
    {"restore", "restore PORT ENTRY [--other-port]",
     "  Writes the blocks the device held before journal entry ENTRY (see qvctl journal);\n"
     "  an entry of another port only with --other-port. Journalled.\n"},
    {"plot", "plot FILE [--section K] [--svg OUT] [--csv OUT]",
     "  Plots a capture or section file as the window does: prints its pages, channels and\n"
     "  measurements, or writes page K (default 1) as SVG (1920 x 1080) or CSV.\n"},
    {"help", "help [COMMAND]", "  The usage of qvctl, or of one command.\n"},
};

// Appended to both the full usage and every single command's help.
constexpr char kCommonLines[] =
    "every command that opens a port takes --wait S (try to open it for up to S seconds)\n"
    "exit status: 0 done, 1 differences, 2 wrong use or a file problem, 3 port or device problem,\n"
    "130 interrupted; see `man qvctl`\n";

// An exact, case-sensitive match on the name. nullptr when none matches, including for "".
const CommandText* Find(const std::string& command) {
  for (const CommandText& text : kCommandTexts) {
    if (command == text.name) return &text;
  }
  return nullptr;
}

}  // namespace

std::string Usage() {
  std::string usage = "usage: qvctl COMMAND ...\n";
  for (const CommandText& text : kCommandTexts) usage += std::string("  qvctl ") + text.synopsis + "\n";
  usage += "  qvctl --help | --version\n";
  return usage + kCommonLines;
}

std::string CommandHelp(const std::string& command) {
  const CommandText* text = Find(command);
  // An empty result is how callers learn the command is unknown. They then fall back to Usage or
  // report wrong use.
  if (text == nullptr) return "";
  return std::string("usage: qvctl ") + text->synopsis + "\n" + text->about + kCommonLines;
}

std::string HelpPointer(const std::string& command) {
  // "help" itself, an unknown name and no command at all all point to --help rather than to a
  // command page.
  if (Find(command) != nullptr && command != "help") return "see qvctl help " + command + "\n";
  return "see qvctl --help\n";
}

}  // namespace qv::cli
