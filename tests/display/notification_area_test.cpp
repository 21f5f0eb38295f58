// Icons in the desktop's notification area: a StatusNotifierItem on the
// session bus while a watcher with a host runs (the test plays the panel on
// a bus of its own), a small window of the icon's own otherwise.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "base/unicode.h"
#include "display/icon_image.h"
#include "sdl_test_support.h"
#include "shell/notify_icon.h"
#include "tray_watcher.h"

namespace {

constexpr UINT kTrayMessage = WM_USER + 2000;
constexpr UINT kIconId = 7;

struct Callback {
  WPARAM id;
  LPARAM mouse;
};
std::mutex g_callbacksLock;
std::vector<Callback> g_callbacks;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayMessage) {
    std::lock_guard<std::mutex> hold(g_callbacksLock);
    g_callbacks.push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<LPARAM> TakeCallbacks() {
  std::lock_guard<std::mutex> hold(g_callbacksLock);
  std::vector<LPARAM> mice;
  for (const Callback& c : g_callbacks) {
    EXPECT_EQ(c.id, kIconId);
    mice.push_back(c.mouse);
  }
  g_callbacks.clear();
  return mice;
}

HWND MakeOwner() {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = u"PelkoTrayOwner";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"PelkoTrayOwner", u"tray-owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

NOTIFYICONDATAW IconData(HWND owner, HICON icon, const char16_t* tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V3_32BIT_SIZE;
  data.hWnd = owner;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon;
  std::u16string(tip).copy(data.szTip, 127);
  return data;
}

// The bus for the whole program: items read its address when they register.
// It outlives the static objects of the layer that may still talk to it, and
// goes with its folder at exit.
PrivateSessionBus& TestBus() {
  static PrivateSessionBus* bus = [] {
    auto* made = new PrivateSessionBus;
    if (made->Start()) setenv("DBUS_SESSION_BUS_ADDRESS", made->Address().c_str(), 1);
    std::atexit([] { delete &TestBus(); });
    return made;
  }();
  return *bus;
}

#define NEED_BUS()                                                                              \
  do {                                                                                          \
    NEED_XVFB();                                                                                \
    if (TestBus().Address().empty()) GTEST_SKIP() << "no session bus: " << TestBus().Failure(); \
  } while (0)

TEST(NotificationArea, WithoutAWatcherTheIconIsAWindowOfItsOwn) {
  NEED_BUS();
  HWND owner = MakeOwner();
  NOTIFYICONDATAW data = IconData(owner, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)), u"Pelko");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  ASSERT_EQ(PelkoTrayIcons().size(), 1u);
  const HWND shown = PelkoTrayIcons()[0].shownAs;
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(GetWindowLongW(shown, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(IsWindow(shown));
  DestroyWindow(owner);
}

TEST(NotificationArea, WithAWatcherTheIconIsAnItemTheHostShowsAndClicks) {
  NEED_BUS();
  TrayWatcher watcher;
  ASSERT_TRUE(watcher.Start(TestBus().Address()));
  TrayHost host(TestBus().Address());
  ASSERT_TRUE(host.Connected());
  HWND owner = MakeOwner();
  const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  const std::optional<pelko::display::IconImage> picture = pelko::display::IconImageOf(icon);
  ASSERT_TRUE(picture.has_value()) << "the player's icon 128 is not in the test program";
  NOTIFYICONDATAW data = IconData(owner, icon, u"ワンセグ - Pelko");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  ASSERT_EQ(PelkoTrayIcons().size(), 1u);
  EXPECT_EQ(PelkoTrayIcons()[0].shownAs, nullptr);  // no window: the panel shows it
  ASSERT_EQ(watcher.Items().size(), 1u);
  const std::string item = watcher.Items()[0];

  // What the host reads: the tip as the tooltip, the icon's pixels.
  EXPECT_EQ(host.StringProperty(item, "Status"), "Active");
  EXPECT_EQ(host.StringProperty(item, "Category"), "ApplicationStatus");
  EXPECT_EQ(host.ToolTipTitle(item), "ワンセグ - Pelko");
  const std::vector<ItemPixmap> pixmaps = host.IconPixmaps(item);
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_EQ(pixmaps[0].width, picture->width);
  EXPECT_EQ(pixmaps[0].height, picture->height);
  EXPECT_EQ(pixmaps[0].argb, picture->argb);
  EXPECT_TRUE(picture->AnyVisible());

  // The host's clicks arrive as the callback message, a quick second
  // activation as a double click; none while the window is held off (a
  // modal window over it disables it).
  struct Step {
    int line;
    const char* method;
    std::vector<LPARAM> expected;
    bool heldOff = false;
  };
#define ROW __LINE__
  const Step steps[] = {
      {ROW, "Activate", {WM_LBUTTONUP}},
      {ROW, "Activate", {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {ROW, "ContextMenu", {WM_RBUTTONUP}},
      {ROW, "SecondaryActivate", {}},
      {ROW, "ContextMenu", {}, true},
      {ROW, "Activate", {}, true},
      {ROW, "ContextMenu", {WM_RBUTTONUP}},
  };
#undef ROW
  for (const Step& step : steps) {
    EnableWindow(owner, !step.heldOff);
    ASSERT_TRUE(host.Call(item, step.method, 700, 590)) << "line " << step.line;
    PumpUntil([&] {
      std::lock_guard<std::mutex> hold(g_callbacksLock);
      return g_callbacks.size() >= step.expected.size();
    }, step.expected.empty() ? 200 : 5000);
    EXPECT_EQ(TakeCallbacks(), step.expected) << "line " << step.line;
  }
  POINT pointer{};
  GetCursorPos(&pointer);
  EXPECT_EQ(pointer.x, 700);  // the menu opens where the host says the pointer is
  EXPECT_EQ(pointer.y, 590);

  // A new tip is announced and read again.
  data.uFlags = NIF_TIP;
  std::u16string(u"停止 - Pelko").copy(data.szTip, 127);
  data.szTip[10] = 0;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_TRUE(PumpUntil([&] { return watcher.SignalsSeen("NewToolTip") == 1; }));
  EXPECT_EQ(host.ToolTipTitle(item), "停止 - Pelko");

  // Deleted, the item leaves the bus and the host forgets it.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(host.NameHasOwner(item));
  DestroyWindow(owner);
}

}  // namespace
