// The plot window under Wine: opened from a plot request, driven through its
// controls and its canvas as a user would, its exports read back, and its
// controls heard as assistive technology hears them. The GDI painter and the
// PNG writer are checked pixel by pixel on a small draw list.

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>  // before the headers that build on it
#include <objbase.h>
#include <oleacc.h>
#include <wincodec.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "ui/messages.h"
#include "ui/win32/gdi_painter.h"
#include "ui/win32/plot_window.h"
#include "ui/win32/png_export.h"
#include "ui/win32/wide_text.h"
#include "windows/accessible_hearing.h"
#include "windows/window_test_support.h"

namespace qv::test {
namespace {

// Two sections of three channels named before the first one, as the
// simulated device sends them; the first long enough to zoom into.
std::string Capture() {
  std::string text = "qv oscillogram 3\r\nChannels: t Ud Id\r\nCorrect 1 of 2\r\n";
  for (int t = 0; t < 200; ++t) {
    text += std::to_string(t) + " " + std::to_string(870 + (t * 7) % 40) + " " +
            std::to_string(990 + (t * 13) % 120) + "\r\n";
  }
  text += "End_Oscillog\r\nCorrect 2 of 2\r\n";
  text += "0 860 980\r\n1 862 985\r\n2 1500 990\r\n3 861 970\r\nEnd_Oscillog\r\n";
  return text;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A PNG file read back through Windows' imaging components: 0x00RRGGBB
// pixels, rows top down; empty when it does not decode.
Pixels DecodePng(const std::filesystem::path& path) {
  Pixels pixels;
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              __uuidof(IWICImagingFactory), reinterpret_cast<void**>(&factory)))) {
    return pixels;
  }
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  UINT width = 0, height = 0;
  if (SUCCEEDED(factory->CreateDecoderFromFilename(path.wstring().c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR,
                                      WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height))) {
    std::vector<std::uint32_t> values(static_cast<size_t>(width) * height);
    if (SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                        reinterpret_cast<BYTE*>(values.data())))) {
      for (std::uint32_t& value : values) value &= 0x00FFFFFFu;
      pixels = {static_cast<int>(width), static_cast<int>(height), std::move(values)};
    }
  }
  for (IUnknown* used : {static_cast<IUnknown*>(converter), static_cast<IUnknown*>(frame),
                         static_cast<IUnknown*>(decoder), static_cast<IUnknown*>(factory)}) {
    if (used) used->Release();
  }
  return pixels;
}

std::uint32_t At(const Pixels& pixels, int x, int y) {
  return pixels.values[static_cast<size_t>(y) * pixels.width + x];
}

class ComThread : public ::testing::Test {
 protected:
  void SetUp() override { com_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    if (SUCCEEDED(com_)) CoUninitialize();
  }
  std::filesystem::path TempFile(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("qv-plot-" + std::to_string(GetCurrentProcessId()) + "-" + name);
  }

 private:
  HRESULT com_ = E_FAIL;
};

// A draw list whose every kind of step lands on known pixels, painted into
// memory and written as PNG: the colours keep their order (red stays red)
// and the steps their places, through GDI and through the encoder.
using PainterAndPng = ComThread;

TEST_F(PainterAndPng, StepsLandOnTheirPixelsAndSurviveThePngFile) {
  plot::DrawList list;
  list.width = 40;
  list.height = 30;
  list.background = {255, 255, 255};
  list.items.push_back(plot::Box{{2, 2, 10, 8}, {200, 0, 0}, true, {}, false});
  list.items.push_back(plot::Line{{0, 20}, {39, 20}, {0, 0, 255}, 1, false});
  list.items.push_back(plot::Polyline{{{20, 2}, {20, 15}, {35, 15}}, {0, 160, 0}, 1});
  const Pixels painted = RenderDrawList(list);
  ASSERT_EQ(painted.width, 40);
  ASSERT_EQ(painted.height, 30);
  struct Case {
    int x, y;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {5, 5, 0xC80000},   // inside the box
      {30, 20, 0x0000FF}, // on the line
      {20, 8, 0x00A000},  // on the trace's first leg
      {28, 15, 0x00A000}, // on its second leg
      {30, 5, 0xFFFFFF},  // background
  };
  for (const Case& c : cases) EXPECT_EQ(At(painted, c.x, c.y), c.colour) << c.x << "," << c.y;

  const std::filesystem::path file = TempFile("painter.png");
  ASSERT_TRUE(WritePng(WideToUtf8(file.wstring()), painted));
  const Pixels decoded = DecodePng(file);
  std::filesystem::remove(file);
  ASSERT_EQ(decoded.width, 40);
  ASSERT_EQ(decoded.height, 30);
  EXPECT_EQ(decoded.values, painted.values);
  EXPECT_FALSE(WritePng(WideToUtf8(TempFile("missing-folder").wstring()) + "\\x.png", painted));
}

// Where the ink of one label lies: the smallest box around every pixel
// that is not the background.
RECT InkOf(const plot::Label& label) {
  plot::DrawList list;
  list.width = 120;
  list.height = 120;
  list.items.push_back(label);
  const Pixels pixels = RenderDrawList(list);
  RECT ink{pixels.width, pixels.height, -1, -1};
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (At(pixels, x, y) == 0xFFFFFF) continue;
      ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
             std::max<LONG>(ink.right, x), std::max<LONG>(ink.bottom, y)};
    }
  }
  return ink;
}

// A label stands on its baseline at its anchor: after it (Start), around it
// (Middle) or before it (End); a vertical one reads upwards from it.
TEST(GdiPainter, LabelsStandWhereTheirAnchorSays) {
  const plot::Point at{60, 60};
  const RECT start = InkOf({at, "Ud 870", {0, 0, 0}, plot::Anchor::Start, 14, false});
  EXPECT_GE(start.left, 59);
  EXPECT_LT(start.top, 60);
  EXPECT_LE(start.bottom, 61);  // no descender in the text
  const RECT middle = InkOf({at, "Ud 870", {0, 0, 0}, plot::Anchor::Middle, 14, false});
  EXPECT_LT(middle.left, 60);
  EXPECT_GT(middle.right, 60);
  const RECT end = InkOf({at, "Ud 870", {0, 0, 0}, plot::Anchor::End, 14, false});
  EXPECT_LE(end.right, 61);
  const RECT up = InkOf({at, "Ud 870", {0, 0, 0}, plot::Anchor::Start, 14, true});
  EXPECT_LE(up.bottom, 61);
  EXPECT_LT(up.top, 30);  // the text runs upwards
  EXPECT_LE(up.right, 61);  // its letters stand to the left of the baseline
  EXPECT_GT(up.bottom - up.top, up.right - up.left);
}

class PlotWindowTest : public ComThread {
 protected:
  void SetUp() override {
    ComThread::SetUp();
    QV_REQUIRE_DESKTOP();
    window_ = std::make_unique<Win32PlotWindow>([this](const std::string& path) {
      read_.push_back(path);
      return PlotFileRead{plot::PlotRequest{Capture(), path, "", ""}, std::nullopt};
    });
  }
  void TearDown() override {
    window_.reset();
    ComThread::TearDown();
  }

  void Show(const std::string& text, const std::string& path = "C:\\qv\\qv_3.txt") {
    window_->ShowPlot(plot::PlotRequest{text, path, "", ""});
    DrainMessages(window_->Handle());
  }
  HWND Control(int id) { return window_->Control(id); }
  std::wstring Text(int id) { return WindowText(Control(id)); }
  std::vector<HWND> Toggles() {
    std::vector<HWND> toggles;
    for (int id = kPlotFirstChannel; Control(id); ++id) toggles.push_back(Control(id));
    return toggles;
  }
  // What the canvas is asked to paint at its size now.
  plot::DrawList Picture() {
    RECT client{};
    GetClientRect(Control(kPlotCanvas), &client);
    return window_->session().Frame(client.right, client.bottom);
  }
  void Key(WPARAM key) {
    SendMessageW(Control(kPlotCanvas), WM_KEYDOWN, key, 1);
    DrainMessages(window_->Handle());
  }

  std::unique_ptr<Win32PlotWindow> window_;
  std::vector<std::string> read_;
};

std::size_t Traces(const plot::DrawList& list) {
  std::size_t count = 0;
  for (const plot::Item& item : list.items) count += std::holds_alternative<plot::Polyline>(item);
  return count;
}

// Opening: the window appears only when asked, titled by the file, with a
// page per section and a toggle per channel, and every page reachable from
// the selector and from the canvas's keys.
TEST_F(PlotWindowTest, OpensOnAPlotRequestWithPagesAndChannels) {
  EXPECT_EQ(window_->Handle(), nullptr);  // never opens by itself
  Show(Capture());
  ASSERT_NE(window_->Handle(), nullptr);
  EXPECT_TRUE(IsWindowVisible(window_->Handle()));
  EXPECT_EQ(WindowText(window_->Handle()), Utf8ToWide(std::string("qv_3.txt — ") +
                                                       text::kPlotWindowTitle));
  EXPECT_NE(Text(kPlotFilesText).find(L"qv_3.txt"), std::wstring::npos);
  EXPECT_EQ(SendMessageW(Control(kPlotPageCombo), CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(Control(kPlotPageCombo), CB_GETCURSEL, 0, 0), 0);
  const std::vector<plot::ChannelEntry> channels = window_->session().Channels();
  const std::vector<HWND> toggles = Toggles();
  ASSERT_EQ(toggles.size(), channels.size());
  ASSERT_FALSE(toggles.empty());
  for (std::size_t k = 0; k < toggles.size(); ++k) {
    EXPECT_EQ(WindowText(toggles[k]), Utf8ToWide(channels[k].name));
    EXPECT_EQ(SendMessageW(toggles[k], BM_GETCHECK, 0, 0), BST_CHECKED);
  }
  EXPECT_TRUE(IsWindowVisible(Control(kPlotCanvas)));
  EXPECT_FALSE(IsWindowVisible(Control(kPlotNoNumbersText)));
  EXPECT_GT(Traces(Picture()), 0u);

  // Page Down on the canvas: the selector follows.
  Key(VK_NEXT);
  EXPECT_EQ(window_->session().Page(), 1u);
  EXPECT_EQ(SendMessageW(Control(kPlotPageCombo), CB_GETCURSEL, 0, 0), 1);
  // The selector: the session follows.
  SendMessageW(Control(kPlotPageCombo), CB_SETCURSEL, 0, 0);
  SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(kPlotPageCombo, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Control(kPlotPageCombo)));
  EXPECT_EQ(window_->session().Page(), 0u);

  // Closing hides it; the next request shows it again.
  SendMessageW(window_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_->Handle()));
  Show(Capture());
  EXPECT_TRUE(IsWindowVisible(window_->Handle()));
}

TEST_F(PlotWindowTest, AChannelToggleHidesItsTrace) {
  Show(Capture());
  const std::vector<HWND> toggles = Toggles();
  ASSERT_FALSE(toggles.empty());
  const std::size_t before = Traces(Picture());
  Click(toggles[0]);
  DrainMessages(window_->Handle());
  EXPECT_FALSE(window_->session().Channels()[0].shown);
  EXPECT_EQ(SendMessageW(toggles[0], BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_LT(Traces(Picture()), before);
  Click(toggles[0]);
  DrainMessages(window_->Handle());
  EXPECT_TRUE(window_->session().Channels()[0].shown);
  EXPECT_EQ(Traces(Picture()), before);
}

// The mouse on the canvas: a click sets a cursor (its text changes), the
// wheel zooms about the pointer and a drag pans (the measurements over the
// visible span change), Home shows all again.
TEST_F(PlotWindowTest, MouseAndKeysOnTheCanvas) {
  Show(Capture());
  HWND canvas = Control(kPlotCanvas);
  RECT client{};
  GetClientRect(canvas, &client);
  const plot::Rect area = Picture().plotArea;
  const int x = static_cast<int>(area.x + area.width * 0.6);
  const int y = static_cast<int>(area.y + area.height / 2);
  const std::wstring noCursor = Text(kPlotCursorText);
  SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_NE(Text(kPlotCursorText), noCursor);
  EXPECT_EQ(Text(kPlotCursorText), Utf8ToWide(window_->session().CursorText()));

  const std::wstring allOfIt = Text(kPlotMeasurementsText);
  POINT at{static_cast<LONG>(area.x + 2), y};
  ClientToScreen(canvas, &at);
  for (int notch = 0; notch < 4; ++notch) {
    SendMessageW(canvas, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(at.x, at.y));
  }
  const std::wstring zoomed = Text(kPlotMeasurementsText);
  EXPECT_NE(zoomed, allOfIt);
  // A drag to the left moves the span to later samples.
  SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 60, y));
  SendMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(x - 60, y));
  EXPECT_NE(Text(kPlotMeasurementsText), zoomed);
  Key(VK_HOME);
  EXPECT_EQ(Text(kPlotMeasurementsText), allOfIt);
}

// A capture without a single number says so where the picture would be.
TEST_F(PlotWindowTest, NoNumbersIsSaidInsteadOfAnEmptyFrame) {
  Show("qv oscillogram 2\r\nnothing measured\r\n");
  EXPECT_FALSE(window_->session().HasNumbers());
  EXPECT_FALSE(IsWindowVisible(Control(kPlotCanvas)));
  EXPECT_TRUE(IsWindowVisible(Control(kPlotNoNumbersText)));
  EXPECT_FALSE(Text(kPlotNoNumbersText).empty());
  EXPECT_EQ(Text(kPlotNoNumbersText), Utf8ToWide(window_->session().StatusText()));
}

// The exports: PNG of the canvas as shown, SVG and CSV as the session makes
// them.
TEST_F(PlotWindowTest, ExportsWriteTheirFiles) {
  Show(Capture());
  const std::filesystem::path png = TempFile("plot.png");
  ASSERT_TRUE(window_->ExportPng(WideToUtf8(png.wstring())));
  const std::string bytes = ReadBytes(png);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const Pixels decoded = DecodePng(png);
  std::filesystem::remove(png);
  RECT client{};
  GetClientRect(Control(kPlotCanvas), &client);
  EXPECT_EQ(decoded.width, client.right);
  EXPECT_EQ(decoded.height, client.bottom);
  EXPECT_EQ(decoded.values, RenderDrawList(Picture()).values);

  const std::filesystem::path csv = TempFile("plot.csv");
  ASSERT_TRUE(window_->ExportText(WideToUtf8(csv.wstring()), window_->session().Csv()));
  EXPECT_EQ(ReadBytes(csv), window_->session().Csv());
  std::filesystem::remove(csv);
}

// Every control but the captions is named for assistive technology; the
// texts that change are values under a fixed name.
TEST_F(PlotWindowTest, EveryControlIsNamed) {
  Show(Capture());
  for (HWND child : Children(window_->Handle())) {
    const int id = GetDlgCtrlID(child);
    if (id == kPlotNoNumbersText) continue;  // hidden while there are numbers
    EXPECT_FALSE(Hear(child).name.empty()) << id;
  }
  struct Case {
    int id;
    const char* name;
  };
  const Case named[] = {
      {kPlotPageCombo, text::kPlotPage},         {kPlotCommaCombo, text::kPlotCommaReading},
      {kPlotCanvas, text::kPlotCanvas},      {kPlotFilesText, text::kPlotFiles},
      {kPlotCursorText, text::kPlotCursors},  {kPlotMeasurementsText, text::kPlotMeasurements},
      {kPlotStatusText, text::kPlotStatus},  {kPlotOpenButton, text::kPlotOpenFile},
      {kPlotPngButton, text::kPlotSavePng},    {kPlotOverlayCheck, text::kPlotOverlay},
  };
  for (const Case& c : named) {
    EXPECT_EQ(Hear(Control(c.id)).name, Utf8ToWide(c.name)) << c.id;
  }
  EXPECT_NE(Hear(Control(kPlotFilesText)).value.find(L"qv_3.txt"), std::wstring::npos);
  EXPECT_EQ(Hear(Control(kPlotMeasurementsText)).value,
            Utf8ToWide(window_->session().MeasurementsText()));
  EXPECT_EQ(Hear(Control(kPlotPageCombo)).value,
            Utf8ToWide(window_->session().PageNames().front()));
}

// Tab goes round the controls that take the focus, the canvas among them.
TEST_F(PlotWindowTest, TabReachesTheCanvasAndTheToggles) {
  Show(Capture());
  std::vector<HWND> reached;
  for (int step = 0; step < 30; ++step) {
    SendMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    reached.push_back(GetFocus());
  }
  const auto reaches = [&](HWND control) {
    return std::find(reached.begin(), reached.end(), control) != reached.end();
  };
  EXPECT_TRUE(reaches(Control(kPlotCanvas)));
  EXPECT_TRUE(reaches(Control(kPlotPageCombo)) || !IsWindowEnabled(Control(kPlotPageCombo)));
  EXPECT_TRUE(reaches(Control(kPlotCsvButton)));
  EXPECT_TRUE(reaches(Toggles().front()));
  EXPECT_FALSE(reaches(Control(kPlotFilesText)));
}

// A capture as the simulated device sends it: three sections of waves of Ud
// and Id, each row "t Ud Id"; `shift` moves the waves (a capture before an
// adjustment).
std::string WaveCapture(double shift) {
  constexpr double kPi = 3.14159265358979323846;
  std::string text = "qv oscillogram 3\r\nChannels: t Ud Id\r\nSamples: 600, 1 ms apart\r\n";
  for (int section = 1; section <= 3; ++section) {
    text += "Correct " + std::to_string(section) + " of 3\r\n";
    for (int t = 0; t < 600; ++t) {
      const double phase = 2 * kPi * t / 150 + section + shift;
      text += std::to_string(t) + " " + std::to_string(std::lround(870 + 35 * std::sin(phase))) +
              " " + std::to_string(std::lround(990 + 120 * std::sin(phase - 0.6))) + "\r\n";
    }
    text += "End_Oscillog\r\n";
  }
  return text;
}

// The picture of the window in the README and the guide, taken from the
// screen as Wine shows it: run by hand with --gtest_also_run_disabled_tests
// and QV_PLOT_PICTURE naming the PNG file to write.
TEST_F(PlotWindowTest, DISABLED_PictureOfTheWindow) {
  const char* out = std::getenv("QV_PLOT_PICTURE");
  ASSERT_NE(out, nullptr) << "QV_PLOT_PICTURE names the picture to write";
  window_->ShowPlot(plot::PlotRequest{WaveCapture(0), "C:\\qv\\qv_3.txt", WaveCapture(0.5),
                                      "C:\\qv\\qv_3.txt"});
  HWND hwnd = window_->Handle();
  RECT outer{0, 0, 1040, 700};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE, 0);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_SHOWWINDOW);
  DrainMessages(hwnd);
  HWND canvas = Control(kPlotCanvas);
  const plot::Rect area = Picture().plotArea;
  const int y = static_cast<int>(area.y + area.height / 2);
  for (const auto& [x, shift] : {std::pair{area.x + area.width * 0.3, false},
                                 std::pair{area.x + area.width * 0.55, true}}) {
    const LPARAM at = MAKELPARAM(static_cast<int>(x), y);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(canvas, WM_LBUTTONUP, 0, at);
  }
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  for (int k = 0; k < 20; ++k) {
    DrainMessages(hwnd);
    Sleep(50);
  }
  // The client area: on Xvfb no window manager draws a frame around it.
  RECT place{};
  GetClientRect(hwnd, &place);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&place), 2);
  plot::DrawList none;
  none.width = place.right - place.left;
  none.height = place.bottom - place.top;
  Pixels shot = RenderDrawList(none);  // a bitmap of the window's size
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, shot.width, shot.height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, place.left, place.top, SRCCOPY);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(info.bmiHeader), shot.width, -shot.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SelectObject(memory, old);
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(shot.height), shot.values.data(), &info,
            DIB_RGB_COLORS);
  for (std::uint32_t& value : shot.values) value &= 0x00FFFFFFu;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(WritePng(out, shot));
}

}  // namespace
}  // namespace qv::test
