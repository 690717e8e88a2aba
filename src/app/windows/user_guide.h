#pragma once

#include <string>

namespace qv {

// Writes the user guide that the program carries as a resource (docs/guide.html)
// to the user's temporary folder, where the browser can open it, and returns
// its path (UTF-8); "" when the program carries no guide or it cannot be
// written. A guide written earlier is replaced whole.
std::string WriteUserGuide();

}  // namespace qv
