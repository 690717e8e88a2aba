// The three receive routines and the three exchanges, run in any order on a
// line fed from the input: chunks of any bytes, each after a pause of any
// length, and a port that may take only part of what is written. Whatever
// comes, every routine ends within its idle limits, takes what arrived in
// order, and the exchanges count exactly the bytes that went over the line.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "link/exchanges.h"
#include "link/hex.h"
#include "link/link_state.h"
#include "link/receive.h"
#include "support/fake_port.h"
#include "ui/recording_display.h"

namespace {

// Mostly short pauses, sometimes far beyond every idle limit.
long long Pause(std::uint8_t code) {
  // Codes 0 to 199 give pauses of 0 to 59 ms; codes 200 to 255 give 0 to 2200 ms in 40 ms steps,
  // e.g. code 230 gives 30 × 40 = 1200 ms.
  if (code < 200) return code % 60;
  return static_cast<long long>(code - 200) * 40;
}

// An empty text passes, and lower-case digits fail.
bool IsUpperHex(const std::string& text) {
  return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  FuzzedDataProvider input(data, size);
  test::CountingSleeper clock;
  auto owned = std::make_unique<test::ScriptedPort>(clock);
  test::ScriptedPort& port = *owned;
  LinkState link;
  // The link owns the port from here on, and `port` still reaches the same object, so the checks
  // below can read its counters.
  link.DevicePort = std::move(owned);
  link.Connected = 1;
  RecordingDisplay display;

  std::vector<std::uint8_t> line;  // everything sent to the host, in order
  long long lineTime = 0;
  // Bytes the routines read and bytes they purged both use up the line in order, so this sum is
  // the index in `line` of the first byte not yet taken.
  auto taken = [&] { return static_cast<size_t>(port.bytesRead + port.purged); };
  auto at = [&](size_t i) { return line.data() + i; };

  for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
    const int chunks = input.ConsumeIntegralInRange(0, 4);
    for (int c = 0; c < chunks; ++c) {
      // Chunks never arrive before the clock's present time, which earlier steps' sleeps have
      // moved forward. This keeps arrivals in order with the line's bytes.
      lineTime = std::max(lineTime, clock.elapsedMs) + Pause(input.ConsumeIntegral<std::uint8_t>());
      const std::string bytes = input.ConsumeRandomLengthString(80);
      port.Arrive(lineTime, bytes);
      line.insert(line.end(), bytes.begin(), bytes.end());
    }
    // A limit of -1 lets every write through whole. Otherwise, as case 4 checks, a write puts at
    // most that many bytes.
    port.writeLimit = input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 60) : -1;

    const size_t before = taken();
    const int purgedBefore = port.purged;
    const int sleepsBefore = clock.sleeps;
    const size_t writtenBefore = port.written.size();
    const std::int32_t receivedBefore = link.ReceivedCount;
    const std::int32_t sentBefore = link.SentCount;
    auto readNow = [&] {
      // This counts only the bytes read during this step, leaving out purges. For example, if
      // taken goes from 10 to 30 while 4 bytes are purged, readNow gives 16.
      return static_cast<int>(taken() - before) - (port.purged - purgedBefore);
    };
    auto sleeps = [&] { return clock.sleeps - sleepsBefore; };

    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        const ReceivedBlock block = ReceiveBlock(port, clock);
        const int n = readNow();
        QV_CHECK(block.bytesRead == n && n <= 13);
        // BytesToHex always gives 26 digits, padding with "00", so the block's text is compared
        // with the padding included.
        QV_CHECK(block.text == BytesToHex(at(before), n));
        // Each byte read may be followed by up to one idle limit of sleeps. For 13 bytes this
        // allows 14 × 51 = 714.
        QV_CHECK(sleeps() <= (n + 1) * 51);
        break;
      }
      case 1: {
        const int n = ReceiveMeasurement(port, clock, link);
        QV_CHECK(n == readNow() && n <= 5);
        QV_CHECK(link.ReplyText.size() == 14);
        // The first byte is compared as a signed value, so 0xFF is taken as -1.
        if (n >= 1) QV_CHECK(link.ReplyByte1 == static_cast<std::int8_t>(*at(before)));
        if (n == 5) QV_CHECK(link.ReplyByte5 == *at(before + 4));
        QV_CHECK(sleeps() <= (n + 1) * 52);
        break;
      }
      case 2: {
        const std::string text = ReceiveText(port, clock, link);
        const int n = readNow();
        QV_CHECK(link.LastReceiveCount == n && n <= 17);
        std::string expected;
        for (int i = 0; i < n; ++i) {
          // Zero bytes count as read but never reach the text.
          if (*at(before + static_cast<size_t>(i)) != 0) {
            expected += static_cast<char>(*at(before + static_cast<size_t>(i)));
          }
        }
        QV_CHECK(text == expected);
        QV_CHECK(sleeps() <= (n + 1) * 92);
        break;
      }
      case 3: {
        // The blocks start as texts that are not valid block hex, so the check below shows that
        // the exchange rewrites all four whatever they held.
        BlockTexts blocks{"x", "", "0f44", "zz"};
        ReadExchange(link, blocks, display, clock);
        const int purged = port.purged - purgedBefore;
        const int n = readNow();
        QV_CHECK(n <= 57);
        for (const std::string& b : blocks) QV_CHECK(b.size() == 26 && IsUpperHex(b));
        if (link.LastReadExact) {
          QV_CHECK(n == 57);
          for (size_t k = 0; k < 4; ++k) {
            // The four blocks are the first 52 bytes read, which come after the bytes purged in
            // this step.
            QV_CHECK(blocks[k] ==
                     BytesToHex(at(before + static_cast<size_t>(purged) + 13 * k), 13));
          }
        }
        // Purged bytes count as received as well as bytes read.
        QV_CHECK(link.ReceivedCount - receivedBefore == purged + n);
        QV_CHECK(link.SentCount - sentBefore ==
                 static_cast<std::int32_t>(port.written.size() - writtenBefore));
        QV_CHECK(port.written.size() - writtenBefore <= 1);
        QV_CHECK(sleeps() <= 2 + (n + 5) * 52);
        break;
      }
      case 4: {
        BlockTexts blocks;
        for (std::string& b : blocks) b = input.ConsumeRandomLengthString(30);
        WriteExchange(link, blocks, display, clock);
        const int purged = port.purged - purgedBefore;
        const int n = readNow();
        QV_CHECK(n <= 5);
        // This is the command byte followed by the four 13-byte blocks, 53 bytes in all.
        std::vector<std::uint8_t> expected{0x54};
        for (const std::string& b : blocks) {
          const RawBlock raw = HexToBytes(b);
          expected.insert(expected.end(), raw.begin(), raw.end());
        }
        const size_t written = port.written.size() - writtenBefore;
        // A partial port cuts the write to its limit. For example, a limit of 20 writes 20 bytes
        // and a limit of 60 writes all 53.
        QV_CHECK(written == (port.writeLimit < 0 ? 53u
                             : static_cast<size_t>(port.writeLimit) < 53
                                 ? static_cast<size_t>(port.writeLimit)
                                 : 53u));
        // Whatever was written must match the expected bytes from their start.
        QV_CHECK(std::equal(port.written.begin() + static_cast<long>(writtenBefore),
                            port.written.end(), expected.begin()));
        QV_CHECK(link.SentCount - sentBefore == static_cast<std::int32_t>(written));
        QV_CHECK(link.ReceivedCount - receivedBefore == purged + n);
        QV_CHECK(sleeps() <= 1 + (n + 1) * 52);
        break;
      }
      default: {
        SaveFlashExchange(link, display, clock);
        const int purged = port.purged - purgedBefore;
        const int n = readNow();
        QV_CHECK(link.LastReceiveCount == n && n <= 17);
        QV_CHECK(link.ReceivedCount - receivedBefore == purged + n);
        // Whatever the device returned, the text of control 155 begins with "07 ".
        QV_CHECK(display.Text(155).rfind("07 ", 0) == 0);
        QV_CHECK(sleeps() <= 1 + (n + 1) * 92);
        break;
      }
    }
  }
  return 0;
}
