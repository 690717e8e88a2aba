#include "app/user_guide.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

TEST(UserGuide, FileUrlEncodesWhatAUrlCannotHold) {
  // The root is "/" on Linux; on Windows it is the current drive ("C:/"),
  // which the URL puts after a slash of its own.
  const std::string root = std::filesystem::absolute("/").generic_string();
  const std::string url = "file://" + (root.front() == '/' ? root : "/" + root);
  EXPECT_EQ(FileUrl("/usr/share/doc/du-vozizir/guide.html"),
            url + "usr/share/doc/du-vozizir/guide.html");
  EXPECT_EQ(FileUrl(std::filesystem::path(u8"/home/Иван/my docs/a#b%c.html")),
            url + "home/%D0%98%D0%B2%D0%B0%D0%BD/my%20docs/a%23b%25c.html");
}

// Installed: <prefix>/bin/du-vozizir finds <prefix>/share/doc/du-vozizir;
// in the build tree the copy beside the program; the installed place wins.
TEST(UserGuide, FoundInstalledFirstThenBesideTheProgram) {
  namespace fs = std::filesystem;
  const fs::path prefix = fs::temp_directory_path() / ("qv-guide-" + std::to_string(::getpid()));
  const fs::path bin = prefix / "bin";
  const fs::path installed = prefix / "share/doc/du-vozizir/guide.html";
  fs::create_directories(bin);
  EXPECT_EQ(FindUserGuide(bin), installed);  // neither: where it should be

  std::ofstream(bin / "guide.html") << "build tree";
  EXPECT_EQ(FindUserGuide(bin), bin / "guide.html");

  fs::create_directories(installed.parent_path());
  std::ofstream(installed) << "installed";
  EXPECT_EQ(FindUserGuide(bin), installed);
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace qv
