#include "files/param_file.h"

#include <array>
#include <string_view>
#include <utility>

#include "files/file_io.h"
#include "ui/messages.h"

namespace qv {

namespace {

// Lines end at CR, LF or CR LF, so files edited on any system read the same.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // The next line without its end; the empty text at the end of the file.
  std::string_view ReadLine() {
    if (AtEnd()) return {};
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
      std::string_view line = text_.substr(pos_);
      pos_ = text_.size();
      return line;
    }
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The device takes any 13 bytes, so a line that is not exactly a block would
// end up in its settings as zeros or garbage: such files are refused whole.
bool IsBlockText(std::string_view line) {
  if (line.size() != 26) return false;
  for (char c : line) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

void ShowFileError(Display& display, const char* text) {
  display.ShowMessage(text::kErrorTitle, text, MessageIcon::None);
}

}  // namespace

bool LoadParameterFile(const std::string& fileName, BlockState& blocks, ParamFileState& files,
                       Display& display) {
  // A failed load must not leave the previous file's notes to be written
  // under blocks they did not come with.
  files.ParamFileTail.clear();

  std::string bytes;
  switch (fileio::ReadWholeFile(fileName, kMaxParamFileBytes, bytes)) {
    case fileio::ReadStatus::Ok:
      break;
    case fileio::ReadStatus::CannotOpen:
      ShowFileError(display, text::kFileOpenFailed);
      return false;
    case fileio::ReadStatus::TooLarge:
      ShowFileError(display, text::kBadFileFormat);
      return false;
  }

  LineReader reader(bytes);
  reader.ReadLine();  // the ruler: whatever it says, it carries no data

  std::array<std::string_view, 4> lines;
  for (std::string_view& line : lines) {
    line = reader.ReadLine();
    if (!IsBlockText(line)) {
      ShowFileError(display, text::kBadFileFormat);
      return false;
    }
  }

  std::string tail;
  while (!reader.AtEnd()) {
    tail += reader.ReadLine();
    tail += '\r';
  }

  for (std::size_t i = 0; i < lines.size(); ++i) blocks.Blocks[i] = std::string(lines[i]);
  blocks.BlocksKnownGood = true;
  files.ParamFileTail = std::move(tail);
  return true;
}

std::string ParameterFileText(const BlockState& blocks, const ParamFileState& files) {
  std::string text;
  text.reserve(5 * 27 + files.ParamFileTail.size());
  text += ParamFileHeader;
  text += '\r';
  for (const std::string& block : blocks.Blocks) {
    text += block;
    text += '\r';
  }
  text += files.ParamFileTail;
  return text;
}

bool SaveParameterFile(const std::string& fileName, const BlockState& blocks,
                       const ParamFileState& files, Display& display) {
  if (!fileio::ReplaceWholeFile(fileName, ParameterFileText(blocks, files))) {
    ShowFileError(display, text::kFileSaveFailed);
    return false;
  }
  return true;
}

std::string WithIniExtension(const std::string& name) {
  const std::size_t separator = name.find_last_of("\\/");
  const std::size_t dot = name.find_last_of('.');
  const bool dotInLastPart =
      dot != std::string::npos && (separator == std::string::npos || dot > separator);
  if (!dotInLastPart || dot + 1 == name.size()) return name + ".ini";
  return name;
}

}  // namespace qv
