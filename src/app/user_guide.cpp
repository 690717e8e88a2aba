#include "app/user_guide.h"

#include <string_view>
#include <system_error>

#include "link/hex.h"

namespace qv {

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string FileUrl(const std::filesystem::path& file) {
  std::error_code ec;
  // When the path cannot be made absolute it is used as given, possibly still relative.
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  // UTF-8 on every system: on Windows generic_string() would give the ANSI
  // code page, which cannot hold every name (a Cyrillic user folder, say).
  const std::u8string utf8 = (ec ? file : absolute).generic_u8string();
  std::string path(reinterpret_cast<const char*>(utf8.data()), utf8.size());
  // A drive letter ("C:/...") takes a slash before it; its colon stays.
  if (path.size() >= 2 && path[1] == ':') path = "/" + path.substr(0, 2) + path.substr(2);
  std::string url = "file://";
  constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    const bool driveColon = i == 2 && c == ':' && path[0] == '/';
    if (Unreserved(c) || driveColon) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      // Each byte is encoded on its own, so a two-byte UTF-8 character becomes two %XX triples.
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

namespace {

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two following characters that HexDigitValue accepts, or it is copied as it
    // stands: "%4" or "%G1" pass through unchanged.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string ShownAddress(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) return url;
  std::string path = PercentDecoded(url.substr(kScheme.size()));
  // "/C:/dir/guide.html": a Windows path, shown as Windows shows it.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') {
    path.erase(0, 1);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  }
  return path;
}

std::filesystem::path FindUserGuide(const std::filesystem::path& programDir) {
  const std::filesystem::path installed =
      programDir.parent_path() / "share" / "doc" / "du-vozizir" / kUserGuideFile;
  const std::filesystem::path beside = programDir / kUserGuideFile;
  std::error_code ec;
  // is_regular_file with an error_code does not throw; an error counts as the file not being
  // there.
  if (std::filesystem::is_regular_file(installed, ec)) return installed.lexically_normal();
  if (std::filesystem::is_regular_file(beside, ec)) return beside;
  return installed.lexically_normal();
}

}  // namespace qv
