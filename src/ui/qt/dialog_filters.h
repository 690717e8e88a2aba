#pragma once

#include <string>
#include <vector>

namespace qv {

// Turns the "|"-separated filter list of the file dialogs ("*.ini|*.ini|All
// Files|*.*": display text, pattern list, display text, ...) into Qt's name
// filters ("*.ini (*.ini)", "All Files (*)"). Patterns in a list are separated
// by ";"; empty ones are dropped. "*.*" means every file, as on Windows, so it
// becomes "*" (Qt's "*.*" would miss names without a dot). A display text
// without a pattern list is ignored.
std::vector<std::string> ToQtNameFilters(const std::string& filterList);

}  // namespace qv
