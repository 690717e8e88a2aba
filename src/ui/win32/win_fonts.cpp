/*
 * Creates and owns the window's GDI fonts for one resolution. The constructor makes all five fonts
 * at once, sizing each from points with FontHeight. For maps a FontId to one of them, and the
 * destructor deletes them. The main face is chosen once per process by asking GDI whether a face
 * is installed; the dialog face comes from the stock GUI font.
 */
#include "ui/win32/win_fonts.h"

#include <string>

namespace qv {
namespace {

HFONT MakeFont(const wchar_t* face, int points, int weight, UINT dpi) {
  return CreateFontW(FontHeight(points, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

// Returning 0 stops the enumeration at the first match, which is enough to prove the face exists.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // The copy is cut to LF_FACESIZE units, the NUL included.
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// The face of the stock GUI font ("MS Shell Dlg" on Windows).
std::wstring DialogFace() {
  LOGFONTW stock{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock) == 0 ||
      stock.lfFaceName[0] == L'\0') {
    return L"MS Shell Dlg";
  }
  return stock.lfFaceName;
}

}  // namespace

int FontHeight(int points, UINT dpi) {
  // For example, 10 points at 96 DPI gives MulDiv(10, 96, 72) = 13, returned as -13. At 144 DPI it
  // gives -20. The negative sign asks GDI for character height rather than cell height.
  return -MulDiv(points, static_cast<int>(dpi), 72);
}

const wchar_t* MainFontFace() {
  // The vertical-writing variant of a face that comes with some Office
  // versions only; without it Windows would pick an unrelated face.
  static const bool installed = FaceInstalled(L"@Arial Unicode MS");
  return installed ? L"@Arial Unicode MS" : L"Arial";
}

Win32Fonts::Win32Fonts(UINT dpi)
    : main_(MakeFont(MainFontFace(), kMainFontPoints, FW_BOLD, dpi)),
      smallBold_(MakeFont(kSmallFontFace, kSmallFontPoints, FW_BOLD, dpi)),
      smallBold2_(MakeFont(kSmallFontFace, kSmallFontPoints, FW_BOLD, dpi)),
      small_(MakeFont(kSmallFontFace, kSmallFontPoints, FW_NORMAL, dpi)),
      dialog_(MakeFont(DialogFace().c_str(), kDialogFontPoints, FW_NORMAL, dpi)) {}

Win32Fonts::~Win32Fonts() {
  // CreateFontW gives null on failure, so those entries are skipped.
  for (HFONT font : {main_, smallBold_, smallBold2_, small_, dialog_}) {
    if (font) DeleteObject(font);
  }
}

HFONT Win32Fonts::For(FontId id) const {
  switch (id) {
    case FontId::kMain:
      return main_;
    case FontId::kSmallBold:
      return smallBold_;
    case FontId::kSmallBold2:
      return smallBold2_;
    case FontId::kSmall:
      return small_;
    case FontId::kDefault:
      break;
  }
  // kDefault, and any id outside the cases above, gets the dialog font.
  return dialog_;
}

}  // namespace qv
