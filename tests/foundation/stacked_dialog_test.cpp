// The stacked-page framework: the order of its callbacks, keys from a page's
// controls handed to the owner, and the frame's strips painting and cutting
// the windows.
#include <commctrl.h>

#include <string>
#include <vector>

#include "StackedDialog.h"
#include "StackedPage.h"
#include "dialogs_channel_ids.h"
#include "skin_test_bitmaps.h"
#include "skinned_window_fixture.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

// With the parent's colour these are all different, so one pixel tells which layer shows at a
// point.
constexpr COLORREF kStrip = RGB(200, 60, 40);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBack = RGB(30, 160, 90);

// Writes each callback with the page's id, such as "show 320", into the log of the dialog that
// made it. Pages and dialog share that one list, so it holds the order of calls between them. The
// log is only pointed to and has to outlive the page.
class LoggingPage : public TStackedPage {
 public:
  LoggingPage(UINT id, CWnd* parent, std::vector<std::string>* log) : TStackedPage(id, parent), m_id(id), m_log(log) {}
  void OnPageShow() override { Log("show"); }
  void OnPageHide() override { Log("hide"); }
  void OnPageCreate() override { Log("create"); }
  void OnPageDestroy() override { Log("destroy"); }

 private:
  void Log(const char* what) { m_log->push_back(std::string(what) + " " + std::to_string(m_id)); }
  UINT m_id;
  std::vector<std::string>* m_log;
};

// Pages 320 and 182 exist; other ids are never added.
class LoggingDialog : public TStackedDialog {
 public:
  explicit LoggingDialog(CWnd* parent) : TStackedDialog(IDC_CHANNEL_PLACEHOLDER, IDD_CHANNEL_WINDOW, parent) {}
  std::vector<std::string> log;
  std::vector<MSG> keys;

 protected:
  TStackedPage* CreatePage(UINT id) override { return new LoggingPage(id, this, &log); }
  void OnPageChanged(UINT id, BOOL shown) override {
    log.push_back("changed " + std::to_string(id) + (shown ? " TRUE" : " FALSE"));
  }
  // Keys that reach the owner's queue are kept (and not navigated with).
  BOOL PreTranslateMessage(MSG* msg) override {
    const UINT m = msg->message;
    // Only keys addressed to the dialog itself are kept. A key typed in a page's list carries the
    // list's handle and passes on to the base, so keys fills only when the framework has handed
    // the key to the owner.
    if (msg->hwnd == m_hWnd && (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP)) {
      keys.push_back(*msg);
      return TRUE;
    }
    return TStackedDialog::PreTranslateMessage(msg);
  }
};

class StackedDialogTest : public SkinnedWindowTest {
 protected:
  void SetUp() override {
    SkinnedWindowTest::SetUp();
    ProfileApp();
    InitCommonControls();
    parent.Make(400, 320);
    ASSERT_TRUE(dialog.Create(IDD_CHANNEL_WINDOW, &parent));
    dialog.AddPage(IDD_TV_PAGE);
    dialog.AddPage(IDD_FILE_PAGE);
    // Drops the "create" entries of the two pages, so that a test sees only its own calls.
    dialog.log.clear();
  }
  void TearDown() override {
    // The dialog goes before its parent's window, unless a test has already destroyed it.
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
    SkinnedWindowTest::TearDown();
  }

  LoggingDialog dialog{nullptr};
};

// One case of the table: the page shown beforehand, the page asked for, the exact log this must
// give and the page active afterwards.
struct ShowRow {
  int line;
  UINT before;  // the page shown first, 0 for none
  UINT asked;
  std::vector<std::string> calls;
  UINT activeAfter;
};

TEST_F(StackedDialogTest, ShowPageHidesTheShownPageThenShowsTheAskedOne) {
// Variadic, because the commas inside the braced list of calls would otherwise split it into
// separate macro arguments. __LINE__ lets a failure name its row.
#define ROW(...) ShowRow{__LINE__, __VA_ARGS__}
  const ShowRow rows[] = {
      ROW(0, 320, {"show 320", "changed 320 TRUE"}, 320),
      ROW(320, 320, {"hide 320", "changed 320 FALSE", "show 320", "changed 320 TRUE"}, 320),
      ROW(320, 182, {"hide 320", "changed 320 FALSE", "show 182", "changed 182 TRUE"}, 182),
      ROW(320, 999, {"hide 320", "changed 320 FALSE"}, 0),
      ROW(0, 999, {}, 0),
  };
#undef ROW
  for (const ShowRow& row : rows) {
    // Asking for an id that was never added hides the shown page and leaves none active, so each
    // row starts from the same state. The log is cleared after this preparation.
    dialog.ShowPage(999);
    if (row.before != 0) dialog.ShowPage(row.before);
    dialog.log.clear();
    dialog.ShowPage(row.asked);
    EXPECT_EQ(dialog.log, row.calls) << "line " << row.line;
    EXPECT_EQ(dialog.GetActivePageId(), row.activeAfter) << "line " << row.line;
    EXPECT_EQ(dialog.GetActivePageInfo() == nullptr, row.activeAfter == 0) << "line " << row.line;
    int visible = 0;
    // Counts the visible pages; a child is a page if it holds the list control. The style bit is
    // read because IsWindowVisible would also need the dialog itself to be visible, and this test
    // doesn't show it.
    for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      visible += ::GetDlgItem(child, IDC_PAGE_LIST) != nullptr && (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(visible, row.activeAfter == 0 ? 0 : 1) << "line " << row.line;
  }
}

TEST_F(StackedDialogTest, PagesAreCreatedEnabledAtThePlaceholderAndDestroyedWithTheOwner) {
  // A second dialog, since the creation entries of the fixture's own one are already cleared.
  LoggingDialog other(nullptr);
  ASSERT_TRUE(other.Create(IDD_CHANNEL_WINDOW, &parent));
  TStackedPageInfo* info = other.AddPage(IDD_TV_PAGE, 7, 8, 9);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->created);
  EXPECT_FALSE(info->shown);
  EXPECT_EQ(info->owner, &other);
  EXPECT_EQ(info->value3, 9u);
  EXPECT_EQ(other.log, (std::vector<std::string>{"create 320"}));
  // The template says disabled; the framework enables it and leaves it hidden.
  EXPECT_TRUE(::IsWindowEnabled(info->page->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(info->page->m_hWnd));
  CRect placeholder, page;
  ::GetWindowRect(::GetDlgItem(other.m_hWnd, IDC_CHANNEL_PLACEHOLDER), &placeholder);
  info->page->GetWindowRect(&page);
  EXPECT_EQ(page.TopLeft(), placeholder.TopLeft());

  other.ShowPage(IDD_TV_PAGE);
  other.log.clear();
  other.DestroyWindow();
  // The shown page is hidden before it is destroyed. Unlike a change through ShowPage, this gives
  // no "changed" entry.
  EXPECT_EQ(other.log, (std::vector<std::string>{"hide 320", "destroy 320"}));
}

TEST_F(StackedDialogTest, AKeyInAPagesListReachesTheOwnerUnchanged) {
  dialog.ShowPage(IDD_TV_PAGE);
  dialog.ShowWindow(SW_SHOW);
  HWND list = ::GetDlgItem(dialog.GetActivePageInfo()->page->m_hWnd, IDC_PAGE_LIST);
  ASSERT_NE(list, nullptr);
  ::SetFocus(list);
  // A letter, a key that a list uses itself and a function key: each has to arrive as one key down
  // and one key up.
  for (UINT key : {UINT('A'), UINT(VK_DOWN), UINT(VK_F8)}) {
    dialog.keys.clear();
    Tap(key);
    // An ASSERT, because the lines below index both messages.
    ASSERT_EQ(dialog.keys.size(), 2u) << key;
    EXPECT_EQ(dialog.keys[0].message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(dialog.keys[1].message, (UINT)WM_KEYUP);
    EXPECT_EQ(dialog.keys[0].wParam, key);
    EXPECT_EQ(::GetFocus(), list) << "the page's list keeps the focus";
  }
}

// A strip 241 pixels wide with one magenta pixel at its outer corners.
HBITMAP Strip(int height) {
  // For a height of 6 the magenta pixels are (0,0), (240,0), (0,5) and (240,5).
  return MakeBitmap(241, height, [height](int x, int y) {
    const bool corner = (x == 0 || x == 240) && (y == 0 || y == height - 1);
    return corner ? kMagenta : kStrip;
  });
}

TEST_F(StackedDialogTest, TheTopStripsWidthCutsAWiderWindowAndItsMagentaCorners) {
  // The first two bitmaps are the top and bottom strips, the fourth fills the space between them,
  // and the last argument is the colour that is cut out of the window.
  dialog.SetFrameBitmaps(Strip(6), Strip(6), nullptr, MakeBitmap(4, 4, [](int, int) { return kBack; }), nullptr,
                         kMagenta);
  // The dialog stands at (10, 10) in the parent, so its point (120, 100) is the parent's pixel
  // (130, 110). The bottom strip takes its rows 194 to 199.
  dialog.SetWindowPos(nullptr, 10, 10, 300, 200, SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  const POINT inside = {10 + 120, 10 + 100}, beyond = {10 + 260, 10 + 100};
  EXPECT_EQ(Pixel(inside.x, inside.y), kBack);
  EXPECT_EQ(Pixel(10 + 120, 10 + 2), kStrip);
  EXPECT_EQ(Pixel(10 + 120, 10 + 197), kStrip);
  EXPECT_EQ(Pixel(beyond.x, beyond.y), kParentColour) << "only the left 241 pixels show";
  EXPECT_EQ(Pixel(10 + 0, 10 + 0), kParentColour) << "the magenta corner is cut";
  EXPECT_EQ(Pixel(10 + 240, 10 + 199), kParentColour);
  // Stretched from 241 to 300 pixels, the single magenta pixel covers less than two columns, so
  // column 3 already has the strip's colour.
  EXPECT_EQ(Pixel(10 + 3, 10 + 0), kStrip) << "strips stretch over the window's width";
  EXPECT_EQ(Pixel(10 + 240, 10 + 100), kBack);

  POINT p = OnScreen(parent.m_hWnd, beyond.x, beyond.y);
  // The cut part is gone for the mouse as well as for the eye: a point there belongs to the
  // parent.
  EXPECT_EQ(::WindowFromPoint(p), parent.m_hWnd);
  p = OnScreen(parent.m_hWnd, inside.x, inside.y);
  EXPECT_NE(::WindowFromPoint(p), parent.m_hWnd);
  // GetWindowRgn copies into a region that must already exist, and the test deletes this copy
  // itself.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(dialog.m_hWnd, region), ERROR);
  // The region is in window coordinates: column 240 is the last one inside and 241 the first
  // outside.
  EXPECT_TRUE(::PtInRegion(region, 240, 100));
  EXPECT_FALSE(::PtInRegion(region, 241, 100));
  EXPECT_FALSE(::PtInRegion(region, 0, 0));
  ::DeleteObject(region);
}

TEST_F(StackedDialogTest, NullStripsTakeNoRoom) {
  // No strips at all: the whole window shows, in the page's fill.
  dialog.SetFrameBitmaps(nullptr, nullptr, nullptr, nullptr, nullptr, kMagenta);
  dialog.SetWindowPos(nullptr, 10, 10, 300, 200, SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(dialog.Frame().TopHeight(), 0);
  // No fill bitmap was given, so the check is only that something other than the parent shows this
  // far to the right.
  EXPECT_NE(Pixel(10 + 290, 10 + 190), kParentColour);

  // A bottom strip alone: the window keeps its width, the strip its rows.
  dialog.SetFrameBitmaps(nullptr, Strip(6), nullptr, nullptr, nullptr, kMagenta);
  // One row taller than before, so the call really changes the size. The strip now takes rows 195
  // to 200.
  dialog.SetWindowPos(nullptr, 10, 10, 300, 201, SWP_NOZORDER);
  // Column 290 lies beyond the strip's 241 pixels and still shows: the width is cut by a top strip
  // only.
  EXPECT_NE(Pixel(10 + 290, 10 + 2), kParentColour);
  EXPECT_EQ(Pixel(10 + 120, 10 + 198), kStrip);
  // The bottom strip's magenta corner, in the window's last row, is cut here too.
  EXPECT_EQ(Pixel(10 + 0, 10 + 200), kParentColour);
}

}  // namespace
