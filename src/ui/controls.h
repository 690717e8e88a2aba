#pragma once

// Control numbers of the main window that the program refers to. The window's
// geometry and captions live in the control table alone.

namespace qv::ctl {

inline constexpr int kReadButton = 0;
inline constexpr int kIncrementButton = 23;
inline constexpr int kDecrementButton = 24;
inline constexpr int kBlockOption1 = 26;  // .. 29 for blocks 1 to 4
inline constexpr int kBlockOption4 = 29;
inline constexpr int kUpdatingButton = 32;
inline constexpr int kResetButton = 41;
inline constexpr int kOpenButton = 43;
inline constexpr int kSaveDiskButton = 44;
inline constexpr int kOscillogramButton1 = 46;  // .. 51 for oscillograms 1 to 6
inline constexpr int kOscillogramButton6 = 51;
inline constexpr int kHelpButton = 54;
inline constexpr int kExitButton = 55;
inline constexpr int kFieldOptionFirst = 57;  // .. 67, "R_0" .. "Iz_A"
inline constexpr int kFieldOptionLast = 67;
inline constexpr int kConstantGridFirst = 68;    // 68 + 6 * row + column
inline constexpr int kAdjustmentGridFirst = 92;  // 92 + 11 * row + column
inline constexpr int kPortCombo = 137;
inline constexpr int kUdDisplay = 148;
inline constexpr int kIdDisplay = 149;
inline constexpr int kPDisplay = 150;
inline constexpr int kFDisplay = 151;
inline constexpr int kMIndexDisplay = 152;
inline constexpr int kProductDisplay = 153;
inline constexpr int kHomeLink = 154;
inline constexpr int kDumpDisplay = 155;
inline constexpr int kSaveFlashButton = 156;
inline constexpr int kClearButton = 159;
inline constexpr int kReceivedCountDisplay = 160;  // beside "T:"
inline constexpr int kSentCountDisplay = 161;      // beside "R:"

inline constexpr int kControlCount = 178;

}  // namespace qv::ctl
