#pragma once

#include <QWidget>

namespace qv {

// Marks a widget as decoration (a drawn line made of characters): assistive
// technology finds it nameless and invisible, so its "|" or dashes are never
// read out.
void MarkAsDecoration(QWidget* widget);

}  // namespace qv
