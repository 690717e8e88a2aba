#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "blocks/block_state.h"
#include "files/param_file.h"
#include "ui/failure.h"

namespace qv::test {

// What a save of the default blocks writes.
inline const std::string kDefaultFile =
    " 0 1 0 1 2 3 4 5 6 7 8 9 A\r"
    "0f440000000000000000000000\r"
    "1a440000000000000000000000\r"
    "26440000000000000000000000\r"
    "30440000000000000000000000\r";

// A fresh folder of its own for each parameter file test.
class ParamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device entropy;
    dir_ = std::filesystem::temp_directory_path() / ("qv-files-" + std::to_string(entropy()));
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Reads `path` into `blocks` and `files` when it is taken; a refusal is
  // kept in failures_ and changes neither.
  bool Load(const std::string& path, BlockState& blocks, ParamFileState& files) {
    ParamFileRead read = ReadParameterFile(path);
    if (read.failure) {
      failures_.push_back(*read.failure);
      return false;
    }
    blocks.Blocks = read.blocks;
    files = read.files;
    return true;
  }

  // Writes `blocks` and the tail to `path`; a failure is kept in failures_.
  bool Save(const std::string& path, const BlockState& blocks, const ParamFileState& files) {
    const std::optional<Failure> failure = WriteParameterFile(path, blocks.Blocks, files);
    if (failure) failures_.push_back(*failure);
    return !failure;
  }

  void ExpectOneFailure(FailureKind kind, const std::string& path) {
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].kind, kind);
    EXPECT_EQ(failures_[0].detail, path);
  }

  std::filesystem::path dir_;
  std::vector<Failure> failures_;
  ParamFileState files_;
};

}  // namespace qv::test
