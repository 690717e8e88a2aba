#include "ui/failure_text.h"

#include "ui/messages.h"

namespace qv {

WindowText WindowMessage(const Failure& failure) {
  const std::string& detail = failure.detail;
  switch (failure.kind) {
    case FailureKind::NoLink:
      return {"", text::kNoLink, MessageIcon::Error};
    case FailureKind::PortOpenFailed:
      return {"", text::kPortOpenFailed + detail + ".", MessageIcon::Error};
    case FailureKind::NoDeviceAnswer:
      return {text::kErrorTitle, text::kNoDeviceAnswer, MessageIcon::Error};
    // The file dialogs' failures name no file: the user just chose it.
    case FailureKind::FileOpenFailed:
      return {text::kErrorTitle, text::kFileOpenFailed, MessageIcon::None};
    case FailureKind::BadFileFormat:
      return {text::kErrorTitle, text::kBadFileFormat, MessageIcon::None};
    case FailureKind::FileSaveFailed:
      return {text::kErrorTitle, text::kFileSaveFailed, MessageIcon::None};
    case FailureKind::CreateFileFailed:
      return {"", text::kCreateFileFailed + detail, MessageIcon::Error};
    case FailureKind::WriteFileFailed:
      return {"", text::kWriteFileFailed + detail, MessageIcon::Error};
    // The box does not say why; qvctl's line does.
    case FailureKind::JournalFailed:
      return {text::kErrorTitle, text::kJournalFailed, MessageIcon::Error};
    case FailureKind::GuideOpenFailed:
      return {"", text::kGuideOpenFailed + detail, MessageIcon::Error};
    case FailureKind::PlotFileReadFailed:
      return {"", text::kPlotFileReadFailed + detail, MessageIcon::Error};
    case FailureKind::PlotFileTooLarge:
      return {"", text::kPlotFileTooLarge + detail, MessageIcon::Error};
    // Nothing failed: the user is told why no plot opens.
    case FailureKind::NoCaptureToPlot:
      return {"", text::kNoCaptureToPlot, MessageIcon::None};
  }
  return {"", "", MessageIcon::Error};
}

}  // namespace qv
