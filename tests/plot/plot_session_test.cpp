/*
 * Drives PlotSession the way a window does: open a capture text under a file name, choose a page,
 * ask for a frame at window pixels, then move cursors, zoom, pan, press keys and hide channels,
 * and read back the status, cursor, measurement and file texts, the CSV and the draw list. Pointer
 * positions are always computed from the plot area of a window frame. The frame is called again
 * after a zoom or page change before pointer positions are read against the new view.
 */
#include "plot/plot_session.h"

#include <gtest/gtest.h>

#include <string>

#include "plot/palette.h"
#include "plot/plot_texts.h"

namespace qv::plot {
namespace {

// `rows` rows "t;a;b" with t = i/10, a = i, b = 1000 * (i even).
std::string Rows(int rows) {
  // For example, i = 300 gives the line "30.0;300;1000" and i = 301 gives "30.1;301;0".
  std::string text;
  for (int i = 0; i < rows; ++i) {
    text += std::to_string(i / 10) + "." + std::to_string(i % 10) + ";" + std::to_string(i) + ";" +
            (i % 2 ? "0" : "1000") + "\n";
  }
  return text;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PlotSession, NamesTheCaptureAndTheSectionFileOfThePageShown) {
  PlotSession session;
  // Two sections, each opened by a Correct line and closed by an End_Oscillog line.
  const std::string capture = "Correct\n1;2\nEnd_Oscillog\nCorrect\n3;4\nEnd_Oscillog";
  session.Open(capture, "/data/qv_3.txt");
  // Page 1 is the second section. The expected section file keeps the capture's folder and is
  // named qv_1(1).txt here, just as it is for the qv_1.txt capture below.
  session.ShowPage(1);
  EXPECT_EQ(session.FilesText(), std::string(text::kCaptureFile) + "/data/qv_3.txt\n" +
                                     text::kSectionFile + "/data/qv_1(1).txt");
  session.Open("Correct\n1;2\nEnd_Oscillog", "C:\\data\\qv_1(2).txt");  // a section file itself
  EXPECT_EQ(session.FilesText(), std::string(text::kCaptureFile) + "C:\\data\\qv_1(2).txt");
  session.Open("1;2\n", "qv_4.txt");  // no sections: the capture alone
  EXPECT_EQ(session.FilesText(), std::string(text::kCaptureFile) + "qv_4.txt");
  // Oscillogram 1's capture: its first section's file has its name.
  session.Open(capture, "qv_1.txt");
  // Before any page is chosen, only the capture line is listed.
  EXPECT_EQ(session.FilesText(), std::string(text::kCaptureFile) + "qv_1.txt");
  session.ShowPage(1);
  EXPECT_EQ(session.FilesText(),
            std::string(text::kCaptureFile) + "qv_1.txt\n" + text::kSectionFile + "qv_1(1).txt");
}

TEST(PlotSession, SaysWhatItSkippedOrThatThereIsNothingToPlot) {
  PlotSession session;
  // Three lines give a skipped count of 2. The status is kLinesSkipped followed by the bare count.
  session.Open("title\n1 2\nSamples: 1\n", "a.txt");
  EXPECT_EQ(session.StatusText(), std::string(text::kLinesSkipped) + "2");
  session.Open("no numbers here\n", "b.txt");
  EXPECT_FALSE(session.HasNumbers());
  EXPECT_EQ(session.StatusText(), text::kNoNumbers);
  // With nothing to plot, the frame holds only the message label and no axes.
  const DrawList frame = session.Frame(400, 300);
  ASSERT_EQ(frame.items.size(), 1u);
  EXPECT_EQ(std::get<Label>(frame.items[0]).text, text::kNoNumbers);
}

// The cursor snaps to the nearest sample; zooming keeps the sample under the
// pointer where it is; panning stops at the ends; a page change resets.
TEST(PlotSession, ZoomPanAndCursorsFollowThePointer) {
  PlotSession session;
  session.Open("Channels: t a b\nCorrect\n" + Rows(1001) +
                   "End_Oscillog\nCorrect\n0;1;1\n1;2;2\nEnd_Oscillog",
               "qv_1.txt");
  const Rect area = session.Frame(1000, 500).plotArea;
  session.Svg(300, 200);  // an export at another size leaves the window's pixels alone
  // The 1001 rows put t from 0 to 100 in steps of 0.1, so 0.3 of the width is t = 30.
  const double pointer = area.x + area.width * 0.3;  // t = 30
  // The offset is 0.00004 × 100 = 0.004 in t, well under half the 0.1 step, so the cursor snaps to
  // row 300: a = 300 and b = 1000 because 300 is even.
  session.SetCursor(0, pointer + area.width * 0.00004);
  EXPECT_TRUE(Has(session.CursorText(), "t = 30; a = 300; b = 1000")) << session.CursorText();

  // A factor of 0.01 narrows the span from 100 to 1 and keeps t = 30 under the pointer.
  session.ZoomAt(pointer, 0.01);
  session.Frame(1000, 500);
  session.SetCursor(1, pointer);
  EXPECT_TRUE(Has(session.CursorText(), "2: t = 30;")) << session.CursorText();
  session.SetCursor(1, pointer + area.width * 0.02);  // 0.02 of a span of 1: t = 30.02
  EXPECT_TRUE(Has(session.CursorText(), "2: t = 30; a = 300")) << session.CursorText();
  // Row 305 against cursor 1 on row 300: Δt = 0.5, 1/Δt = 2, and a differs by 305 - 300 = 5.
  session.SetCursor(1, pointer + area.width * 0.5);  // t = 30.5
  EXPECT_TRUE(Has(session.CursorText(),
                  "\xCE\x94t = 0.5; 1/\xCE\x94t = 2; \xCE\x94"
                  "a = 5"))
      << session.CursorText();

  session.PanBy(1e9);  // far right: stops at the start
  session.SetCursor(0, area.x);
  EXPECT_TRUE(Has(session.CursorText(), "1: t = 0;")) << session.CursorText();

  // The page change also drops the zoom. With the second section's rows at t = 0 and t = 1, the
  // right edge reads the last row, t = 1 and a = 2.
  session.Key(PlotKey::NextPage);
  EXPECT_EQ(session.Page(), 1u);
  EXPECT_EQ(session.CursorText(), text::kNoCursor);
  session.Frame(1000, 500);
  session.SetCursor(0, area.x + area.width);
  EXPECT_TRUE(Has(session.CursorText(), "t = 1; a = 2")) << session.CursorText();
}

TEST(PlotSession, CursorKeysStartInTheMiddleAndStepBySample) {
  PlotSession session;
  // With a single value per line there is one channel, named 1, drawn against the sample index n.
  session.Open("5\n6\n7\n8\n9\n", "x.txt");  // one channel on the sample index
  // With five samples the first key press puts the cursor in the middle, at n = 2, where the value
  // is 7.
  session.Key(PlotKey::CursorRight);
  EXPECT_EQ(session.CursorText(), std::string(text::kCursor) + "1: n = 2; 1 = 7");
  session.Key(PlotKey::CursorRight);
  session.Key(PlotKey::CursorRight);
  session.Key(PlotKey::CursorRight);  // stops at the last sample
  EXPECT_EQ(session.CursorText(), std::string(text::kCursor) + "1: n = 4; 1 = 9");
  session.Key(PlotKey::CursorLeft);
  EXPECT_EQ(session.CursorText(), std::string(text::kCursor) + "1: n = 3; 1 = 8");
}

TEST(PlotSession, CursorDifferencesKeepTheDigitsOfTheValues) {
  PlotSession session;
  // Decimal commas are read as points. The expected difference is 14.38 - 14.73 = -0.35, written
  // with the values' two decimals rather than any float noise.
  session.Open("t;a\n0;14,73\n1;14,38\n", "x.txt");
  const Rect area = session.Frame(600, 400).plotArea;
  session.SetCursor(0, area.x);
  session.SetCursor(1, area.x + area.width);
  EXPECT_TRUE(Has(session.CursorText(),
                  "\xCE\x94t = 1; 1/\xCE\x94t = 1; \xCE\x94"
                  "a = -0.35"))
      << session.CursorText();
}

TEST(PlotSession, MeasuresTheVisibleSpanOfTheShownChannels) {
  PlotSession session;
  // Column b holds 1000 on the 51 even rows from 0 to 100 and 0 on the 50 odd rows. The mean is
  // 51000/101 = 504.95 and the rms is 1000·sqrt(51/101) ≈ 710.599. Hidden channel a is left out.
  session.Open("t;a;b\n" + Rows(101), "x.txt");
  session.SetChannelShown(0, false);
  EXPECT_EQ(session.MeasurementsText(), std::string("b: ") + text::kMinimum + " 0; " +
                                            text::kMaximum + " 1000; " + text::kMean + " 504.95; " +
                                            text::kRms + " 710.599; " + text::kPeakToPeak +
                                            " 1000");
  session.Frame(1000, 500);
  session.SetChannelShown(0, true);
  session.ZoomAt(0, 0.001);  // left of the traces: as far in as it goes, four samples wide
  const std::string text = session.MeasurementsText();
  // Only the visible rows are measured, so a's maximum is 4 rather than 100.
  EXPECT_TRUE(Has(text, std::string("a: ") + text::kMinimum + " 0; " + text::kMaximum + " 4;"))
      << text;
}

TEST(PlotSession, ExportsTheRowsAndMeasurementsAsCsvWithDecimalPoints) {
  PlotSession session;
  session.Open("t;U \"1\";I,2\n0;870,5;-1\n0,5;990,25;\n", "x.txt");
  EXPECT_EQ(session.Csv(),
            "t,\"U \"\"1\"\"\",\"I,2\"\r\n"
            "0,870.5,-1\r\n"
            "0.5,990.25,\r\n"
            "\r\n" +
                std::string(text::kMinimum) + ",870.5,-1\r\n" + text::kMaximum + ",990.25,-1\r\n" +
                text::kMean + ",930.375,-1\r\n" + text::kRms + ",932.299660114708,1\r\n" +
                text::kPeakToPeak + ",119.75,0\r\n");
}

// Ranges more than ten times apart get a right axis; the overlay is drawn
// in lighter colours behind, and not when hidden.
TEST(PlotSession, FrameHasASecondAxisAndTheOverlayInLighterColours) {
  PlotSession session;
  // Ud spans about 900 to 1000 and Id spans 1 to 3, far more than ten times apart, so Id gets the
  // right-hand axis. Start-anchored labels beyond the plot area's right edge show that axis.
  session.Open("t Ud Id\n0 1000 1\n1 900 2\n2 950 3\n", "new.txt");
  session.SetOverlay("t Ud Id\n0 990 1\n1 910 2\n2 940 4\n", "old.txt");
  // Counts the items of a draw list that satisfy the predicate.
  auto count = [](const DrawList& list, auto predicate) {
    std::size_t n = 0;
    for (const Item& item : list.items) n += predicate(item);
    return n;
  };
  const DrawList frame = session.Frame(800, 400);
  const double right = frame.plotArea.x + frame.plotArea.width;
  EXPECT_GT(count(frame,
                  [&](const Item& i) {
                    auto* label = std::get_if<Label>(&i);
                    return label && label->at.x > right && label->anchor == Anchor::Start;
                  }),
            1u);
  // Only the overlay's first channel uses the lighter form of colour 0, so exactly one such
  // polyline means the overlay was drawn.
  auto tinted = [](const Item& i) {
    auto* line = std::get_if<Polyline>(&i);
    return line && line->color == Lighter(ChannelColor(0));
  };
  EXPECT_EQ(count(frame, tinted), 1u);
  session.SetOverlayShown(false);
  EXPECT_EQ(count(session.Frame(800, 400), tinted), 0u);
}

}  // namespace
}  // namespace qv::plot
