#include "app/user_guide.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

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

// What the message box names when the guide cannot be opened.
TEST(UserGuide, ShownAddressIsThePathAUserRecognises) {
  const std::pair<std::string, std::string> cases[] = {
      {"file:///opt/du%20vozizir/share/doc/guide.html", "/opt/du vozizir/share/doc/guide.html"},
      {"file:///home/%D0%98%D0%B2%D0%B0%D0%BD/a%23b%25c.html", "/home/Иван/a#b%c.html"},
      {"file:///C:/Program%20Files/du-vozizir/guide.html",
       "C:\\Program Files\\du-vozizir\\guide.html"},
      {"file:///tmp/odd%2", "/tmp/odd%2"},  // a cut escape stays as it is
      {"https://example.org/guide.html", "https://example.org/guide.html"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(ShownAddress(url), shown) << url;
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

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parts of a literal that the user sees apart: a menu entry and its key
// ("\t"), a file filter's names and patterns ("|").
std::vector<std::string> ShownParts(const std::string& literal) {
  std::vector<std::string> parts{""};
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '|' || literal.compare(i, 2, "\\t") == 0) {
      i += literal[i] == '|' ? 0 : 1;
      parts.emplace_back();
    } else {
      parts.back() += literal[i];
    }
  }
  return parts;
}

// Every Russian text of the program (each literal of ui/messages.h with a
// Cyrillic letter) is explained in the user guide, so a new message cannot be
// added without its translation and what to do about it.
TEST(UserGuide, ExplainsEveryRussianMessage) {
  const std::string messages = ReadWhole(QV_SOURCE_DIR "/src/ui/messages.h");
  const std::string guide = ReadWhole(QV_SOURCE_DIR "/docs/guide.html");
  ASSERT_FALSE(messages.empty());
  ASSERT_FALSE(guide.empty());
  const std::regex literal("\"([^\"]*)\"");
  int russian = 0;
  for (auto it = std::sregex_iterator(messages.begin(), messages.end(), literal);
       it != std::sregex_iterator(); ++it) {
    for (const std::string& text : ShownParts((*it)[1])) {
      // UTF-8 Cyrillic letters start with 0xD0 or 0xD1.
      if (text.find('\xD0') == std::string::npos && text.find('\xD1') == std::string::npos) {
        continue;
      }
      ++russian;
      EXPECT_NE(guide.find(text), std::string::npos)
          << "docs/guide.html does not explain \"" << text
          << "\" (section \"What the messages mean\")";
    }
  }
  EXPECT_GE(russian, 10);
}

}  // namespace
}  // namespace qv
