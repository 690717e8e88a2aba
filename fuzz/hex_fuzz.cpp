// The hex codec and the dump on any texts and bytes, against the rules
// written out plainly here: pairs read as far as they are hex digits, bytes
// written as two upper-case digits, a blank after each complete pair of the
// first thirteen.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "link/hex.h"

namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int PairValue(const std::string& text, size_t at) {
  if (at >= text.size() || Digit(text[at]) < 0) return 0;
  const int high = Digit(text[at]);
  if (at + 1 >= text.size() || Digit(text[at + 1]) < 0) return high;
  return high * 16 + Digit(text[at + 1]);
}

std::string DumpLine(const std::string& block) {
  std::string line;
  size_t at = 0;
  for (int k = 0; k < 13 && at < block.size(); ++k, at += 2) {
    line += block.substr(at, 2);
    if (at + 2 <= block.size()) line += ' ';
  }
  return line + (at < block.size() ? block.substr(at) : std::string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  FuzzedDataProvider input(data, size);
  BlockTexts texts;
  for (std::string& t : texts) t = input.ConsumeRandomLengthString(64);

  for (const std::string& t : texts) {
    const RawBlock raw = HexToBytes(t);
    for (size_t k = 0; k < raw.size(); ++k) QV_CHECK(raw[k] == PairValue(t, 2 * k));
    const std::string again = BytesToHex(raw.data(), kBlockBytes);
    QV_CHECK(again.size() == 26);
    QV_CHECK(HexToBytes(again) == raw);
    const int number = ReadHexNumber(t);
    QV_CHECK(number >= 0);
    if (t.size() <= 2) QV_CHECK(number == PairValue(t, 0));
  }

  std::string expected;
  for (size_t b = 0; b < texts.size(); ++b) expected += (b ? "\n" : "") + DumpLine(texts[b]);
  QV_CHECK(FormatDump(texts) == expected);

  // Any count, any bytes: 26 digits, the bytes given first, "00" for the rest.
  RawBlock bytes{};
  for (auto& b : bytes) b = input.ConsumeIntegral<std::uint8_t>();
  const int count = input.ConsumeIntegralInRange(-3, 20);
  const std::string text = BytesToHex(bytes.data(), count);
  QV_CHECK(text.size() == 26);
  for (int k = 0; k < kBlockBytes; ++k) {
    const std::string pair = text.substr(static_cast<size_t>(2 * k), 2);
    QV_CHECK(pair == (k < count ? ByteToHex(bytes[static_cast<size_t>(k)]) : "00"));
    QV_CHECK(PairValue(pair, 0) == (k < count ? bytes[static_cast<size_t>(k)] : 0));
    QV_CHECK(pair.find_first_not_of("0123456789ABCDEF") == std::string::npos);
  }
  return 0;
}
