#pragma once

#include <string>

#include "ui/display.h"
#include "ui/failure.h"

namespace qv {

// A message box as the window shows it.
struct WindowText {
  std::string title;
  std::string text;
  MessageIcon icon;
};

// The one place where a failure becomes the window's words (messages.h).
WindowText WindowMessage(const Failure& failure);

}  // namespace qv
