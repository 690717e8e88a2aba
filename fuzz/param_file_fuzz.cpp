// The parameter-file loader on any bytes: it must take exactly the files the
// format allows (judged by the campaign's own reading of the format), take
// their blocks and tail as they stand, name the file it refuses, and what a
// save writes must load back the same. The extension rule runs on the
// bytes as a file name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "campaign/file_judge.h"
#include "files/param_file.h"
#include "fuzz_support.h"
#include "link/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  static const std::string path = fuzz::ScratchFolder() + "set.ini";
  fuzz::WriteWhole(path, bytes);

  const ParamFileRead read = ReadParameterFile(path);
  const bool loaded = !read.failure;
  const campaign::FileVerdict verdict = campaign::JudgeParameterFile(bytes);
  QV_CHECK(loaded == verdict.valid);
  if (loaded) {
    for (size_t b = 0; b < 4; ++b) {
      QV_CHECK(read.blocks[b].size() == 26);
      const RawBlock raw = HexToBytes(read.blocks[b]);
      for (size_t k = 0; k < raw.size(); ++k) QV_CHECK(raw[k] == verdict.blocks[b * 13 + k]);
    }
    QV_CHECK(read.files.ParamFileTail == verdict.tail);
    // A save of what was loaded loads back the same blocks and tail.
    const campaign::FileVerdict again =
        campaign::JudgeParameterFile(ParameterFileText(read.blocks, read.files));
    QV_CHECK(again.valid && again.blocks == verdict.blocks && again.tail == verdict.tail);
  } else {
    QV_CHECK(read.failure->detail == path);
    QV_CHECK(read.failure->kind == FailureKind::BadFileFormat ||
             read.failure->kind == FailureKind::FileOpenFailed);
  }

  const std::string name = bytes.substr(0, 300);
  const std::string withExtension = WithIniExtension(name);
  QV_CHECK(withExtension == name || withExtension == name + ".ini");
  return 0;
}
