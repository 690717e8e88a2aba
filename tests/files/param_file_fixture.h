#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <system_error>

#include "files/param_file.h"
#include "ui/messages.h"
#include "ui/recording_display.h"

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

  void ExpectOneMessage(const char* text) {
    ASSERT_EQ(display_.messages.size(), 1u);
    EXPECT_EQ(display_.messages[0].title, text::kErrorTitle);
    EXPECT_EQ(display_.messages[0].text, text);
    EXPECT_EQ(display_.messages[0].icon, MessageIcon::None);
  }

  std::filesystem::path dir_;
  RecordingDisplay display_;
  ParamFileState files_;
};

}  // namespace qv::test
