// Classes and windows: creation and destruction order, data, hierarchy, state.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_window.h"

namespace {

// Picks one window's messages out of a log, in order and without their parameters, so that a whole
// sequence can be compared with a plain list.
std::vector<UINT> MessagesOf(const std::vector<SeenMessage>& seen, HWND hwnd) {
  std::vector<UINT> out;
  for (auto& m : seen)
    if (m.hwnd == hwnd) out.push_back(m.message);
  return out;
}

TEST(WindowClasses, RegisterFindAndUnregister) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = DefWindowProcW;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpszClassName = u"Pelko_1Seg_ClassTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  // The second registration of a name must fail and leave the first in force, as the style read
  // back below shows.
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);

  WNDCLASSW info{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"PELKO_1SEG_CLASSTEST", &info));  // names ignore case
  EXPECT_EQ(info.style, (UINT)(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));

  HWND w = CreateWindowExW(0, u"Pelko_1Seg_ClassTest", u"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(UnregisterClassW(u"Pelko_1Seg_ClassTest", nullptr));  // a window still uses it
  WCHAR name[64];
  // The count returned leaves out the terminator: "Pelko_1Seg_ClassTest" has 20 characters.
  EXPECT_EQ(GetClassNameW(w, name, 64), 20);
  EXPECT_EQ(std::u16string(name), u"Pelko_1Seg_ClassTest");
  DestroyWindow(w);
  // Works now because the last window of the class has gone; from here on the name is unknown to
  // CreateWindowExW.
  EXPECT_TRUE(UnregisterClassW(u"Pelko_1Seg_ClassTest", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"Pelko_1Seg_ClassTest", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(WindowClasses, ClassDataIsSharedByTheClassWindows) {
  HWND a = MakeTestWindow(), b = MakeTestWindow();
  EXPECT_EQ(GetClassLongPtrW(a, GCL_CBWNDEXTRA), 2 * sizeof(LONG_PTR));
  // The setter returns the previous value, 0 because the class was registered without a brush. The
  // value is then read through b to show that it is stored in the class and not in window a.
  EXPECT_EQ(SetClassLongPtrW(a, GCLP_HBRBACKGROUND, 0x1234), 0u);
  EXPECT_EQ(GetClassLongPtrW(b, GCLP_HBRBACKGROUND), 0x1234u);
  // The class stays registered for the other tests, so the made-up brush handle must not stay in
  // it.
  SetClassLongPtrW(a, GCLP_HBRBACKGROUND, 0);
  // A return of 0 alone could also be an old value of 0, so the error code and the unchanged size
  // are checked as well.
  EXPECT_EQ(SetClassLongPtrW(a, GCL_CBWNDEXTRA, 0), 0u);  // fixed at registration
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
  EXPECT_EQ(GetClassLongPtrW(a, GCL_CBWNDEXTRA), 2 * sizeof(LONG_PTR));
  EXPECT_NE(GetClassLongPtrW(a, GCW_ATOM), 0u);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(Windows, CreationAndDestructionOrder) {
  // The log is shared by all the tests, so whatever earlier windows left in it is dropped first.
  TestLog().Take();
  HWND parent = MakeTestWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, u"Parent");
  HWND child = MakeTestWindow(parent, WS_CHILD | WS_VISIBLE, 7);
  ASSERT_TRUE(parent && child);
  auto created = TestLog().Take();
  // Shown, the top-level window comes to the front and takes the focus.
  std::vector<UINT> parentSaw;
  // WM_ACTIVATEAPP depends on whether the application was already active, which earlier tests can
  // change, so it is left out of the comparison.
  for (UINT m : MessagesOf(created, parent))
    if (m != WM_ACTIVATEAPP) parentSaw.push_back(m);
  // Each is asked for its client area before WM_CREATE.
  EXPECT_EQ(parentSaw, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW, WM_NCACTIVATE,
                                          WM_ACTIVATE, WM_SETFOCUS}));
  // A child made visible is shown but not activated, so its list stops at WM_SHOWWINDOW.
  EXPECT_EQ(MessagesOf(created, child), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW}));

  ASSERT_TRUE(DestroyWindow(parent));
  auto destroyed = TestLog().Take();
  std::vector<std::pair<HWND, UINT>> order;
  // Other messages sent during destruction are ignored; the handles are kept beside the messages
  // because the order between the two windows is what matters.
  for (auto& m : destroyed)
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.push_back({m.hwnd, m.message});
  // WM_DESTROY parent first, WM_NCDESTROY child first.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  // A handle that has been destroyed is refused, not destroyed a second time.
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

// Owned windows go whole, their children with them, before their owner
// hears WM_DESTROY, so that what they hold is gone while the owner still is.
TEST(Windows, OwnedWindowsAreDestroyedBeforeTheirOwner) {
  // The tree: owner has the child window `child` and owns panel and tip; panel has the child
  // window slider and owns tipOfPanel.
  HWND owner = MakeTestWindow(nullptr, WS_POPUP, 0, u"Owner");
  HWND child = MakeTestWindow(owner, WS_CHILD, 1);
  HWND panel = MakeTestWindow(owner, WS_POPUP, 0, u"Panel");
  HWND slider = MakeTestWindow(panel, WS_CHILD, 2);
  HWND tip = MakeTestWindow(owner, WS_POPUP, 0, u"Tip");
  HWND tipOfPanel = MakeTestWindow(panel, WS_POPUP, 0, u"Tip of the panel");
  ASSERT_TRUE(owner && child && panel && slider && tip && tipOfPanel);
  TestLog().Take();
  ASSERT_TRUE(DestroyWindow(owner));
  std::vector<std::pair<HWND, UINT>> order;
  for (auto& m : TestLog().Take())
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.push_back({m.hwnd, m.message});
  // The rule applies at each level. Panel is itself an owner, so tipOfPanel goes before it; then
  // panel goes with slider, then tip, and last the owner with its own child. Within each group
  // WM_DESTROY runs from parent to child and WM_NCDESTROY from child to parent.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {tipOfPanel, WM_DESTROY}, {tipOfPanel, WM_NCDESTROY},
                       {panel, WM_DESTROY}, {slider, WM_DESTROY}, {slider, WM_NCDESTROY}, {panel, WM_NCDESTROY},
                       {tip, WM_DESTROY}, {tip, WM_NCDESTROY},
                       {owner, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {owner, WM_NCDESTROY}}));
  // The handles are checked too, since the messages alone do not prove that the windows are gone.
  for (HWND h : {owner, child, panel, slider, tip, tipOfPanel}) EXPECT_FALSE(IsWindow(h));
}

// Another thread's owned window stays: only its own thread destroys it.
TEST(Windows, AnotherThreadsOwnedWindowIsLetGo) {
  HWND owner = MakeTestWindow(nullptr, WS_POPUP, 0, u"Owner");
  // Two flags keep the threads in step: `made` holds the main thread back until the window exists,
  // and `checked` keeps the other thread alive until the checks are over. Without the second, the
  // thread's end would take its window along and IsWindow would fail for the wrong reason.
  std::atomic<HWND> owned{nullptr};
  std::atomic<bool> made{false}, checked{false};
  std::thread other([&] {
    owned = MakeTestWindow(owner, WS_POPUP, 0, u"Owned elsewhere");
    made = true;
    while (!checked) std::this_thread::yield();
    DestroyWindow(owned);
  });
  while (!made) std::this_thread::yield();
  EXPECT_NE(owned.load(), nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  ASSERT_TRUE(DestroyWindow(owner));
  EXPECT_TRUE(IsWindow(owned));
  // The window survives but no longer names the destroyed window as its owner.
  EXPECT_EQ(GetWindow(owned, GW_OWNER), nullptr);
  checked = true;
  other.join();
}

LRESULT CALLBACK RefusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answering -1 to WM_CREATE makes the creation fail, and the caller gets a null handle.
  if (message == WM_CREATE) return -1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(Windows, CreateRefusedByWmCreateFails) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = RefusingProc;
  wc.lpszClassName = u"PelkoRefusing";
  RegisterClassExW(&wc);
  EXPECT_EQ(CreateWindowExW(0, u"PelkoRefusing", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

LRESULT CALLBACK KeepCreateParamsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* cs = (CREATESTRUCTW*)lParam;
    // The pointer given as the last argument of CreateWindowExW arrives in lpCreateParams; it is
    // stored in the window so that the test can read it after creation has ended.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)cs->lpCreateParams);
    // Takes one field of the position and one of the size, packed into the class's extra bytes: x
    // 11 in the low word and cy 44 in the high word give 44 * 65536 + 11 = 2883595.
    SetWindowLongPtrW(hwnd, 0, MAKELONG(cs->x, cs->cy));
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(Windows, CreationDataReachesWmCreate) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = KeepCreateParamsProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.lpszClassName = u"PelkoKeepParams";
  RegisterClassExW(&wc);
  // Only the address of marker is used, as a value that cannot turn up by chance.
  int marker = 0;
  // The four numbers all differ, so a field filled from the wrong argument shows up.
  HWND w = CreateWindowExW(0, u"PelkoKeepParams", u"T", WS_POPUP, 11, 2, 3, 44, nullptr, nullptr, nullptr, &marker);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), (LONG_PTR)&marker);
  EXPECT_EQ(GetWindowLongPtrW(w, 0), MAKELONG(11, 44));
  DestroyWindow(w);
}

TEST(Windows, WindowDataAndExtraBytes) {
  HWND w = MakeTestWindow();
  // The setter returns the old value, which is 0 in a new window.
  EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);
  // Fills the second of the class's two slots. The value uses all eight bytes, so a store or a
  // load cut to 32 bits would be noticed.
  SetWindowLongPtrW(w, sizeof(LONG_PTR), (LONG_PTR)0x1122334455667788);
  EXPECT_EQ(GetWindowLongPtrW(w, sizeof(LONG_PTR)), (LONG_PTR)0x1122334455667788);
  EXPECT_EQ(GetWindowLongPtrW(w, 2 * sizeof(LONG_PTR)), 0);  // past the class's extra bytes
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
  EXPECT_NE(GetWindowLongW(w, GWL_STYLE) & WS_POPUP, 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWLP_WNDPROC), 0);
  DestroyWindow(w);
}

TEST(Windows, HierarchyQueries) {
  // The tree: owner has the children a and b, b has grandchild, and popup is owned by owner
  // without being its child.
  HWND owner = MakeTestWindow();
  HWND popup = MakeTestWindow(owner, WS_POPUP);
  HWND a = MakeTestWindow(owner, WS_CHILD, 1001);
  HWND b = MakeTestWindow(owner, WS_CHILD, 1002);
  HWND grandchild = MakeTestWindow(b, WS_CHILD, 5);
  EXPECT_EQ(GetParent(a), owner);
  EXPECT_EQ(GetParent(popup), owner);  // a popup's parent is its owner
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  // GA_PARENT looks at real parents only, so the owner that GetParent reports does not count here.
  EXPECT_EQ(GetAncestor(popup, GA_PARENT), nullptr);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), owner);
  // Children are listed in the order they were created: a is the first child, b follows it, and
  // nothing follows b.
  EXPECT_EQ(GetWindow(owner, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_TRUE(IsChild(owner, grandchild));
  // Ownership is not descent, while a grandchild two levels down does count.
  EXPECT_FALSE(IsChild(owner, popup));
  EXPECT_EQ(GetDlgItem(owner, 1002), b);
  EXPECT_EQ(GetDlgCtrlID(b), 1002);
  EXPECT_EQ(GetDlgItem(owner, 9999), nullptr);

  DestroyWindow(owner);  // takes the owned popup and all children along
  for (HWND h : {owner, popup, a, b, grandchild}) EXPECT_FALSE(IsWindow(h));
}

TEST(Windows, ShowEnableAndText) {
  HWND parent = MakeTestWindow(nullptr, WS_POPUP, 0, u"Pelko");
  HWND child = MakeTestWindow(parent, WS_CHILD | WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // ShowWindow returns whether the window was visible before the call: FALSE here, TRUE at the
  // later SW_HIDE. The child becomes visible with its parent although nothing is called on it.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(parent));

  TestLog().Take();
  // EnableWindow returns whether the window was disabled before, so the first call gives FALSE and
  // the second TRUE. Both change the state, hence two WM_ENABLE messages.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_EQ(TestLog().Of(WM_ENABLE).size(), 2u);

  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(parent, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"Pelko");
  SetWindowTextW(parent, u"A longer title");
  EXPECT_EQ(GetWindowTextLengthW(parent), 14);
  // A buffer of 5 has room for four characters and the terminator, so 4 is returned although the
  // title has 14.
  EXPECT_EQ(GetWindowTextW(parent, text, 5), 4);  // cut to the buffer, terminated
  EXPECT_EQ(std::u16string(text), u"A lo");
  DestroyWindow(parent);
}

TEST(Windows, ChildRectanglesAreOnTheScreen) {
  HWND top = MakeTestWindow();
  HWND child = MakeTestWindow(top, WS_CHILD, 1);
  HWND grandchild = MakeTestWindow(child, WS_CHILD, 2);
  // Each position counts from the parent's client area. These windows have no borders, so the
  // offsets simply add up: 100 + 10 + 5 = 115 across and 50 + 20 + 6 = 76 down, with 30 x 40 added
  // for the far corner.
  MoveWindow(top, 100, 50, 400, 300, FALSE);
  MoveWindow(child, 10, 20, 200, 100, FALSE);
  MoveWindow(grandchild, 5, 6, 30, 40, FALSE);
  RECT r;
  ASSERT_TRUE(GetWindowRect(grandchild, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{115, 76, 145, 116}));
  // The same rectangle, seen from the parent, keeps the position given to MoveWindow.
  ASSERT_TRUE(PelkoGetWindowRectInParent(grandchild, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{5, 6, 35, 46}));

  POINT point{1, 2};
  // The grandchild's origin at (115,76) plus (1,2) gives (116,78). Taking off the child's origin
  // at (110,70) then gives (6,8).
  ASSERT_TRUE(ClientToScreen(grandchild, &point));
  EXPECT_EQ(point.x, 116);
  EXPECT_EQ(point.y, 78);
  ASSERT_TRUE(ScreenToClient(child, &point));
  EXPECT_EQ(point.x, 6);
  EXPECT_EQ(point.y, 8);
  EXPECT_FALSE(ClientToScreen(nullptr, &point));

  // A rectangle's two corners from the grandchild to its grandparent, to the screen and back.
  POINT corners[2] = {{0, 0}, {30, 40}};
  // The return value packs the shift applied, x in the low word and y in the high word: 10 + 5 =
  // 15 and 20 + 6 = 26. Both corners move by it, so the size stays 30 x 40.
  EXPECT_EQ(MapWindowPoints(grandchild, top, corners, 2), MAKELONG(15, 26));
  EXPECT_EQ((std::vector<LONG>{corners[0].x, corners[0].y, corners[1].x, corners[1].y}),
            (std::vector<LONG>{15, 26, 45, 66}));
  // With a count of 1 only the first corner moves, from (15,26) to (115,76); a null window stands
  // for the screen.
  EXPECT_EQ(MapWindowPoints(top, nullptr, corners, 1), MAKELONG(100, 50));
  EXPECT_EQ(corners[0].x, 115);
  // The way back has a negative shift and returns the first corner to (0,0).
  EXPECT_EQ(MapWindowPoints(nullptr, grandchild, corners, 1), MAKELONG(-115, -76));
  EXPECT_EQ(corners[0].y, 0);
  DestroyWindow(top);
  // The child went with its parent. A result of 0 could also mean no shift at all, so the error
  // code tells the failure.
  EXPECT_EQ(MapWindowPoints(child, nullptr, corners, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Windows, PositionChangesSendMoveAndSize) {
  HWND w = MakeTestWindow();
  // Drops the messages of the creation, so that the list below holds just those of the two calls.
  TestLog().Take();
  // The first call only moves and the second only resizes, so WM_MOVE and WM_SIZE can each be
  // traced to one of them.
  SetWindowPos(w, HWND_TOPMOST, 10, 20, 0, 0, SWP_NOSIZE);
  SetWindowPos(w, nullptr, 0, 0, 320, 240, SWP_NOMOVE);
  auto seen = TestLog().Take();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  // The top stayed at 20 when the height became 240, hence 260.
  EXPECT_EQ(r.bottom, 260);
  // The window hears of the change, and its default handling makes WM_MOVE and WM_SIZE of it;
  // a new size asks it for its client area first.
  EXPECT_EQ(MessagesOf(seen, w), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE,
                                                    WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED,
                                                    WM_SIZE}));
  // A popup without a border has a client area as wide as the window.
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 320);
  DestroyWindow(w);
}

// Each change of the size state says so with WM_SIZE; showing in the state
// the window already has says nothing. Maximised, the window fills the work
// area; restored, it is back where it was; minimised, it stays. A window
// minimised from maximised is restored maximised.
TEST(Windows, MinimiseMaximiseAndRestoreReportTheirSizeState) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const RECT normal{30, 40, 230, 140};
  enum Place { kNormal, kFilled };
  // One ShowWindow call and the state expected after it. `kind` is compared only when `reported`
  // is set, and `place` tells which rectangle the window must have, even while minimised.
  struct Step {
    int line;
    int command;
    bool reported;
    WPARAM kind;
    bool iconic, zoomed;
    Place place;
  };
#define ROW __LINE__
  // The steps form a chain on one window: each starts from the state the previous one left, so
  // moving or removing a row changes what the later ones mean. The first row shows a window that
  // was hidden, which is no change of size state.
  const Step steps[] = {
      {ROW, SW_SHOWNORMAL, false, 0, false, false, kNormal},
      {ROW, SW_MINIMIZE, true, SIZE_MINIMIZED, true, false, kNormal},
      {ROW, SW_SHOWMINNOACTIVE, false, 0, true, false, kNormal},
      {ROW, SW_SHOW, false, 0, true, false, kNormal},
      {ROW, SW_RESTORE, true, SIZE_RESTORED, false, false, kNormal},
      {ROW, SW_MAXIMIZE, true, SIZE_MAXIMIZED, false, true, kFilled},
      {ROW, SW_SHOWMAXIMIZED, false, 0, false, true, kFilled},
      {ROW, SW_SHOWMINIMIZED, true, SIZE_MINIMIZED, true, false, kFilled},
      {ROW, SW_SHOWMAXIMIZED, true, SIZE_MAXIMIZED, false, true, kFilled},
      {ROW, SW_SHOWNORMAL, true, SIZE_RESTORED, false, false, kNormal},
      {ROW, SW_MAXIMIZE, true, SIZE_MAXIMIZED, false, true, kFilled},
      {ROW, SW_MINIMIZE, true, SIZE_MINIMIZED, true, false, kFilled},
      {ROW, SW_RESTORE, true, SIZE_MAXIMIZED, false, true, kFilled},  // back to maximised
      {ROW, SW_RESTORE, true, SIZE_RESTORED, false, false, kNormal},
      {ROW, SW_MINIMIZE, true, SIZE_MINIMIZED, true, false, kNormal},
      {ROW, SW_RESTORE, true, SIZE_RESTORED, false, false, kNormal},  // once restored, no longer
  };
#undef ROW
  HWND w = MakeTestWindow();
  // Sets the rectangle that a restore must come back to: 200 x 100 at (30,40), which ends at
  // (230,140).
  SetWindowPos(w, nullptr, normal.left, normal.top, 200, 100, SWP_NOZORDER);
  for (const Step& step : steps) {
    // Emptied before each step, so that the messages counted belong to this command alone.
    TestLog().Take();
    ShowWindow(w, step.command);
    const std::vector<SeenMessage> sizes = TestLog().Of(WM_SIZE);
    TestLog().Take();
    const RECT expected = step.place == kFilled ? work : normal;
    // Stops the test on a mismatch, since sizes[0] is read below.
    ASSERT_EQ(sizes.size(), step.reported ? 1u : 0u) << "line " << step.line;
    if (step.reported) {
      EXPECT_EQ(sizes[0].wParam, step.kind) << "line " << step.line;
      // A minimised window reports a size of 0. Otherwise the client size is expected, which
      // equals the window's as there is no border: 200 x 100 in the normal place.
      const LPARAM size = step.iconic ? 0
                                      : MAKELPARAM(expected.right - expected.left, expected.bottom - expected.top);
      EXPECT_EQ(sizes[0].lParam, size) << "line " << step.line;
    }
    EXPECT_EQ(IsIconic(w) != FALSE, step.iconic) << "line " << step.line;
    EXPECT_EQ(IsZoomed(w) != FALSE, step.zoomed) << "line " << step.line;
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_TRUE(EqualRect(&r, &expected)) << "line " << step.line << ": " << r.left << "," << r.top << " "
                                          << r.right << "," << r.bottom;
    // The normal rectangle must be remembered through all the steps, also while the window fills
    // the work area or is minimised.
    WINDOWPLACEMENT placement{sizeof placement};
    GetWindowPlacement(w, &placement);
    EXPECT_TRUE(EqualRect(&placement.rcNormalPosition, &normal)) << "line " << step.line;
    // The flag is expected just while the window is minimised from maximised; it is what makes the
    // next restore go back to maximised.
    EXPECT_EQ(placement.flags == WPF_RESTORETOMAXIMIZED, step.iconic && step.place == kFilled)
        << "line " << step.line;
  }
  // The desktop's minimise, maximise and restore arrive as system commands and end the same way.
  TestLog().Take();
  // The last step left the window in its normal state, so the four commands give four changes, and
  // each restore ends in the normal state.
  SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  const std::vector<SeenMessage> sizes = TestLog().Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_MINIMIZED);
  EXPECT_EQ(sizes[1].wParam, (WPARAM)SIZE_RESTORED);
  EXPECT_EQ(sizes[2].wParam, (WPARAM)SIZE_MAXIMIZED);
  EXPECT_EQ(sizes[3].wParam, (WPARAM)SIZE_RESTORED);
  DestroyWindow(w);
}

LRESULT CALLBACK SmallMaximumProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO) {
    auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    // The tracking limit cuts the maximised size on one axis only: the width is the smaller of 700
    // and 640, the height the smaller of 500 and 800. At position (10,20) that gives the right
    // edge 650 and the bottom edge 520.
    limits->ptMaxPosition = POINT{10, 20};
    limits->ptMaxSize = POINT{700, 500};
    limits->ptMaxTrackSize = POINT{640, 800};
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What the window answers to WM_GETMINMAXINFO bounds its maximised rectangle.
TEST(Windows, MaximisedRectangleFollowsTheMinMaxInfo) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = SmallMaximumProc;
  wc.lpszClassName = u"PelkoSmallMaximum";
  ASSERT_TRUE(RegisterClassExW(&wc));
  HWND w = CreateWindowExW(0, u"PelkoSmallMaximum", u"", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr,
                           nullptr);
  ShowWindow(w, SW_MAXIMIZE);
  RECT r{};
  GetWindowRect(w, &r);
  const RECT expected{10, 20, 650, 520};
  EXPECT_TRUE(EqualRect(&r, &expected)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  DestroyWindow(w);
  // The window must be destroyed first, because a class in use cannot be unregistered.
  UnregisterClassW(u"PelkoSmallMaximum", nullptr);
}

TEST(Windows, DestroyFromAnotherThreadIsRefused) {
  HWND w = MakeTestWindow();
  // Both start at values that a refusal must overwrite.
  BOOL result = TRUE;
  DWORD error = 0;
  std::thread([&] {
    result = DestroyWindow(w);
    // The last error belongs to the thread that made the call, so it has to be read in there and
    // carried out.
    error = GetLastError();
  }).join();
  EXPECT_FALSE(result);
  EXPECT_EQ(error, (DWORD)ERROR_ACCESS_DENIED);
  // The refusal left the window whole, and its own thread can still destroy it.
  EXPECT_TRUE(DestroyWindow(w));
}

TEST(Windows, ThreadEndTakesItsWindows) {
  HWND w = nullptr;
  // The thread ends without destroying its window; after the join, the handle it leaves behind
  // must no longer be valid.
  std::thread([&] { w = MakeTestWindow(); }).join();
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
