#pragma once

#include <string>
#include <vector>

namespace qv::cli {

// One JSON object on one line, built key by key in the order given.
class JsonObject {
 public:
  JsonObject& Text(const std::string& key, const std::string& value) {
    return Raw(key, Quote(value));
  }
  JsonObject& Number(const std::string& key, long long value) {
    return Raw(key, std::to_string(value));
  }
  JsonObject& Bool(const std::string& key, bool value) {
    return Raw(key, value ? "true" : "false");
  }
  JsonObject& Texts(const std::string& key, const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& v : values) list += (list.empty() ? "" : ",") + Quote(v);
    return Raw(key, "[" + list + "]");
  }
  // `json` is already JSON (a number, a list, an object).
  JsonObject& Raw(const std::string& key, const std::string& json) {
    body_ += (body_.empty() ? "" : ",") + Quote(key) + ":" + json;
    return *this;
  }
  std::string Str() const { return "{" + body_ + "}"; }

  // A JSON string. UTF-8 passes; a byte that is not part of UTF-8 (an 8-bit
  // device text) becomes \u00XX, so nothing is lost or made invalid.
  static std::string Quote(const std::string& text);

 private:
  std::string body_;
};

// "[1,2,3]" from numbers.
std::string JsonNumbers(const std::vector<int>& values);

}  // namespace qv::cli
