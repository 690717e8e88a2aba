#pragma once

#include <string>

namespace qv {

// What went wrong, as the core reports it to a display. Each display puts it
// in its own words: the window in the program's texts (WindowMessage), qvctl
// in an English line with an exit status.
enum class FailureKind {
  NoLink,            // an action needs the device, and no port was ever opened
  PortOpenFailed,    // detail: the port's name as chosen
  NoDeviceAnswer,    // the device did not answer a read in full
  FileOpenFailed,    // a parameter file cannot be read; detail: its name
  BadFileFormat,     // a parameter file is not one; detail: its name
  FileSaveFailed,    // a parameter file cannot be saved; detail: its name
  CreateFileFailed,  // a capture file cannot be created; detail: its path
  WriteFileFailed,   // a capture file cannot be written; detail: its path
  JournalFailed,     // the service journal cannot be written; detail: why
  GuideOpenFailed,   // the user guide cannot be opened; detail: its address as shown
  PlotFileReadFailed,  // a file to plot cannot be read; detail: its path
  PlotFileTooLarge,    // a file to plot is beyond kPlotFileLimit; detail: its path
  NoCaptureToPlot,     // the plot of the last capture was asked before any capture
};

struct Failure {
  FailureKind kind;
  std::string detail;  // what failed (see FailureKind); "" where nothing is named
};

}  // namespace qv
