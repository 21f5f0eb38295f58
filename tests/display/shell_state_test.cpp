// What the desktop keeps for the program, headless: notification-area icons
// (recorded and clicked by the tests), task-bar buttons and the screen-saver
// flags.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <cstddef>

#include "user/screen_saver.h"

namespace {

// Lies in the range from WM_USER up that is left to window classes, so no system message can be
// mistaken for a click.
constexpr UINT kTrayMessage = WM_USER + 2000;

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled by Recording while messages are dispatched; a test clears it before the clicks it wants
// to count.
std::vector<Posted> g_posted;

LRESULT CALLBACK Recording(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayMessage) g_posted.push_back({message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The static's initializer registers the class on the first call only, as a second registration of
// the same name would fail. The window is never shown, since WS_VISIBLE is not set.
HWND MakeWindow(DWORD exStyle = 0) {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = Recording;
    wc.lpszClassName = u"PelkoShellStateTest";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(exStyle, u"PelkoShellStateTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

// Empties the queue and returns without waiting, so whatever a test expects must be posted before
// the call.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(NotifyIcon, AddModifyDeleteAndClicksBecomeTheCallbackMessage) {
  HWND hwnd = MakeWindow();
  NOTIFYICONDATAW data{};
  // The add uses an older, shorter record size and the modify below the full one; both must be
  // accepted.
  data.cbSize = NOTIFYICONDATAW_V3_32BIT_SIZE;
  data.hWnd = hwnd;
  data.uID = 131;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  std::u16string longTip(200, u'x');
  std::copy_n(longTip.begin(), 127, data.szTip);  // 127 characters and no NUL: the tip ends there
  data.szTip[127] = u'y';
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));  // one icon per window and id
  ASSERT_EQ(PelkoTrayIcons().size(), 1u);
  EXPECT_EQ(PelkoTrayIcons()[0].tip, std::u16string(127, u'x'));
  EXPECT_EQ(PelkoTrayIcons()[0].shownAs, nullptr);  // headless: no window of its own

  // A fresh record whose uCallbackMessage is zero: if the modify copied fields without looking at
  // uFlags, the icon would lose its callback message.
  NOTIFYICONDATAW tip{};
  tip.cbSize = sizeof tip;
  tip.hWnd = hwnd;
  tip.uID = 131;
  tip.uFlags = NIF_TIP;
  // Six characters: the five letters and the NUL.
  std::copy_n(u"Pelko", 6, tip.szTip);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tip));
  EXPECT_EQ(PelkoTrayIcons()[0].tip, u"Pelko");
  EXPECT_EQ(PelkoTrayIcons()[0].callbackMessage, kTrayMessage);  // untouched without NIF_MESSAGE

  g_posted.clear();
  // The clicks are posted and reach Recording only in Pump. The click on id 7, which has no icon,
  // must return false and post nothing, so the count stays at three.
  for (UINT click : {WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK}) EXPECT_TRUE(PelkoClickTrayIcon(hwnd, 131, click));
  EXPECT_FALSE(PelkoClickTrayIcon(hwnd, 7, WM_LBUTTONUP));
  Pump();
  ASSERT_EQ(g_posted.size(), 3u);
  // The callback carries the icon's id in wParam and the mouse message in lParam.
  EXPECT_EQ(g_posted[0].wParam, 131u);
  EXPECT_EQ(g_posted[0].lParam, WM_LBUTTONUP);
  EXPECT_EQ(g_posted[1].lParam, WM_RBUTTONUP);
  EXPECT_EQ(g_posted[2].lParam, WM_LBUTTONDBLCLK);

  NOTIFYICONDATAW gone{};
  gone.cbSize = NOTIFYICONDATAW_V3_32BIT_SIZE;
  gone.hWnd = hwnd;
  gone.uID = 131;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
  EXPECT_TRUE(PelkoTrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &gone));
  gone.cbSize = 8;  // too short to hold the record
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &gone));
  DestroyWindow(hwnd);
}

// A plain window starts with a button and a tool window without one; DeleteTab and AddTab then
// turn both round. The list is released before CoUninitialize, since COM objects must not be used
// after it.
TEST(TaskbarList, ToolWindowsHaveNoButtonUntilAddedAndDeleteTabRemovesAny) {
  CoInitialize(nullptr);
  HWND main = MakeWindow();
  HWND tool = MakeWindow(WS_EX_TOOLWINDOW);
  EXPECT_TRUE(PelkoHasTaskbarTab(main));
  EXPECT_FALSE(PelkoHasTaskbarTab(tool));
  ITaskbarList* list = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                             reinterpret_cast<void**>(&list)),
            S_OK);
  EXPECT_EQ(list->HrInit(), S_OK);
  EXPECT_EQ(list->DeleteTab(main), S_OK);
  EXPECT_EQ(list->AddTab(tool), S_OK);
  EXPECT_FALSE(PelkoHasTaskbarTab(main));
  EXPECT_TRUE(PelkoHasTaskbarTab(tool));
  // A made-up handle that stands for no window.
  EXPECT_EQ(list->AddTab(reinterpret_cast<HWND>(0x1234)), E_INVALIDARG);
  list->Release();
  DestroyWindow(main);
  DestroyWindow(tool);
  CoUninitialize();
}

// Switches one flag off at a time and checks that the other two still read on, which would fail if
// two flags shared one store.
TEST(ScreenSaver, FlagsAreKeptEachOnItsOwn) {
  struct Flag {
    UINT get, set;
  };
  for (const Flag& f : {Flag{SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE},
                        Flag{SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE},
                        Flag{SPI_GETLOWPOWERACTIVE, SPI_SETLOWPOWERACTIVE}}) {
    // Starts as FALSE, so a query that succeeds without writing its answer fails the check below.
    BOOL active = FALSE;
    ASSERT_TRUE(SystemParametersInfoW(f.get, 0, &active, 0));
    EXPECT_TRUE(active) << "the desktop's screen saver is on at first";
    ASSERT_TRUE(SystemParametersInfoW(f.set, FALSE, nullptr, 0));
    ASSERT_TRUE(SystemParametersInfoW(f.get, 0, &active, 0));
    EXPECT_FALSE(active);
    for (const Flag& other : {Flag{SPI_GETSCREENSAVEACTIVE, 0}, Flag{SPI_GETPOWEROFFACTIVE, 0},
                              Flag{SPI_GETLOWPOWERACTIVE, 0}})
      if (other.get != f.get) {
        ASSERT_TRUE(SystemParametersInfoW(other.get, 0, &active, 0));
        EXPECT_TRUE(active);
      }
    // Back on, because the next round expects all three flags on at its start.
    ASSERT_TRUE(SystemParametersInfoW(f.set, TRUE, nullptr, 0));
  }
  // A query with nowhere to put the answer must fail.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
}

}  // namespace
