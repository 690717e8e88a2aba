#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qv::test {

// A file's bytes as they stand; "" when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qv::test
