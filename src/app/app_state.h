#pragma once

#include <string>

#include "blocks/block_state.h"
#include "files/param_file.h"
#include "link/link_state.h"

namespace qv {

// The shell's own state.
struct ShellState {
  std::string PortName = "com1";  // replaced by the chosen entry before every open
  int EventKind = 0;
  int EventControl = 0;
};

// Everything the program remembers, from start-up to exit, owned by one
// Application.
struct AppState {
  ShellState shell;
  BlockState blocks;
  LinkState link;
  ParamFileState files;
};

}  // namespace qv
