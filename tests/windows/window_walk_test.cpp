// The native window, walked with the Win32 API as assistive technology and
// other programs see it: every control with its class, style bits, place,
// text and font; the client area; the option groups; the tab stops; and the
// same again at 144 DPI, where every pixel of the layout counts 1.5 times.

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>  // before the headers that build on it
#include <oleacc.h>
#include <dbt.h>
// clang-format on

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/window_session.h"
#include "ui/control_table.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/win32/accessible_id.h"
#include "ui/win32/link_accessible.h"
#include "ui/win32/main_window.h"
#include "ui/win32/port_entries.h"
#include "ui/win32/wide_text.h"
#include "windows/accessible_hearing.h"
#include "windows/window_test_support.h"

namespace qv::test {
namespace {

struct Expected {
  const wchar_t* className;
  DWORD typeBits;  // the kind's type in the low bits of the style
  DWORD typeMask;
  bool tabStop;
};

// What each kind of control must be, in Windows' own terms.
Expected ExpectedFor(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::kPushButton:
      return {
          L"Button",
          static_cast<DWORD>(spec.Has(style::kDefaultOutline) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
          BS_TYPEMASK, true};
    case ControlKind::kFrame:
      return {L"Button", BS_GROUPBOX, BS_TYPEMASK, false};
    case ControlKind::kOptionButton:
      return {L"Button", BS_AUTORADIOBUTTON, BS_TYPEMASK, true};
    case ControlKind::kComboBox:
      return {L"ComboBox", CBS_DROPDOWNLIST, 3, true};
    case ControlKind::kHyperlink:
      return {L"Static", SS_OWNERDRAW, SS_TYPEMASK, false};
    case ControlKind::kStaticText:
      break;
  }
  return {L"Static", static_cast<DWORD>(spec.Has(style::kCentred) ? SS_CENTER : SS_LEFT),
          SS_TYPEMASK, false};
}

int PointsFor(FontId font) {
  switch (font) {
    case FontId::kMain:
      return 10;
    case FontId::kSmallBold:
    case FontId::kSmallBold2:
    case FontId::kSmall:
      return 9;
    case FontId::kDefault:
      break;
  }
  return 8;
}

void ExpectFont(HWND control, const ControlSpec& spec, UINT dpi) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr) << spec.number;
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(font, sizeof(lf), &lf), 0) << spec.number;
  EXPECT_EQ(lf.lfHeight, -MulDiv(PointsFor(spec.font), static_cast<int>(dpi), 72)) << spec.number;
  const std::wstring face = lf.lfFaceName;
  switch (spec.font) {
    case FontId::kMain:
      EXPECT_TRUE(face == L"@Arial Unicode MS" || face == L"Arial") << spec.number;
      EXPECT_EQ(lf.lfWeight, FW_BOLD) << spec.number;
      break;
    case FontId::kSmallBold:
    case FontId::kSmallBold2:
      EXPECT_EQ(face, L"Times New Roman") << spec.number;
      EXPECT_EQ(lf.lfWeight, FW_BOLD) << spec.number;
      break;
    case FontId::kSmall:
      EXPECT_EQ(face, L"Times New Roman") << spec.number;
      EXPECT_EQ(lf.lfWeight, FW_NORMAL) << spec.number;
      break;
    case FontId::kDefault:
      EXPECT_EQ(lf.lfWeight, FW_NORMAL) << spec.number;
      break;
  }
}

void ExpectControl(HWND control, const ControlSpec& spec, bool firstOfGroup, UINT dpi) {
  const Expected want = ExpectedFor(spec);
  EXPECT_EQ(ClassName(control), want.className) << spec.number;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
  EXPECT_EQ(style & want.typeMask, want.typeBits) << spec.number;
  EXPECT_EQ((style & WS_TABSTOP) != 0, want.tabStop) << spec.number;
  EXPECT_EQ((style & WS_GROUP) != 0, firstOfGroup) << spec.number;
  EXPECT_NE(style & WS_VISIBLE, 0u) << spec.number;
  // The port list hands its scroll bar, border and edge on to the parts it
  // draws itself.
  if (spec.kind != ControlKind::kComboBox) {
    EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, spec.Has(style::kSunken)) << spec.number;
  }
  if (spec.kind == ControlKind::kHyperlink) {
    EXPECT_NE(style & SS_NOTIFY, 0u);
  }

  const RECT place = PlaceInParent(control);
  EXPECT_EQ(place.left, Scale(spec.x, dpi)) << spec.number;
  EXPECT_EQ(place.top, Scale(spec.y, dpi)) << spec.number;
  EXPECT_EQ(place.right - place.left, Scale(spec.width, dpi)) << spec.number;
  EXPECT_EQ(place.bottom - place.top, Scale(spec.height, dpi)) << spec.number;
  EXPECT_EQ(WindowText(control), Utf8ToWide(spec.caption)) << spec.number;
  ExpectFont(control, spec, dpi);
}

// The window as the table describes it, at a resolution.
void ExpectWindow(HWND window, UINT dpi) {
  EXPECT_EQ(WindowText(window), L"du-vozizir");
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const DWORD frame = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
  EXPECT_EQ(style & frame, frame);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scale(744, dpi));
  EXPECT_EQ(client.bottom, Scale(688, dpi));

  std::vector<int> groupStarts;
  for (const auto& group : OptionGroups()) groupStarts.push_back(group.front());
  EXPECT_EQ(groupStarts, (std::vector<int>{26, 57}));

  // Creation order is the order of the windows among their siblings.
  const std::vector<HWND> children = Children(window);
  ASSERT_EQ(children.size(), 178u);
  for (const ControlSpec& spec : ControlTable()) {
    HWND control = children[static_cast<size_t>(spec.number)];
    ASSERT_EQ(GetDlgCtrlID(control), spec.number);
    const bool first = spec.number == 26 || spec.number == 57;
    ExpectControl(control, spec, first, dpi);
  }

  // The open port list reaches 350 pixels below the box's top, 15 per entry,
  // with a vertical scroll bar.
  HWND combo = children[ctl::kPortCombo];
  RECT box{};
  GetWindowRect(combo, &box);
  RECT dropped{};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - box.top, Scale(350, dpi));
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), Scale(15, dpi));
}

// Notes the controls the window reports.
struct RaisedControls : WindowEvents {
  void ControlChosen(int control) override { controls.push_back(control); }
  void CloseAsked() override {}
  bool StopKeyPressed() override { return false; }
  void PortListOpening() override {}
  void PortsChanged() override { ++portChanges; }
  void PlotAsked() override { ++plotAsked; }
  std::vector<int> controls;
  int portChanges = 0;
  int plotAsked = 0;
};

class WindowWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_REQUIRE_DESKTOP();
    window_ = BuildMainWindow();
    ASSERT_NE(window_, nullptr);
    window_->SetEvents(&recorded_);
  }
  RaisedControls recorded_;
  std::vector<int>& raised = recorded_.controls;
  std::unique_ptr<Win32Window> window_;
};

TEST_F(WindowWalk, EveryControlAsTheTableSays) {
  ASSERT_EQ(window_->Dpi(), 96u) << "the prefix's resolution is not 96 DPI";
  ExpectWindow(window_->Handle(), 96);
  EXPECT_TRUE(IsWindowVisible(window_->Handle()));
  EXPECT_FALSE(IsZoomed(window_->Handle()) || IsIconic(window_->Handle()));
}

TEST_F(WindowWalk, ReLaidForAnotherResolution) {
  // Wine never sends WM_DPICHANGED; this is what its handler does.
  window_->ApplyDpi(144, nullptr);
  ExpectWindow(window_->Handle(), 144);
  window_->ApplyDpi(96, nullptr);
  ExpectWindow(window_->Handle(), 96);
}

TEST_F(WindowWalk, OptionGroupsKeepTheirOwnChoice) {
  HWND window = window_->Handle();
  for (int n : {26, 27, 28, 29, 57, 61, 67}) {
    EXPECT_EQ(SendMessageW(window_->Control(n), BM_GETCHECK, 0, 0), BST_UNCHECKED) << n;
  }
  Click(window_->Control(27));
  Click(window_->Control(61));
  Click(window_->Control(29));
  DrainMessages(window);
  EXPECT_EQ(raised, (std::vector<int>{27, 61, 29}));
  EXPECT_EQ(SendMessageW(window_->Control(27), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(window_->Control(29), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(window_->Control(61), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// More ports than the open list holds: it scrolls.
TEST_F(WindowWalk, LongPortListScrolls) {
  HWND combo = window_->Control(ctl::kPortCombo);
  for (int n = 1; n <= 55; ++n) window_->display().AddPortEntry("COM" + std::to_string(n));
  window_->display().SelectPortEntry(0);
  EXPECT_EQ(window_->display().SelectedPortEntry(), "COM1");
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof(parts);
  ASSERT_TRUE(GetComboBoxInfo(combo, &parts));
  EXPECT_NE(GetWindowLongW(parts.hwndList, GWL_STYLE) & WS_VSCROLL, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The open list shows each port with what the system tells of it, as wide as
// the longest; the selection, what is opened and the combo's value stay the
// name.
TEST_F(WindowWalk, OpenPortListShowsDescriptionsBesideTheNames) {
  HWND combo = window_->Control(ctl::kPortCombo);
  Win32Display& display = window_->display();
  const RECT before = PlaceInParent(combo);
  display.AddDescribedPortEntry("COM7", "USB Serial (1a2b:3c4d, SN0001)");
  display.AddDescribedPortEntry("COM12", "");
  display.AddDescribedPortEntry("COM4", "Standard Serial over Bluetooth link (COM4)");
  display.SelectPortEntry(2);
  EXPECT_EQ(display.SelectedPortEntry(), "COM4");
  EXPECT_EQ(ChosenPortName(combo), L"COM4");
  display.SelectPortEntry(0);
  EXPECT_EQ(display.SelectedPortEntry(), "COM7");

  // What the list holds is what it shows and what the system's objects read.
  const std::wstring described[] = {L"COM7 \u2014 USB Serial (1a2b:3c4d, SN0001)", L"COM12",
                                    L"COM4 \u2014 Standard Serial over Bluetooth link (COM4)"};
  HDC dc = GetDC(combo);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PortEntryText(combo, i), described[i]);
    SIZE extent{};
    GetTextExtentPoint32W(dc, described[i].c_str(), static_cast<int>(described[i].size()), &extent);
    EXPECT_GT(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), extent.cx) << i;
  }
  ReleaseDC(combo, dc);
  // The closed box keeps its place and width.
  const RECT after = PlaceInParent(combo);
  EXPECT_EQ(after.right - after.left, before.right - before.left);

  display.ClearPortEntries();
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), after.right - after.left);
}

// A serial port plugged in or pulled out (Windows tells every top-level
// window; Wine never does, so the test sends what Windows would) refills the
// list through the session, with no click; the chosen entry stays chosen.
// Other devices change nothing.
TEST_F(WindowWalk, PortListFollowsPortsComingAndGoing) {
  HWND window = window_->Handle();
  auto tell = [&](WPARAM event, DWORD type) {
    DEV_BROADCAST_PORT_W port{};
    port.dbcp_size = sizeof(port);
    port.dbcp_devicetype = type;
    SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&port));
  };
  tell(DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT);
  tell(DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT);
  tell(DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME);
  tell(DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_PORT);
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  EXPECT_EQ(recorded_.portChanges, 2);

  WindowSession session(window_->display(), *window_);
  std::vector<std::string> system = {"COM3", "COM7"};
  struct Refill : SessionActions {
    bool Control(int) override { return true; }
    void CloseRequest() override {}
    void PortListOpening() override { refill(); }
    void Shutdown() override {}
    std::function<void()> refill;
  } actions;
  Display& display = session.display();
  actions.refill = [&] {
    const std::string chosen = display.SelectedPortEntry();
    display.ClearPortEntries();
    for (const std::string& name : system) display.AddPortEntry(name);
    for (size_t i = 0; i < system.size(); ++i) {
      if (system[i] == chosen) display.SelectPortEntry(static_cast<int>(i));
    }
  };
  session.SetActions(&actions);
  actions.refill();
  display.SelectPortEntry(1);
  system = {"COM3", "COM5", "COM7"};
  tell(DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT);
  EXPECT_EQ(SendMessageW(window_->Control(ctl::kPortCombo), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(display.SelectedPortEntry(), "COM7");
  EXPECT_TRUE(raised.empty());
}

// A window smaller than the layout (a small screen at a high scale) scrolls
// its client area: every control can be brought into view, by the bar, the
// wheel or the Tab key, and each keeps its size and its place relative to
// the others. At the layout's size nothing scrolls.
TEST_F(WindowWalk, ClientAreaScrollsWhenTheWindowIsSmallerThanTheLayout) {
  HWND window = window_->Handle();
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  RECT outer{};
  GetWindowRect(window, &outer);
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + barWidth,
               outer.bottom - outer.top - 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL);
  RECT client{};
  GetClientRect(window, &client);
  auto inView = [&](int control) {
    const RECT place = PlaceInParent(window_->Control(control));
    return place.top >= 0 && place.bottom <= client.bottom;
  };
  auto atPlaces = [&] {
    const POINT offset = window_->ScrollOffset();
    for (const ControlSpec& spec : ControlTable()) {
      const RECT place = PlaceInParent(window_->Control(spec.number));
      EXPECT_EQ(place.left, spec.x - offset.x) << spec.number;
      EXPECT_EQ(place.top, spec.y - offset.y) << spec.number;
      EXPECT_EQ(place.right - place.left, spec.width) << spec.number;
    }
  };
  const int bottom[] = {ctl::kClearButton, ctl::kOscillogramButton6, ctl::kDumpDisplay};
  for (int control : bottom) EXPECT_FALSE(inView(control)) << control;

  SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(window_->ScrollOffset().y, 688 - client.bottom);
  for (int control : bottom) EXPECT_TRUE(inView(control)) << control;
  atPlaces();

  SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(window_->ScrollOffset().y, 0);
  SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(window_->ScrollOffset().y, 60);
  SendMessageW(window, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(window_->ScrollOffset().y, 40);
  atPlaces();

  SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
  SetForegroundWindow(window);
  SetFocus(window_->Control(ctl::kReadButton));
  for (int i = 0; i < 40 && GetFocus() != window_->Control(ctl::kClearButton); ++i) {
    PressTab(*window_, false);
  }
  ASSERT_EQ(GetFocus(), window_->Control(ctl::kClearButton));
  EXPECT_TRUE(inView(ctl::kClearButton));
  atPlaces();

  // Back to the layout's size: scrolled back, no bar.
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window_->ScrollOffset().y, 0);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  ExpectWindow(window, 96);
}

// Every push button, option button and the port list, in creation order;
// moving the focus selects nothing and changes no button's look.
TEST_F(WindowWalk, TabGoesThroughTheStopsInCreationOrder) {
  std::vector<int> stops;
  std::vector<DWORD> styles;
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind == ControlKind::kPushButton || spec.kind == ControlKind::kOptionButton ||
        spec.kind == ControlKind::kComboBox) {
      stops.push_back(spec.number);
    }
  }
  ASSERT_EQ(stops.size(), 33u);
  for (int n = 0; n < ctl::kControlCount; ++n) {
    styles.push_back(static_cast<DWORD>(GetWindowLongW(window_->Control(n), GWL_STYLE)));
  }
  SetForegroundWindow(window_->Handle());
  SetFocus(window_->Handle());

  std::vector<int> forward;
  for (size_t i = 0; i <= stops.size(); ++i) {
    PressTab(*window_, false);
    forward.push_back(GetDlgCtrlID(GetFocus()));
  }
  std::vector<int> expected = stops;
  expected.push_back(stops.front());  // and round again
  EXPECT_EQ(forward, expected);

  std::vector<int> backward;
  for (size_t i = 0; i < 3; ++i) {
    PressTab(*window_, true);
    backward.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(backward,
            (std::vector<int>{stops.back(), stops[stops.size() - 2], stops[stops.size() - 3]}));

  EXPECT_TRUE(raised.empty());
  for (int n = 0; n < ctl::kControlCount; ++n) {
    const DWORD now = static_cast<DWORD>(GetWindowLongW(window_->Control(n), GWL_STYLE));
    EXPECT_EQ(now & ~static_cast<DWORD>(WS_VISIBLE),
              styles[static_cast<size_t>(n)] & ~static_cast<DWORD>(WS_VISIBLE))
        << n;
    if (ControlTable()[static_cast<size_t>(n)].kind == ControlKind::kOptionButton) {
      EXPECT_EQ(SendMessageW(window_->Control(n), BM_GETCHECK, 0, 0), BST_UNCHECKED) << n;
    }
  }
}

// A long text comes in parts, each converted straight into the clipboard's
// memory; the last part may run past the size. Parts that run out early leave
// the clipboard as it was.
TEST_F(WindowWalk, ClipboardTakesEightBitTextWholeOrInParts) {
  Win32Display& display = window_->display();
  display.SetClipboard(
      "Correct \xB9"
      "1\nEnd_Oscillog");
  EXPECT_EQ(ClipboardText(window_->Handle()), L"Correct \u21161\nEnd_Oscillog");

  const std::vector<std::string_view> parts = {"\xC0\xFF", " \x80", "\xB9;9\nrest"};
  std::size_t next = 0;
  display.SetClipboardInParts(7, [&] { return parts[next++]; });
  EXPECT_EQ(ClipboardText(window_->Handle()), L"\u0410\u044F \u0402\u2116;9");

  next = 0;
  display.SetClipboardInParts(
      20, [&] { return next < parts.size() ? parts[next++] : std::string_view(); });
  EXPECT_EQ(ClipboardText(window_->Handle()), L"\u0410\u044F \u0402\u2116;9");
}

// Chooses the first entry of every context menu this process opens, from
// another thread while the window's thread is in the menu; counts them.
class MenuChooser {
 public:
  MenuChooser() : thread_([this] { Watch(); }) {}
  ~MenuChooser() {
    done_ = true;
    thread_.join();
  }
  int Opened() const { return opened_; }

 private:
  void Watch() {
    HWND last = nullptr;
    while (!done_) {
      HWND menu = FindWindowW(L"#32768", nullptr);
      DWORD process = 0;
      if (menu) GetWindowThreadProcessId(menu, &process);
      if (menu && menu != last && process == GetCurrentProcessId() && IsWindowVisible(menu)) {
        last = menu;
        ++opened_;
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
      }
      if (!menu || !IsWindowVisible(menu)) last = nullptr;
      Sleep(20);
    }
  }
  std::atomic<bool> done_{false};
  std::atomic<int> opened_{0};
  std::thread thread_;
};

// F7 and the one entry of the context menu of an oscillogram button or the
// USB Window ask for the plot; elsewhere the right button opens no menu.
TEST_F(WindowWalk, F7AndTheContextMenuAskForThePlot) {
  PostMessageW(window_->Control(ctl::kReadButton), WM_KEYDOWN, VK_F7, 1);
  window_->HandlePendingInput();
  EXPECT_EQ(recorded_.plotAsked, 1);

  MenuChooser chooser;
  const auto rightClick = [&](int control) {
    RECT place{};
    GetWindowRect(window_->Control(control), &place);
    const POINT at{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    SendMessageW(window_->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_->Handle()),
                 MAKELPARAM(at.x, at.y));
    DrainMessages(window_->Handle());
  };
  rightClick(ctl::kOscillogramButton1 + 1);
  rightClick(ctl::kDumpDisplay);
  rightClick(ctl::kReadButton);
  EXPECT_EQ(chooser.Opened(), 2);
  EXPECT_EQ(recorded_.plotAsked, 3);
  EXPECT_TRUE(raised.empty());
}

// The self-painted link is announced as a link with its text, and its
// default action is the click's. (The object WM_GETOBJECT hands out, asked in
// this process; the test below reaches it from another.)
TEST_F(WindowWalk, LinkIsALinkToAssistiveTechnology) {
  HWND link = window_->Control(ctl::kHomeLink);
  IAccessible* object = CreateLinkAccessible(link, window_->Handle(), Win32Window::kLinkActivate);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  EXPECT_EQ(object->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_LINK);
  BSTR name = nullptr;
  EXPECT_EQ(object->get_accName(self, &name), S_OK);
  EXPECT_EQ(std::wstring(name ? name : L""), WindowText(link));
  EXPECT_FALSE(WindowText(link).empty());
  SysFreeString(name);

  EXPECT_EQ(object->accDoDefaultAction(self), S_OK);
  DrainMessages(window_->Handle());
  EXPECT_EQ(raised, (std::vector<int>{ctl::kHomeLink}));
  object->Release();
}

// A screen reader's view: another process walks the window's controls
// through AccessibleObjectFromWindow. Wine's own objects call every control a
// "client" and know no "checked", so names, values and visibility are what
// is checked.
constexpr char kWalkedWindow[] = "QV_WINDOW_TO_WALK";

// What the second process hears of the values the first one shows.
void WalkAsAScreenReader(HWND window) {
  struct Case {
    int control;
    const wchar_t* name;
    const wchar_t* value;  // nullptr: whatever the system says
  };
  const Case cases[] = {
      {ctl::kBlockOption1, L"A_Index 0", nullptr},
      {ctl::kBlockOption4, L"A_Index 3", nullptr},
      {ctl::kPortCombo, L"Com", L"COM7"},  // the name alone, not its description
      {ctl::kUdDisplay, L"Ud", L" 395"},
      {ctl::kIdDisplay, L"Id", L""},
      {ctl::kSentCountDisplay, L"R:", L""},
      {ctl::kConstantGridFirst + 1, L"Sc_Id, Index 0", L"2500"},
      {ctl::kAdjustmentGridFirst + 11 * 3 + 10, L"Iz_A, A_Index 3", L"     255"},
      {ctl::kReadButton, L"Read", nullptr},
      {ctl::kFieldOptionFirst, L"R_0", nullptr},
      {1, L"From USB: ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const Heard heard = Hear(GetDlgItem(window, c.control));
    ASSERT_EQ(heard.found, S_OK);
    EXPECT_EQ(heard.name, c.name);
    if (c.value) {
      EXPECT_EQ(heard.value, c.value);
    }
    EXPECT_EQ(heard.state & STATE_SYSTEM_INVISIBLE, 0);
  }

  const Heard link = Hear(GetDlgItem(window, ctl::kHomeLink));
  ASSERT_EQ(link.found, S_OK);
  EXPECT_EQ(link.role, ROLE_SYSTEM_LINK);
  EXPECT_EQ(link.name, Utf8ToWide(text::kHomeLinkCaption));

  // Decorations are silent; everything else that shows something is heard.
  for (const ControlSpec& spec : ControlTable()) {
    SCOPED_TRACE(spec.number);
    if (spec.kind == ControlKind::kFrame) continue;  // shows nothing
    const Heard heard = Hear(GetDlgItem(window, spec.number));
    ASSERT_EQ(heard.found, S_OK);
    if (IsDecoration(spec.number)) {
      EXPECT_EQ(heard.name + heard.value, L"");
      EXPECT_NE(heard.state & STATE_SYSTEM_INVISIBLE, 0);
    } else {
      EXPECT_NE(heard.name, L"");
    }
  }
}

// The first process shows the window with a few values and answers its
// messages; a second run of this program walks it.
TEST(ScreenReaderInAnotherProcess, HearsEveryControlThatShowsSomething) {
  QV_REQUIRE_DESKTOP();
  if (!RunningUnderWine()) GTEST_SKIP() << "walks the window from a second process under Wine";
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  if (const char* walked = std::getenv(kWalkedWindow)) {
    const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(walked)));
    ASSERT_TRUE(IsWindow(window));
    WalkAsAScreenReader(window);
  } else {
    std::unique_ptr<Win32Window> window = BuildMainWindow();
    ASSERT_NE(window, nullptr);
    Win32Display& display = window->display();
    display.SetText(ctl::kUdDisplay, " 395");
    display.AddDescribedPortEntry("COM7", "USB Serial (1a2b:3c4d, SN0001)");
    display.SelectPortEntry(0);
    display.SetText(ctl::kConstantGridFirst + 1, "2500");
    display.SetText(ctl::kAdjustmentGridFirst + 11 * 3 + 10, "     255");
    const auto handle = reinterpret_cast<uintptr_t>(window->Handle());
    EXPECT_EQ(RunSelfAnsweringWindows("ScreenReaderInAnotherProcess.*", kWalkedWindow,
                                      std::to_string(handle)),
              0);
  }
  CoUninitialize();
}

// The window under a session: while a long action runs (an oscillogram
// button's), the window takes its input when asked: Escape, the same button,
// "Exit" and the close box ask it to stop; "Exit", the close box and other
// clicks are handed over, in order, after it.
TEST_F(WindowWalk, InputDuringALongAction) {
  HWND window = window_->Handle();
  HWND running = window_->Control(ctl::kOscillogramButton1);
  struct Case {
    const char* what;
    std::function<void()> input;
    bool stops;
    std::vector<int> after;  // events handled after the action (-1: the close box)
  };
  const Case cases[] = {
      {"Escape", [&] { PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1); }, true, {}},
      {"same button", [&] { PostMessageW(running, BM_CLICK, 0, 0); }, true, {}},
      {"Exit",
       [&] { PostMessageW(window_->Control(ctl::kExitButton), BM_CLICK, 0, 0); },
       true,
       {ctl::kExitButton}},
      {"close box", [&] { PostMessageW(window, WM_CLOSE, 0, 0); }, true, {-1}},
      {"Read",
       [&] { PostMessageW(window_->Control(ctl::kReadButton), BM_CLICK, 0, 0); },
       false,
       {ctl::kReadButton}},
  };
  for (const Case& c : cases) {
    WindowSession session(window_->display(), *window_);
    struct Actions : SessionActions {
      bool Control(int control) override { return during(control); }
      void CloseRequest() override { handled.push_back(-1); }
      void PortListOpening() override {}
      void Shutdown() override {}
      std::function<bool(int)> during;
      std::vector<int> handled;
    } actions;
    session.SetActions(&actions);
    bool stopped = false;
    actions.during = [&](int control) {
      if (control != ctl::kOscillogramButton1) {
        actions.handled.push_back(control);
        return true;
      }
      c.input();
      // As a capture asks: again and again, for a while.
      const DWORD start = GetTickCount();
      while (!stopped && GetTickCount() - start < 300) {
        stopped = session.display().StopRequested();
        Sleep(1);
      }
      return true;
    };
    Click(running);
    DrainMessages(window);
    EXPECT_EQ(stopped, c.stops) << c.what;
    EXPECT_EQ(actions.handled, c.after) << c.what;
  }
}

// Wine takes the screen's resolution from the prefix's LogPixels when a
// process starts: a second run of this program at 144 DPI.
TEST(WindowAt144Dpi, EveryControlScaledByOneAndAHalf) {
  QV_REQUIRE_DESKTOP();
  if (std::getenv("QV_WINDOW_TEST_AT_144")) {
    ASSERT_EQ(GetDpiForSystem(), 144u);
    std::unique_ptr<Win32Window> window = BuildMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Dpi(), 144u);
    ExpectWindow(window->Handle(), 144);
    return;
  }
  if (!RunningUnderWine()) GTEST_SKIP() << "sets the resolution of a Wine prefix";
  EXPECT_EQ(RunSelfAtDpi(144, "WindowAt144Dpi.*", "QV_WINDOW_TEST_AT_144"), 0);
}

}  // namespace
}  // namespace qv::test
