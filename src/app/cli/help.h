#pragma once

#include <string>

namespace qv::cli {

// The whole usage: every command's synopsis, the common option, the exit
// statuses (--help, `qvctl help`).
std::string Usage();

// One command's synopsis and what it does (`qvctl help COMMAND`, `qvctl
// COMMAND --help`); "" when `command` is none of qvctl's.
std::string CommandHelp(const std::string& command);

// The line after a usage error, saying where the usage is: the command's own
// help when `command` is one of qvctl's, else the whole usage.
std::string HelpPointer(const std::string& command);

}  // namespace qv::cli
