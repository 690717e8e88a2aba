#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace qv::test {

// Creates a folder of its own under `base`, named `stem` and a random number,
// as mkdtemp does where there is one; an empty path when none can be made.
inline std::filesystem::path MakeUniqueFolder(const std::filesystem::path& base,
                                              const std::string& stem) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = base / (stem + std::to_string(random()));
    std::error_code error;
    // False without an error: the name was taken; try another.
    if (std::filesystem::create_directory(path, error)) return path;
    if (error) return {};
  }
  return {};
}

}  // namespace qv::test
