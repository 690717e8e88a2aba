// The plot window itself: its class, its controls and their places, and what
// they show.
#include "ui/win32/plot_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "ui/messages.h"
#include "ui/win32/control_accessible.h"
#include "ui/win32/main_window.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

// Open registers both class names; a class that is already registered counts as success, so
// reopening the window reuses them.
constexpr wchar_t kPlotWindowClass[] = L"du-vozizir plot window";
constexpr wchar_t kPlotCanvasClass[] = L"du-vozizir plot canvas";

// The 96-DPI layout: the files; a row of file commands (exports at its
// right end); a row of view commands with the channel toggles (the overlay
// at its right end); the canvas; below it the status, the cursors and the
// measurements.
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kRowHeight = 24;
constexpr int kLabelHeight = 16;
constexpr int kFilesHeight = 34;
constexpr int kStatusHeight = 18;
constexpr int kTextsHeight = 104;
// Each channel toggle is this wide plus a gap. LayOut reserves that room for every toggle after
// the view row's left-hand controls: three toggles take 3 × (100 + 6) = 318 units.
constexpr int kToggleWidth = 100;
// For a combo box the height given to MoveWindow also covers its dropped list, so this is the
// list's reach, not the height of the closed box.
constexpr int kComboListHeight = 240;

// A control of a row: its width, and whether it stands at the row's right end.
struct RowPlace {
  // The dialog item id. LayOutRow finds the control through it with GetDlgItem.
  int id;
  int width;
  // Right-hand controls are placed leftwards in array order, so the first such entry ends up
  // rightmost. In kFileRow the Csv button is rightmost, with Svg and then Png to its left.
  bool right;
};
// In 96-DPI units the left-hand controls end at 8 + 630 + 5 × 6 = 668. The right-hand ones need 3
// × 66 = 198, so this row wants a right edge of at least 866.
constexpr RowPlace kFileRow[] = {
    {kPlotOpenButton, 110, false}, {kPlotPageLabel, 60, false},  {kPlotPageCombo, 200, false},
    {kPlotCommaLabel, 100, false}, {kPlotCommaCombo, 160, false}, {kPlotCsvButton, 60, true},
    {kPlotSvgButton, 60, true},    {kPlotPngButton, 60, true},
};
constexpr RowPlace kViewRow[] = {
    {kPlotFitButton, 110, false},
    {kPlotChannelsLabel, 60, false},
    {kPlotOverlayButton, 130, true},
    {kPlotOverlayCheck, 100, true},
};

bool IsCombo(int id) {
  return id == kPlotPageCombo || id == kPlotCommaCombo;
}

bool IsLabel(int id) {
  return id == kPlotPageLabel || id == kPlotCommaLabel || id == kPlotChannelsLabel;
}

// Places the controls of `row` of `window` at `y`: the left-hand ones from
// the left margin, the right-hand ones against `right`, or further right
// where the left-hand ones and `leftExtra` more pixels (the channel toggles)
// need the room. Returns where the left-hand ones end.
template <std::size_t N>
int LayOutRow(HWND window, UINT dpi, const RowPlace (&row)[N], int y, int right, int leftExtra) {
  // The first pass sums each side's widths and gaps to learn where the left-hand controls end. The
  // second pass places the controls.
  const int gap = Scale(kGap, dpi);
  int left = Scale(kMargin, dpi);
  int rightNeeds = 0;
  for (const RowPlace& place : row) {
    (place.right ? rightNeeds : left) += Scale(place.width, dpi) + gap;
  }
  const int leftEnd = left;
  // When the client area is too narrow, `right` is pushed past it, and the right-hand controls run
  // off the edge rather than overlap. For example, the view row with three toggles ends its left
  // side at 8 + 116 + 66 = 190 and needs 318 + 242 = 560 more, so `right` is at least 750.
  right = std::max(right, leftEnd + leftExtra + rightNeeds);
  // Restart from the margin for the placing pass.
  left = Scale(kMargin, dpi);
  for (const RowPlace& place : row) {
    const int width = Scale(place.width, dpi);
    const int height = Scale(IsCombo(place.id)   ? kComboListHeight
                             : IsLabel(place.id) ? kLabelHeight
                                                 : kRowHeight,
                             dpi);
    // A label is centred vertically in the taller row. At 96 DPI that is (24 − 16) / 2 = 4 pixels
    // down.
    const int top = y + (IsLabel(place.id) ? Scale(kRowHeight - kLabelHeight, dpi) / 2 : 0);
    // The reference chooses which running edge this control moves, so a single loop serves both
    // sides.
    int& edge = place.right ? right : left;
    if (place.right) edge -= width;
    MoveWindow(GetDlgItem(window, place.id), edge, top, width, height, FALSE);
    // The left edge moves past the control and a gap; the right edge, already moved by the width,
    // moves one more gap leftwards.
    edge += place.right ? -gap : width + gap;
  }
  // leftEnd includes the trailing gap, so the first toggle starts one gap after the last left-hand
  // control.
  return leftEnd;
}

bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, LPCWSTR cursor, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, cursor);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  // The class keeps no extra bytes. The window procedures keep their object in GWLP_USERDATA
  // instead.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The text is set only when it differs from what the control holds. This keeps repeated Refresh
// calls from raising value-change events for text that did not change.
void SetText(HWND control, const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  // One extra character makes room for the terminator, and the resize keeps only the characters
  // actually copied.
  std::wstring old(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  old.resize(static_cast<size_t>(GetWindowTextW(control, old.data(), static_cast<int>(old.size()))));
  if (old == wide) return;
  SetWindowTextW(control, wide.c_str());
  // Screen readers hear of the new value, not only of a new name.
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace

// No window is made here; hwnd_ stays null until ShowPlot opens one.
Win32PlotWindow::Win32PlotWindow(FileReader read) : read_(std::move(read)) {}

// DestroyWindow runs WM_NCDESTROY through Handle while the object is still alive, and Handle
// clears hwnd_, canvas_ and the toggle list.
Win32PlotWindow::~Win32PlotWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

HWND Win32PlotWindow::Control(int id) const {
  return hwnd_ ? GetDlgItem(hwnd_, id) : nullptr;
}

// The window is created on the first request. If that fails, the request is dropped. The session
// is opened before SetTitle, RebuildChoices and Refresh because all three read from it.
void Win32PlotWindow::ShowPlot(const plot::PlotRequest& request) {
  if (!hwnd_ && !Open()) return;
  path_ = request.path;
  session_.Open(request.text, request.path);
  session_.SetOverlay(request.overlayText, request.overlayPath);
  SetTitle();
  RebuildChoices();
  Refresh();
  // A minimized window is restored; otherwise it is shown normally.
  ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  SetFocus(canvas_);
}

// Both classes must be registered before creation, because CreateControls makes the canvas from
// the canvas class. `this` travels as the creation parameter so the procedures can find the
// object.
bool Win32PlotWindow::Open() {
  const bool registered =
      RegisterWindowClass(kPlotWindowClass, &WindowProc, IDC_ARROW,
                    reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) &&
      RegisterWindowClass(kPlotCanvasClass, &CanvasProc, IDC_CROSS, nullptr);
  if (!registered) return false;
  hwnd_ = CreateWindowExW(0, kPlotWindowClass, Utf8ToWide(text::kPlotWindowTitle).c_str(),
                          WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1100, 760, nullptr,
                          nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  // A DPI of 0 falls back to 96. The window is created at its 96-DPI size and then resized to the
  // scaled size once the DPI is known.
  const UINT dpi = GetDpiForWindow(hwnd_);
  dpi_ = dpi != 0 ? dpi : 96;
  // The fonts must exist before CreateControls, because AddControl hands each control the default
  // font.
  fonts_ = std::make_unique<Win32Fonts>(dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, Scale(1100, dpi_), Scale(760, dpi_),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // LayOut has to run here: WM_SIZE messages during creation skip layout while canvas_ is still
  // null.
  CreateControls();
  LayOut();
  return true;
}

// Controls start with zero size until LayOut places them. The id, passed as the menu handle,
// becomes the control id that GetDlgItem and WM_COMMAND use. The TabProc subclass gets `this` as
// its data.
HWND Win32PlotWindow::AddControl(int id, const wchar_t* className, DWORD style,
                                 const std::string& caption) {
  HWND control = CreateWindowExW(
      0, className, Utf8ToWide(caption).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(FontId::kDefault)),
               FALSE);
  SetWindowSubclass(control, &TabProc, kTabSubclass, reinterpret_cast<DWORD_PTR>(this));
  return control;
}

// Creation order is Z order, and MoveFocus walks Z order as the tab order. So the tab order is
// files, open, page, comma, png, svg, csv, fit, overlay check, overlay button, canvas.
void Win32PlotWindow::CreateControls() {
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD combo = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  // SS_NOPREFIX: a "&" in a path or a channel's name is shown as it is.
  const DWORD display = SS_LEFT | SS_NOPREFIX;
  MakeAccessibleAs(AddControl(kPlotFilesText, WC_STATICW, display, ""), text::kPlotFiles,
                   true);
  AddControl(kPlotOpenButton, WC_BUTTONW, button, text::kPlotOpenFile);
  AddControl(kPlotPageLabel, WC_STATICW, display, text::kPlotPage);
  MakeAccessibleAs(AddControl(kPlotPageCombo, WC_COMBOBOXW, combo, ""), text::kPlotPage, true);
  AddControl(kPlotCommaLabel, WC_STATICW, display, text::kPlotCommaReading);
  HWND comma = AddControl(kPlotCommaCombo, WC_COMBOBOXW, combo, "");
  MakeAccessibleAs(comma, text::kPlotCommaReading, true);
  // OnCommaReading and RebuildChoices cast between a list index and plot::CommaReading, so this
  // entry order must match that enum's values.
  for (const char* entry :
       {text::kPlotCommaAutomatic, text::kPlotCommaDecimal, text::kPlotCommaSeparator}) {
    SendMessageW(comma, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(entry).c_str()));
  }
  AddControl(kPlotPngButton, WC_BUTTONW, button, text::kPlotSavePng);
  AddControl(kPlotSvgButton, WC_BUTTONW, button, text::kPlotSaveSvg);
  AddControl(kPlotCsvButton, WC_BUTTONW, button, text::kPlotSaveCsv);
  AddControl(kPlotFitButton, WC_BUTTONW, button, text::kPlotFitAll);
  AddControl(kPlotChannelsLabel, WC_STATICW, display, text::kPlotChannels);
  AddControl(kPlotOverlayCheck, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, text::kPlotOverlay);
  AddControl(kPlotOverlayButton, WC_BUTTONW, button, text::kPlotOpenOverlay);
  // The canvas is made directly rather than through AddControl, so it has no TabProc subclass;
  // OnCanvasKey handles Tab and Escape for it instead. `this` goes to CanvasProc as its creation
  // parameter.
  canvas_ = CreateWindowExW(WS_EX_CLIENTEDGE, kPlotCanvasClass, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPlotCanvas)),
                            GetModuleHandleW(nullptr), this);
  if (canvas_) MakeAccessibleAs(canvas_, text::kPlotCanvas, true, text::kPlotCanvasHelp);
  // This text sits in the middle of the canvas's place and is shown in the canvas's stead when
  // there is nothing to draw.
  MakeAccessibleAs(AddControl(kPlotNoNumbersText, WC_STATICW, SS_CENTER | SS_NOPREFIX, ""),
                   text::kPlotStatus, true);
  MakeAccessibleAs(AddControl(kPlotStatusText, WC_STATICW, display, ""), text::kPlotStatus,
                   true);
  MakeAccessibleAs(AddControl(kPlotCursorText, WC_STATICW, display, ""), text::kPlotCursors,
                   true);
  MakeAccessibleAs(AddControl(kPlotMeasurementsText, WC_STATICW, display, ""),
                   text::kPlotMeasurements, true);
}

// Rows are stacked from the top, with y advancing past each one. The text area is anchored to the
// bottom, and the canvas takes what remains between them.
void Win32PlotWindow::LayOut() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const auto s = [this](int value) { return Scale(value, dpi_); };
  // Never less than 1, even when the client area is narrower than the two margins.
  const int width = std::max(1, static_cast<int>(client.right) - s(2 * kMargin));
  const int right = s(kMargin) + width;
  int y = s(kMargin);
  MoveWindow(Control(kPlotFilesText), s(kMargin), y, width, s(kFilesHeight), FALSE);
  y += s(kFilesHeight + kGap);
  LayOutRow(hwnd_, dpi_, kFileRow, y, right, 0);
  y += s(kRowHeight + kGap);
  // This is the room for the toggles, so LayOutRow pushes the view row's right-hand controls clear
  // of them.
  const int toggles = static_cast<int>(channelToggles_.size()) * s(kToggleWidth + kGap);
  int x = LayOutRow(hwnd_, dpi_, kViewRow, y, right, toggles);
  for (HWND toggle : channelToggles_) {
    MoveWindow(toggle, x, y, s(kToggleWidth), s(kRowHeight), FALSE);
    x += s(kToggleWidth + kGap);
  }
  y += s(kRowHeight + kGap);
  // The texts keep their place at the bottom, but never start less than 60 units below the rows.
  // For a 700-pixel client at 96 DPI, y is 108, textsTop is max(168, 700 − 136) = 564, and the
  // canvas is 564 − 108 − 6 = 450 tall.
  const int textsTop = std::max(y + s(60), static_cast<int>(client.bottom) -
                                               s(kMargin + kTextsHeight + kStatusHeight + kGap));
  const int canvasHeight = textsTop - y - s(kGap);
  MoveWindow(canvas_, s(kMargin), y, width, canvasHeight, FALSE);
  // Two rows tall, starting one row above the canvas's middle, so it is centred on it.
  MoveWindow(Control(kPlotNoNumbersText), s(kMargin), y + canvasHeight / 2 - s(kRowHeight), width,
             s(2 * kRowHeight), FALSE);
  MoveWindow(Control(kPlotStatusText), s(kMargin), textsTop, width, s(kStatusHeight), FALSE);
  const int textsY = textsTop + s(kStatusHeight + kGap);
  // The cursors get two fifths of the width; the measurements get the rest after one gap.
  const int cursorWidth = width * 2 / 5;
  MoveWindow(Control(kPlotCursorText), s(kMargin), textsY, cursorWidth, s(kTextsHeight), FALSE);
  MoveWindow(Control(kPlotMeasurementsText), s(kMargin) + cursorWidth + s(kGap), textsY,
             width - cursorWidth - s(kGap), s(kTextsHeight), FALSE);
  // Every MoveWindow above passed FALSE, so the whole window is repainted and erased once here.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// The page selector, the overlay switch and the comma reading as the
// session has them now, and the channel toggles of the page shown.
void Win32PlotWindow::RebuildChoices() {
  HWND pages = Control(kPlotPageCombo);
  SendMessageW(pages, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : session_.PageNames()) {
    SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(name).c_str()));
  }
  // The list is refilled from the names each time, and the session's page index becomes the
  // selection.
  SendMessageW(pages, CB_SETCURSEL, session_.Page(), 0);
  // Disabled when there is one page or none.
  EnableWindow(pages, session_.PageCount() > 1);
  HWND overlay = Control(kPlotOverlayCheck);
  EnableWindow(overlay, session_.HasOverlay());
  // Left unchecked without an overlay, whatever the session reports as shown.
  SendMessageW(overlay, BM_SETCHECK,
               session_.HasOverlay() && session_.OverlayShown() ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(Control(kPlotCommaCombo), CB_SETCURSEL, static_cast<WPARAM>(session_.Reading()), 0);
  RebuildChannelToggles();
}

// Ids restart at kPlotFirstChannel, so a toggle's id minus it is the channel's index.
// OnChannelToggled relies on this: id 102 is channel 2.
void Win32PlotWindow::RebuildChannelToggles() {
  for (HWND toggle : channelToggles_) DestroyWindow(toggle);
  channelToggles_.clear();
  // In the tab order the toggles follow the label of the channels.
  HWND after = Control(kPlotChannelsLabel);
  int id = kPlotFirstChannel;
  for (const plot::ChannelEntry& channel : session_.Channels()) {
    HWND toggle = AddControl(id++, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, channel.name);
    // A toggle that fails to be created still uses up its id, so later ids keep matching their
    // channels.
    if (!toggle) continue;
    SendMessageW(toggle, BM_SETCHECK, channel.shown ? BST_CHECKED : BST_UNCHECKED, 0);
    // Each toggle is moved into Z order after the previous one, so MoveFocus reaches the toggles
    // right after the channels label.
    SetWindowPos(toggle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = toggle;
    channelToggles_.push_back(toggle);
  }
  // The number of toggles changes the room the view row needs.
  LayOut();
}

// The texts the session gives for what is shown now, and the picture; with
// no number to draw, the status in the picture's place instead.
void Win32PlotWindow::Refresh() {
  const std::string status = session_.StatusText();
  const bool numbers = session_.HasNumbers();
  SetText(Control(kPlotFilesText), session_.FilesText());
  SetText(Control(kPlotNoNumbersText), numbers ? "" : status);
  SetText(Control(kPlotStatusText), numbers ? status : "");
  SetText(Control(kPlotCursorText), session_.CursorText());
  SetText(Control(kPlotMeasurementsText), session_.MeasurementsText());
  // SW_SHOWNA shows the control without activating it, so the focus stays where it was.
  ShowWindow(Control(kPlotNoNumbersText), numbers ? SW_HIDE : SW_SHOWNA);
  ShowWindow(canvas_, numbers ? SW_SHOWNA : SW_HIDE);
  // The canvas names the page it shows.
  const std::vector<std::string> pages = session_.PageNames();
  // Guards against a page index with no name, such as when there are no pages.
  SetText(canvas_, session_.Page() < pages.size() ? pages[session_.Page()] : "");
  InvalidateRect(canvas_, nullptr, FALSE);
}

// "qv_1.txt — График": the file shown, then what the window is.
void Win32PlotWindow::SetTitle() {
  // The name after the last backslash or slash: "C:\data\a.txt" gives "a.txt". An empty name, or a
  // path ending in a separator, gives the bare title.
  const std::size_t slash = path_.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  const std::string title =
      name.empty() ? text::kPlotWindowTitle : name + " — " + text::kPlotWindowTitle;
  SetWindowTextW(hwnd_, Utf8ToWide(title).c_str());
}

// A page changed from the keyboard of the canvas: the selector and the
// toggles follow.
void Win32PlotWindow::AfterPageChange() {
  // Only the selection moves; the page list itself is unchanged, so RebuildChoices is not needed.
  SendMessageW(Control(kPlotPageCombo), CB_SETCURSEL, session_.Page(), 0);
  RebuildChannelToggles();
}

// Collects the visible, enabled tab stops among the direct children, in Z order.
void Win32PlotWindow::MoveFocus(bool backwards) {
  std::vector<HWND> stops;
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
      stops.push_back(child);
    }
  }
  if (stops.empty()) return;
  HWND focus = GetFocus();
  // IsChild also matches a focus inside a stop's own child windows.
  auto at = std::find_if(stops.begin(), stops.end(),
                         [focus](HWND stop) { return stop == focus || IsChild(stop, focus); });
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(stops.size());
  // With the focus outside every stop, the start is chosen so one step lands on the first stop
  // going forward or the last going back.
  std::ptrdiff_t index = at == stops.end() ? (backwards ? 0 : count - 1) : at - stops.begin();
  // The second modulo keeps the result non-negative: with 5 stops, index 0 going back gives (−1 %
  // 5 + 5) % 5 = 4.
  index = ((index + (backwards ? -1 : 1)) % count + count) % count;
  SetFocus(stops[static_cast<size_t>(index)]);
  // Clearing the hide-focus state lets focus rectangles show after keyboard moves; PaintCanvas
  // checks that state.
  SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// Messages that arrive before WM_NCCREATE find no object and get default handling. From
// WM_NCCREATE on, hwnd_ is set, so Handle can use it during creation. Any other window that
// carries the same object also gets default handling.
LRESULT CALLBACK Win32PlotWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32PlotWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || (self->hwnd_ && self->hwnd_ != hwnd)) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!self->hwnd_) self->hwnd_ = hwnd;
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32PlotWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Only notifications from controls are handled; a zero lParam comes from a menu or an
      // accelerator.
      if (lParam != 0) OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_SIZE:
      // WM_SIZE can arrive during creation, before the controls exist.
      if (canvas_) LayOut();
      return 0;
    case WM_MOUSEWHEEL:
      // OnCanvasWheel itself ignores turns while the pointer is outside the canvas.
      OnCanvasWheel(wParam, lParam);
      return 0;
    case WM_DPICHANGED:
      // HIWORD(wParam) is the new vertical DPI, and lParam points to the suggested window
      // rectangle.
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_ACTIVATE:
      // On activation the focus goes to the canvas unless it is already on one of the window's
      // children.
      if (LOWORD(wParam) != WA_INACTIVE && canvas_ && !IsChild(hwnd_, GetFocus())) {
        SetFocus(canvas_);
      }
      return 0;
    case WM_CLOSE:
      // Closing hides it: the session keeps the plot for the next time.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    // After this the object holds no handles. The destructor destroys nothing more, and a later
    // ShowPlot opens a new window.
    case WM_NCDESTROY: {
      HWND gone = hwnd_;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      canvas_ = nullptr;
      // The toggles are children and are destroyed with the window; only their handles are dropped
      // here.
      channelToggles_.clear();
      return DefWindowProcW(gone, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Fonts and places for the new resolution, at the place the system offers.
void Win32PlotWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  // Every direct child gets the new default font. The window then takes the suggested rectangle
  // and is laid out again, which covers a move that leaves the size unchanged and so sends no
  // WM_SIZE.
  dpi_ = dpi;
  fonts_ = std::make_unique<Win32Fonts>(dpi_);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(FontId::kDefault)),
                 FALSE);
  }
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

// Tab and Shift+Tab move through the controls, as in a dialog; Escape closes
// the window.
LRESULT CALLBACK Win32PlotWindow::TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
  auto* window = reinterpret_cast<Win32PlotWindow*>(self);
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    window->MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return 0;
  }
  // While a combo box's list is dropped, Escape is left to close that list. Controls that are not
  // combo boxes give 0 here, so Escape closes the window from them.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE &&
      SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) == 0) {
    // Posted rather than sent, so the close runs after this key message is done; WM_CLOSE only
    // hides the window.
    PostMessageW(window->hwnd_, WM_CLOSE, 0, 0);
    return 0;
  }
  // The subclass is removed on the control's last message, before that message is passed on.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &TabProc, kTabSubclass);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace qv
