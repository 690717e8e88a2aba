#pragma once

#include <string>
#include <vector>

#include "app/port_candidates.h"
#include "blocks/block_state.h"
#include "files/param_file.h"
#include "link/link_state.h"

namespace qv {

// The kinds of event the shell tells apart (ShellState::EventKind).
enum : int {
  kOtherEvent = 0,    // anything the windowing system handles by itself
  kControlEvent = 1,  // a control was used; EventControl says which
  kCloseRequest = 2,  // the window's close box
};

// The shell's own state.
struct ShellState {
  std::string PortName = "com1";  // replaced by the chosen entry before every open
  std::vector<PortInfo> Ports;    // the port list's entries as last listed
  int EventKind = kOtherEvent;    // the kind of the event taken last
  int EventControl = 0;           // the control of the last control event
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
