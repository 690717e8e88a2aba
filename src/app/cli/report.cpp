/*
 * Turns a session's decoded blocks into what qvctl prints for a read (a text grid or one JSON
 * object) and lists the bytes on which the device's blocks and a file's differ, as text or JSON.
 * CompareBlocks walks rows 0..3 and bytes 1..13 of both sides. ReadText and ReadJson walk blocks
 * 1..4 with the same helpers (Scales, StepDigitsOf, ValueText), printing them as rows 0..3, the
 * numbering CompareBlocks uses. Printable, TerminalText and JsonObject::Quote escape bytes from a
 * device or a file before they reach a terminal or a JSON string.
 */
#include "app/cli/report.h"

#include "blocks/block_model.h"
#include "blocks/decode.h"
#include "blocks/scales.h"
#include "link/hex.h"

namespace qv::cli {

namespace {

// Only leading spaces go; trailing ones stay, and an empty or all-space text gives "".
std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// Right-aligns by padding on the left, e.g. "12" in width 6 gives "    12"; a text already as wide
// or wider is returned uncut, so it pushes the later columns right.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Sc_Ud (always 1000), Sc_Id, Sc_P, Sc_f of a block.
std::vector<int> Scales(const std::string& block) {
  // Sc_Ud is the constant 1000; the other three are read from the block's scale texts.
  return {1000, ScaleValue(ScaleText(block, kScaleId)), ScaleValue(ScaleText(block, kScaleP)),
          ScaleValue(ScaleText(block, kScaleF))};
}

std::vector<std::string> Values(const BlockState& blocks, int b) {
  std::vector<std::string> values;
  // Bytes 3..13, eleven values, the same range the header loop uses, so each value falls under its
  // field name.
  for (int i = 3; i <= 13; ++i) values.push_back(Trimmed(ValueText(blocks, b, i)));
  return values;
}

}  // namespace

std::vector<Difference> CompareBlocks(const BlockTexts& device, const BlockTexts& file) {
  std::vector<Difference> differences;
  for (int row = 0; row < 4; ++row) {
    for (int i = 1; i <= 13; ++i) {
      // Both sides are upper-cased before comparing, so "0a" and "0A" do not count as a
      // difference, and the Difference stores the upper-cased texts.
      std::string mine = UpperCaseDigits(PairText(device[static_cast<size_t>(row)], i));
      std::string theirs = UpperCaseDigits(PairText(file[static_cast<size_t>(row)], i));
      if (mine != theirs) differences.push_back({row, i, FieldName(i), mine, theirs});
    }
  }
  return differences;
}

std::string MeasuredLine(const Session& session) {
  const BlockState& b = session.blocks;
  // The fields are joined with two spaces; M_Index is the link's ReplyByte1, not a value from the
  // blocks.
  return "Ud " + std::to_string(b.Ud) + "  Id " + std::to_string(b.Id) + "  P " +
         std::to_string(b.P) + "  f " + std::to_string(b.f) + "  M_Index " +
         std::to_string(session.link.ReplyByte1);
}

std::string ReadText(const Session& session) {
  const BlockState& blocks = session.blocks;
  std::string text =
      "port " + session.port + (session.link.LastReadExact ? "" : " (answer not whole)") + "\n";
  text += FormatDump(blocks.Blocks) + "\nrecord " + session.link.ReplyText + "\n";
  // The header's widths match the rows: "row " against the four-character "  0 ", four 6-wide
  // scales, two 5-wide steps, then " |" and eleven 6-wide fields.
  text += "row  Sc_Ud Sc_Id  Sc_P  Sc_f  dUz  dIz |";
  for (int i = 3; i <= 13; ++i) text += Padded(FieldName(i), 6);
  text += "\n";
  for (int b = 1; b <= 4; ++b) {
    const std::string& block = Block(blocks, b);
    text += "  " + std::to_string(b - 1) + " ";
    for (int scale : Scales(block)) text += Padded(std::to_string(scale), 6);
    StepDigits steps = StepDigitsOf(block);
    text += Padded(std::to_string(steps.dUz), 5) + Padded(std::to_string(steps.dIz), 5) + " |";
    for (const std::string& value : Values(blocks, b)) text += Padded(value, 6);
    text += "\n";
  }
  // ProductText gives the text of Ud*Id*0.001 from the two measured values.
  text += MeasuredLine(session) + "  Ud*Id*0.001 " + ProductText(blocks.Ud, blocks.Id) + "\n";
  return text;
}

// scales, steps, values and numbers are built by hand as comma-joined lists with one element per
// block, then bracketed and inserted unquoted through Raw.
JsonObject ReadJson(const Session& session) {
  const BlockState& blocks = session.blocks;
  std::vector<std::string> upper;
  std::string scales, steps, values, numbers;
  for (int b = 1; b <= 4; ++b) {
    const std::string& block = Block(blocks, b);
    upper.push_back(UpperCaseDigits(block));
    StepDigits step = StepDigitsOf(block);
    // No comma before the first block's element, so no list starts with one.
    const char* comma = b == 1 ? "" : ",";
    scales += comma + JsonNumbers(Scales(block));
    steps += comma + JsonNumbers({step.dUz, step.dIz});
    std::string texts;
    std::vector<int> row;
    // As the grid shows them, leading blanks included; and as numbers.
    for (int i = 3; i <= 13; ++i) {
      // Unlike ReadText, the texts keep their leading blanks, and each is escaped through Quote.
      texts += (texts.empty() ? "" : ",") + JsonObject::Quote(ValueText(blocks, b, i));
      row.push_back(ValueNumber(blocks, b, i));
    }
    values += std::string(comma) + "[" + texts + "]";
    numbers += comma + JsonNumbers(row);
  }
  // The record drops every space of ReplyText; ReadText prints it with its spaces.
  std::string record;
  for (char c : session.link.ReplyText) {
    if (c != ' ') record += c;
  }
  JsonObject measured;
  // The measured values form a nested object, inserted unquoted in json by Raw; the product text
  // is inserted unquoted too.
  measured.Number("Ud", blocks.Ud)
      .Number("Id", blocks.Id)
      .Number("P", blocks.P)
      .Number("f", blocks.f)
      .Number("M_Index", session.link.ReplyByte1)
      .Raw("product", ProductText(blocks.Ud, blocks.Id));
  JsonObject json;
  json.Text("port", session.port)
      .Bool("whole", session.link.LastReadExact)
      .Texts("blocks", upper)
      .Text("record", record)
      .Raw("scales", "[" + scales + "]")
      .Raw("steps", "[" + steps + "]")
      .Raw("values", "[" + values + "]")
      .Raw("numbers", "[" + numbers + "]")
      .Raw("measured", measured.Str());
  return json;
}

std::string DifferencesText(const std::vector<Difference>& differences) {
  // An empty list gives the single agreement line; otherwise the count, then one line per byte.
  if (differences.empty()) return "the device holds the file's blocks\n";
  std::string text = std::to_string(differences.size()) + " byte(s) differ:\n";
  for (const Difference& d : differences) {
    text += "  row " + std::to_string(d.row) + " byte " + std::to_string(d.byte) + " (" + d.field +
            "): device " + d.device + ", file " + d.file + "\n";
  }
  return text;
}

// No differences give "[]".
std::string DifferencesJson(const std::vector<Difference>& differences) {
  std::string list;
  for (const Difference& d : differences) {
    JsonObject one;
    one.Number("block", d.row)
        .Number("byte", d.byte)
        .Text("field", d.field)
        .Text("device", d.device)
        .Text("file", d.file);
    list += (list.empty() ? "" : ",") + one.Str();
  }
  return "[" + list + "]";
}

// Bytes 0x20..0x7E pass as they are, the backslash included; every other byte, each byte of a
// UTF-8 letter too, becomes \x and two upper-case hex digits, e.g. 0x1B gives "\x1B".
std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

namespace {

// How many bytes of well-formed UTF-8 for a printable character start at
// `at`: 1 for printable ASCII, 2 to 4 for a longer sequence (C1 controls
// excluded); 0 when the byte there must be escaped.
std::size_t PrintableLength(const std::string& text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c >= 0x20 && c < 0x7F) return 1;
  // The lead byte sets the length: E0..EF take 3, C2..DF take 2; bytes below C2 that are not
  // printable ASCII give 0.
  const std::size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  // A sequence cut off by the end of the text is not taken, so its lead byte is escaped.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    // Each following byte must have the form 10xxxxxx; otherwise only the lead byte is refused,
    // and the rest are looked at on their own.
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  // C2 80..C2 9F encode U+0080..U+009F, the C1 controls, so they are escaped though well-formed.
  const bool c1Control = c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
  return c1Control ? 0 : length;
}

}  // namespace

std::string TerminalText(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    // An escaped byte moves on by one only: for "A" followed by a lone C3 and "B", the output is
    // "A\xC3B".
    const std::size_t length = PrintableLength(text, k);
    if (length == 0) {
      out += Printable(text.substr(k, 1));
      ++k;
    } else {
      out.append(text, k, length);
      k += length;
    }
  }
  return out;
}

std::string JsonObject::Quote(const std::string& text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    // The lead byte sets how many following bytes of the form 10xxxxxx a well-formed sequence
    // needs: three, two or one, and none for bytes below C2.
    int follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    bool utf8 = c >= 0x80 && follow > 0;
    for (int n = 1; utf8 && n <= follow; ++n) {
      utf8 = k + n < text.size() && (static_cast<unsigned char>(text[k + n]) & 0xC0) == 0x80;
    }
    // Quotes and backslashes come first and are escaped with a backslash.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (utf8) {
      // The whole sequence is copied, and k skips its following bytes; the loop's ++k moves past
      // the lead byte.
      out.append(text, k, static_cast<std::size_t>(follow) + 1);
      k += static_cast<std::size_t>(follow);
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// {1000, 5} gives "[1000,5]"; an empty list gives "[]".
std::string JsonNumbers(const std::vector<int>& values) {
  std::string list;
  for (int v : values) list += (list.empty() ? "" : ",") + std::to_string(v);
  return "[" + list + "]";
}

}  // namespace qv::cli
