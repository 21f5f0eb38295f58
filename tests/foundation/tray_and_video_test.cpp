// The tray icon's clicks as the main window's messages, and the video child
// handing its mouse input to its parent.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "NullWnd.h"
#include "SystemTray.h"
#include "user/input_injection.h"

namespace {

// Posted messages reach a window only when dispatched, so the tests pump before they look at what
// arrived. The loop ends at an empty queue and does not wait for more.
void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

// The main window as far as these controls see it: what reached it.
class MainWindow : public CWnd {
 public:
  std::vector<Received> received;
  std::vector<UINT> listened;

  void Make() {
    CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr);
    ::SetForegroundWindow(m_hWnd);
  }
  // Leaves the record empty, so each check sees only what came since the last Take.
  std::vector<Received> Take() { return std::exchange(received, {}); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Records before the base class handles the message, which it still receives. Messages not in
    // listened pass unrecorded, so a test sets listened before it acts.
    for (UINT wanted : listened)
      if (message == wanted) received.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

constexpr UINT kIconId = 131;

TEST(SystemTray, LeftClicksToggleHidingAndRestoring) {
  MainWindow main;
  main.Make();
  main.listened = {WM_MINIMIZE_TO_TRAY, WM_RESTORE_FROM_TRAY};
  CSystemTray tray;
  EXPECT_FALSE(tray.ChangeTooltip(u"too early"));
  EXPECT_TRUE(tray.SetDefaultMenuItem(0, TRUE));  // already the default pair
  ASSERT_TRUE(tray.AddTrayIcon(&main, WM_TRAYICON_NOTIFY, u"Pelko", nullptr, kIconId));

  struct Step {
    UINT id;
    UINT mouse;
    std::vector<UINT> posted;
    int line;
  };
  // The steps share one tray and build on each other: a left click switches between hiding and
  // restoring, while the mouse move and the foreign id leave that state alone. Reordering the rows
  // changes what each click should post.
  const Step steps[] = {
      {kIconId, WM_LBUTTONUP, {WM_MINIMIZE_TO_TRAY}, __LINE__},
      {kIconId, WM_LBUTTONUP, {WM_RESTORE_FROM_TRAY}, __LINE__},  // not minimized, but hidden in the tray
      {kIconId, WM_MOUSEMOVE, {}, __LINE__},
      {kIconId + 1, WM_LBUTTONUP, {}, __LINE__},  // another icon's
      {kIconId, WM_LBUTTONUP, {WM_MINIMIZE_TO_TRAY}, __LINE__},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    // Calls the tray's window directly, with the icon id as wParam and the mouse message as
    // lParam; Pump then delivers what the tray posted to main.
    tray.SendMessage(WM_TRAYICON_NOTIFY, step.id, step.mouse);
    Pump();
    std::vector<UINT> posted;
    for (const Received& r : main.Take()) posted.push_back(r.message);
    EXPECT_EQ(posted, step.posted);
  }
  // The tray itself reaches the icon the same way.
  ASSERT_TRUE(PelkoClickTrayIcon(tray.m_hWnd, kIconId, WM_LBUTTONUP));
  Pump();
  // The last step hid the window, so this click has to restore it.
  EXPECT_EQ(main.Take(), (std::vector<Received>{{WM_RESTORE_FROM_TRAY, 0, 0}}));
  tray.RemoveTrayIcon();
  EXPECT_FALSE(PelkoClickTrayIcon(tray.m_hWnd, kIconId, WM_LBUTTONUP));
}

TEST(SystemTray, TipsAreCutTo127CharactersAndTheMenuComesWithTheCursor) {
  MainWindow main;
  main.Make();
  main.listened = {WM_CONTEXTMENU};
  CSystemTray tray;
  const std::u16string longTip(200, u'x');
  ASSERT_TRUE(tray.AddTrayIcon(&main, WM_TRAYICON_NOTIFY, longTip.c_str(), nullptr, kIconId));
  auto tipOf = [&] {
    for (const PelkoTrayIcon& icon : PelkoTrayIcons())
      if (icon.window == tray.m_hWnd && icon.id == kIconId) return icon.tip;
    return std::u16string(u"(none)");
  };
  // The shell's tip field holds 128 characters with its terminator, which leaves 127 of the 200.
  EXPECT_EQ(tipOf(), longTip.substr(0, 127));
  ASSERT_TRUE(tray.ChangeTooltip(u"NHK"));
  EXPECT_EQ(tipOf(), u"NHK");

  // The cursor is put in place first because the menu message carries its screen position in
  // lParam.
  PelkoInjectMouseMove(640, 360);
  Pump();
  tray.SendMessage(WM_TRAYICON_NOTIFY, kIconId, WM_RBUTTONUP);
  const std::vector<Received> menus = main.Take();
  ASSERT_EQ(menus.size(), 1u);
  // wParam carries the address of the tray object here, not a window handle.
  EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(&tray));
  EXPECT_EQ(menus[0].lParam, MAKELPARAM(640, 360));
}

// Presses, releases and moves over the picture reach the main window at
// the same point of the main window, where the picture lies in it.
TEST(NullWnd, MouseInputReachesTheParentInItsOwnPlace) {
  MainWindow main;
  main.Make();
  main.listened = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE};
  CNullWnd video(0);
  ASSERT_TRUE(video.CreateEx(0, nullptr, u"Pelko video", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                             CRect(3, 24, 300, 200), &main, 0));
  WCHAR className[32] = {};
  ::GetClassNameW(video.m_hWnd, className, 32);
  EXPECT_EQ(std::u16string(className), u"quarn_video");
  // Injection takes screen coordinates. The popup has no frame and the child sits at (3, 24) in
  // it, so child point (10, 20) must arrive as (10 + 3, 20 + 24) = (13, 44).
  POINT at{10, 20};
  ::ClientToScreen(video.m_hWnd, &at);
  PelkoInjectMouseMove(at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, TRUE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, FALSE, at.x, at.y);
  Pump();
  // The right release is injected too but absent here, because WM_RBUTTONUP is not in listened.
  EXPECT_EQ(main.Take(), (std::vector<Received>{{WM_MOUSEMOVE, 0, MAKELPARAM(13, 44)},
                                                {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(13, 44)},
                                                {WM_LBUTTONUP, 0, MAKELPARAM(13, 44)},
                                                {WM_RBUTTONDOWN, 0, MAKELPARAM(13, 44)}}));
}

}  // namespace
