#include "files/param_file.h"

#include <string_view>

#include "files/file_io.h"
#include "link/hex.h"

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

// The device takes any 13 bytes, so a line that is not exactly a block would
// end up in its settings as zeros or garbage: such files are refused whole.
bool IsBlockText(std::string_view line) {
  if (line.size() != 26) return false;
  for (char c : line) {
    if (HexDigitValue(c) < 0) return false;
  }
  return true;
}

ParamFileRead Refused(FailureKind kind, const std::string& fileName) {
  ParamFileRead read;
  read.failure = Failure{kind, fileName};
  return read;
}

}  // namespace

ParamFileRead ReadParameterFile(const std::string& fileName) {
  std::string bytes;
  switch (fileio::ReadWholeFile(fileName, kMaxParamFileBytes, bytes)) {
    case fileio::ReadStatus::Ok:
      break;
    case fileio::ReadStatus::CannotOpen:
      return Refused(FailureKind::FileOpenFailed, fileName);
    case fileio::ReadStatus::TooLarge:
      return Refused(FailureKind::BadFileFormat, fileName);
  }

  LineReader reader(bytes);
  reader.ReadLine();  // the ruler: whatever it says, it carries no data

  ParamFileRead read;
  for (std::string& block : read.blocks) {
    const std::string_view line = reader.ReadLine();
    if (!IsBlockText(line)) return Refused(FailureKind::BadFileFormat, fileName);
    block = std::string(line);
  }
  while (!reader.AtEnd()) {
    read.files.ParamFileTail += reader.ReadLine();
    read.files.ParamFileTail += '\r';
  }
  return read;
}

std::string ParameterFileText(const BlockTexts& blocks, const ParamFileState& files) {
  std::string text;
  text.reserve(5 * 27 + files.ParamFileTail.size());
  text += ParamFileHeader;
  text += '\r';
  for (const std::string& block : blocks) {
    text += block;
    text += '\r';
  }
  text += files.ParamFileTail;
  return text;
}

std::optional<Failure> WriteParameterFile(const std::string& fileName, const BlockTexts& blocks,
                                          const ParamFileState& files) {
  if (!fileio::ReplaceWholeFile(fileName, ParameterFileText(blocks, files))) {
    return Failure{FailureKind::FileSaveFailed, fileName};
  }
  return std::nullopt;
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
