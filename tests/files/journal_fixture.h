#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/journal_file.h"

namespace qv::test {

// A device's four blocks, one set per `n`, so that entries can be told apart.
inline std::vector<std::string> BlocksFor(int n) {
  std::vector<std::string> blocks{"0F441020302818405060086432", "1A441222322A1A4252620A6634",
                                  "26441424342C1C4454640C6836", "30441626362E1E4656660E6A38"};
  blocks[0][0] = "0123456789ABCDEF"[n % 16];
  return blocks;
}

// A journal in a folder of its own under the temporary folder.
class JournalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("qv-journal-test-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Path() const { return (folder / "state" / "journal").string(); }
  std::string Text() const {
    std::string text, error;
    EXPECT_TRUE(journalio::ReadJournal(Path(), text, error)) << error;
    return text;
  }
  void SetText(const std::string& text) const {
    std::filesystem::create_directories(folder / "state");
    std::ofstream(Path(), std::ios::binary) << text;
  }
  std::filesystem::path folder;
};

}  // namespace qv::test
