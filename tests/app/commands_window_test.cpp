// The real main window on the simulated tuner and the headless display, its
// player and surface recorders: keys injected as a user types them reach its
// commands through table 128, its menu is set by the update rules when it
// opens, and the mouse and power messages do what the window says.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "MenuWnd.h"
#include "QuarnApp.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "playback_recorders.h"
#include "SkinNumberStatic.h"
#include "SkinSliderSearchCtrl.h"
#include "resource.h"
#include "user/input_injection.h"

namespace {

using app_test::CallList;
using app_test::RecordingPlayer;
using app_test::RecordingSurface;

// One item of a popup as the user would see it once it opened.
struct SeenItem {
  UINT id;
  std::string text;
  bool grayed;
  bool checked;
};

class CommandsMenuWnd : public CMenuWnd {
 public:
  CallList calls;
  int channelCount = 3;
  RECT channelWindow{};
  std::vector<std::pair<UINT, UINT>> commands;  // id and code, as they arrived
  std::vector<WPARAM> keysDown;                 // WM_KEYDOWN and WM_SYSKEYDOWN keys
  std::vector<std::vector<SeenItem>> popups;    // every popup opened, as set up
  std::function<void()> duringPopup;

  RecordingPlayer* Current() { return static_cast<RecordingPlayer*>(Player()); }
  std::string TimeDisplay() {
    CString text;
    m_pTimeDisplay->GetWindowText(text);
    return PelkoUtf16ToUtf8(text.GetString());
  }
  RECT TimeDisplayRect() {
    RECT r{};
    m_pTimeDisplay->GetWindowRect(&r);
    return r;
  }
  void Tick(UINT_PTR timer) { OnTimer(timer); }
  int SeekThumb() { return m_pSeekSlider->GetPos(); }

 protected:
  std::unique_ptr<CPlaybackPlayer> NewLivePlayer() override { return std::make_unique<RecordingPlayer>(calls, true); }
  std::unique_ptr<CPlaybackPlayer> NewFilePlayer() override { return std::make_unique<RecordingPlayer>(calls, false); }
  std::unique_ptr<CPlaybackSurface> NewSurface() override { return std::make_unique<RecordingSurface>(calls); }
  int ChannelCount() override { return channelCount; }
  BOOL LookUpChannel(int index, int* frequencyKHz, CString*, CString* station, int* bitRate) override {
    if (index < 0 || index >= channelCount) return FALSE;
    *frequencyKHz = 473143 + 6000 * index;
    station->Format(u"局%d", index);
    *bitRate = 416;
    return TRUE;
  }
  RECT ChannelWindowRect() const override { return channelWindow; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return CMenuWnd::OnCommand(wParam, lParam);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) keysDown.push_back(wParam);
    return CMenuWnd::WindowProc(message, wParam, lParam);
  }
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL system) override {
    CMenuWnd::OnInitMenuPopup(popup, index, system);
    std::vector<SeenItem> items;
    const HMENU menu = popup->GetSafeHmenu();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      WCHAR text[128] = {};
      GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
      const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
      items.push_back({GetMenuItemID(menu, i), PelkoUtf16ToUtf8(text), (state & MF_GRAYED) != 0,
                       (state & MF_CHECKED) != 0});
    }
    popups.push_back(items);
    if (duringPopup) duringPopup();
  }
};

class CommandsApp : public CQuarnApp {
 protected:
  CMenuWnd* NewMainWindow() override { return new CommandsMenuWnd; }
};
CommandsApp theApp;

// Dispatches as the program's pump does: table 128 sees every message first.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (!theApp.PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void Settle() { PumpUntil([] { return false; }, 30); }

std::vector<UINT> HeldFor(BYTE virt) {
  std::vector<UINT> held;
  if (virt & FCONTROL) held.push_back(VK_LCONTROL);
  if (virt & FALT) held.push_back(VK_LMENU);
  if (virt & FSHIFT) held.push_back(VK_LSHIFT);
  return held;
}

void Press(UINT key, const std::vector<UINT>& held = {}) {
  for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  for (auto h = held.rbegin(); h != held.rend(); ++h) PelkoInjectKey(*h, 0, FALSE, 0);
  Settle();
}

void CancelOptionSheetWhenShown() {
  for (int tries = 0; tries < 1000; ++tries) {
    if (HWND sheet = FindWindowW(u"OptionWindow_Pelko", nullptr)) {
      PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

const SeenItem* Find(const std::vector<SeenItem>& items, UINT id) {
  for (const SeenItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

class CommandsWindow : public testing::Test {
 protected:
  void SetUp() override {
    PelkoTunerSetPresence(true, false);
    theApp.m_lpCmdLine = const_cast<LPTSTR>(u"");
    ASSERT_TRUE(theApp.InitInstance());
    m_window = static_cast<CommandsMenuWnd*>(theApp.m_pMenuWnd);
    ASSERT_NE(m_window, nullptr);
    m_hwnd = m_window->m_hWnd;
    // No channel is stored yet: the start asks for a scan once.
    ASSERT_TRUE(PumpUntil([] { return !PelkoMessageBoxHistory().empty(); }));
    EXPECT_EQ(PelkoUtf16ToUtf8(PelkoMessageBoxHistory().back().text),
              "スキャンチャンネルがないです, 今 チャンネルをスキャンなさいますか?");
    PelkoClearMessageBoxHistory();
    PelkoInjectFocus(m_hwnd);
    // A modifier released after an earlier test's window went reached no window: release it here.
    for (UINT key : {VK_LMENU, VK_LCONTROL, VK_LSHIFT}) PelkoInjectKey(key, 0, FALSE, 0);
    Settle();
    m_window->m_nModifierMask = 0;
    m_window->commands.clear();
  }
  void TearDown() override {
    if (IsWindow(m_hwnd)) SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
    theApp.ExitInstance();
    PumpUntil([] { return false; }, 0);
  }
  bool Playing(int channel) {
    return m_window->Current() != nullptr && m_window->m_nLastChannel == channel &&
           m_window->Current()->State() == kPlayerRunning;
  }
  std::vector<SeenItem> OpenContextMenu(POINT at = {400, 400}) {
    m_window->popups.clear();
    SendMessageW(m_hwnd, WM_SHOW_CONTEXT_MENU, 0, MAKELPARAM(at.x, at.y));
    return m_window->popups.empty() ? std::vector<SeenItem>{} : m_window->popups.front();
  }
  CommandsMenuWnd* m_window = nullptr;
  HWND m_hwnd = nullptr;
};

TEST_F(CommandsWindow, KeysTuneStepStopAndRestartTheChannel) {
  Press('2', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(1); }));
  // Down and Up act when released, wrapping over the three channels.
  Press(VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return Playing(2); }));
  Press(VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return Playing(0); }));
  Press(VK_UP);
  EXPECT_TRUE(PumpUntil([&] { return Playing(2); }));
  // With Ctrl held the release does nothing, and Ctrl+Down (slower) is refused live.
  Press(VK_DOWN, {VK_LCONTROL});
  Press(VK_UP, {VK_LSHIFT});
  EXPECT_TRUE(Playing(2));
  // S stops; Space starts the remembered channel again; F4 closes it.
  Press('S');
  EXPECT_TRUE(PumpUntil([&] { return m_window->Player() == nullptr; }));
  Press(VK_SPACE);
  EXPECT_TRUE(PumpUntil([&] { return Playing(2); }));
  Press(VK_F4);
  EXPECT_TRUE(PumpUntil([&] { return m_window->Player() == nullptr; }));
  // Ctrl+0 names the tenth channel, which three channels do not have.
  Press('0', {VK_LCONTROL});
  EXPECT_EQ(m_window->Player(), nullptr);
}

TEST_F(CommandsWindow, EveryKeyOfTheTableBecomesItsCommandAndNeverAKeyDown) {
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME));
  std::vector<ACCEL> entries(CopyAcceleratorTableW(table, nullptr, 0));
  CopyAcceleratorTableW(table, entries.data(), (int)entries.size());
  ASSERT_FALSE(entries.empty());
  for (const ACCEL& a : entries) {
    if (a.cmd == ID_APP_EXIT) continue;  // last, below
    SCOPED_TRACE(testing::Message() << "command " << a.cmd << " key " << a.key);
    m_window->commands.clear();
    m_window->keysDown.clear();
    // The option sheet runs modally: its Cancel is chosen once it shows.
    std::thread closer;
    if (a.cmd == ID_OPTIONS) closer = std::thread([] { CancelOptionSheetWhenShown(); });
    Press(a.key, HeldFor(a.fVirt));
    if (closer.joinable()) closer.join();
    EXPECT_EQ(std::count(m_window->commands.begin(), m_window->commands.end(), std::pair<UINT, UINT>{a.cmd, 1}), 1);
    EXPECT_EQ(std::count(m_window->keysDown.begin(), m_window->keysDown.end(), (WPARAM)a.key), 0);
    // A dialog a command opened would stop the pump: none may be there.
    ASSERT_TRUE(IsWindowEnabled(m_hwnd));
  }
  // Alt+X closes the window.
  Press('X', {VK_LMENU});
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(m_hwnd); }));
}

TEST_F(CommandsWindow, TheMenuOpensWithItsRulesAppliedAndHandsOverTheChosenChannel) {
  std::vector<SeenItem> menu = OpenContextMenu();
  ASSERT_EQ(menu.size(), 23u);
  // No player: closing and the channel list's neighbours stay grayed; a
  // command whose handler is not built is grayed by the framework; exit is the application's.
  EXPECT_TRUE(Find(menu, ID_FILE_CLOSE)->grayed);
  EXPECT_TRUE(Find(menu, ID_RECORD)->grayed);
  EXPECT_TRUE(Find(menu, ID_VIEW_NORMAL_SIZE)->grayed);
  EXPECT_TRUE(Find(menu, ID_CHANNEL_LIST)->grayed);
  EXPECT_FALSE(Find(menu, ID_OPTIONS)->grayed);
  EXPECT_FALSE(Find(menu, ID_ABOUT)->grayed);
  EXPECT_FALSE(Find(menu, ID_APP_EXIT)->grayed);

  // The playback submenu opens on the way to "停止", grayed without a player: nothing is chosen.
  PelkoChooseMenuItem(ID_STOP);
  OpenContextMenu();
  ASSERT_EQ(m_window->popups.size(), 2u);
  const std::vector<SeenItem>& playback = m_window->popups[1];
  EXPECT_TRUE(Find(playback, ID_STOP)->grayed);
  EXPECT_FALSE(Find(playback, ID_PLAY)->grayed);
  EXPECT_EQ(Find(playback, ID_SEEK_BACK_CUSTOM)->text, "10秒次へ\tCtrl+Left");
  EXPECT_EQ(Find(playback, ID_SEEK_FORWARD_MIDDLE)->text, "60秒前へ\tAlt+Right");
  EXPECT_TRUE(Find(playback, ID_SEEK_BACK_CUSTOM)->grayed);

  // A channel chosen from the TV submenu plays.
  PelkoChooseMenuItem(ID_CHANNEL_FIRST + 2);
  OpenContextMenu();
  ASSERT_TRUE(PumpUntil([&] { return Playing(2); }));
  menu = OpenContextMenu();
  EXPECT_FALSE(Find(menu, ID_FILE_CLOSE)->grayed);

  // Stop from the menu now that it is enabled.
  PelkoChooseMenuItem(ID_STOP);
  OpenContextMenu();
  EXPECT_TRUE(PumpUntil([&] { return m_window->Player() == nullptr; }));
}

TEST_F(CommandsWindow, TheMenuIsNotReopenedWhileOpenNorOverTheChannelWindow) {
  int nested = 0;
  m_window->duringPopup = [&] {
    // A second request while the menu is tracked is ignored.
    if (nested++ == 0) SendMessageW(m_hwnd, WM_SHOW_CONTEXT_MENU, 0, MAKELPARAM(10, 10));
  };
  OpenContextMenu();
  EXPECT_EQ(m_window->popups.size(), 1u);
  m_window->duringPopup = nullptr;

  m_window->channelWindow = RECT{300, 300, 541, 550};
  EXPECT_TRUE(OpenContextMenu({400, 400}).empty());
  m_window->popups.clear();
  SendMessageW(m_hwnd, WM_CONTEXTMENU, (WPARAM)m_hwnd, MAKELPARAM(400, 400));
  EXPECT_TRUE(m_window->popups.empty());
  EXPECT_FALSE(OpenContextMenu({299, 400}).empty());
  // A right click inside the main window opens it whatever lies there.
  m_window->popups.clear();
  SendMessageW(m_hwnd, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(m_window->popups.size(), 1u);

  // The Open submenu alone names the stations without keys.
  m_window->popups.clear();
  PelkoChooseMenuItem(ID_CHANNEL_FIRST + 1);
  SendMessageW(m_hwnd, WM_CONTEXT_MENU_AT, MAKELPARAM(5, 5), MAKELPARAM(5, 5));
  ASSERT_EQ(m_window->popups.size(), 2u);
  EXPECT_EQ(m_window->popups[1].size(), 3u);
  EXPECT_EQ(m_window->popups[1][1].text, "局1");
  EXPECT_TRUE(PumpUntil([&] { return Playing(1); }));
}

TEST_F(CommandsWindow, WheelDoubleClickSizeLimitsAndPowerMessages) {
  RECT window{};
  GetWindowRect(m_hwnd, &window);
  PelkoInjectMouseWheel(120, window.left + 50, window.top + 50);
  PelkoInjectMouseWheel(-120, window.left + 50, window.top + 50);
  Settle();
  const std::vector<std::pair<UINT, UINT>> wheel = {{ID_VOLUME_UP, 0}, {ID_VOLUME_DOWN, 0}};
  EXPECT_EQ(m_window->commands, wheel);

  // A double click on the picture toggles full screen; on the bottom bar it does not.
  m_window->commands.clear();
  RECT client{};
  GetClientRect(m_hwnd, &client);
  SendMessageW(m_hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
  SendMessageW(m_hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(client.right / 2, client.bottom - 10));
  EXPECT_EQ(m_window->commands, (std::vector<std::pair<UINT, UINT>>{{ID_FULL_SCREEN, 0}}));

  MINMAXINFO info{};
  SendMessageW(m_hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&info);
  EXPECT_EQ(info.ptMinTrackSize.x, 3 + 320 + 15 + 3);  // the borders and the channel-list strip
  EXPECT_EQ(info.ptMinTrackSize.y, 325);

  // Suspending is denied while the player is stopped or paused, not while it runs or without one.
  EXPECT_NE(SendMessageW(m_hwnd, WM_POWERBROADCAST, 0, 0), BROADCAST_QUERY_DENY);
  m_window->commands.clear();
  Press('1', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(0); }));
  EXPECT_NE(SendMessageW(m_hwnd, WM_POWERBROADCAST, 0, 0), BROADCAST_QUERY_DENY);
  EXPECT_EQ(SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
  m_window->Current()->state = kPlayerPaused;
  EXPECT_EQ(SendMessageW(m_hwnd, WM_POWERBROADCAST, 0, 0), BROADCAST_QUERY_DENY);
}

}  // namespace

namespace {

TEST_F(CommandsWindow, TheTimeDisplayFollowsThePlayStateAndTheBroadcastClock) {
  m_window->SetStatusText(kStateConnecting);
  RECT r = m_window->TimeDisplayRect();
  EXPECT_EQ(r.right - r.left, 0);
  m_window->SetStatusText(kStateStopped);
  r = m_window->TimeDisplayRect();
  EXPECT_EQ(r.right - r.left, 96);
  EXPECT_EQ(r.bottom - r.top, 14);
  EXPECT_EQ(m_window->TimeDisplay(), "00:00:00/00:00:00");

  // Live: the clock is shown, then runs on; 31 Dec 23:59:59 rolls over to the new year.
  Press('1', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(0); }));
  SYSTEMTIME t{};
  t.wYear = 2009, t.wMonth = 12, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 59;
  m_window->m_broadcastTime = t;
  m_window->m_bClockSet = TRUE;
  m_window->Tick(kTimerBroadcastClock);
  EXPECT_EQ(m_window->TimeDisplay(), "09/12/31 23:59:59");
  m_window->Tick(kTimerBroadcastClock);
  EXPECT_EQ(m_window->TimeDisplay(), "10/01/01 00:00:00");

  // The position refresh's tick: position over length, the seek thumb rounded.
  m_window->SetMediaLength(3600LL * 10000000);
  m_window->Current()->position = 1801LL * 10000000;
  m_window->Tick(kTimerFilePosition);
  EXPECT_EQ(m_window->TimeDisplay(), "00:30:01/01:00:00");
  EXPECT_EQ(m_window->SeekThumb(), 100);
  Press('S');
  ASSERT_TRUE(PumpUntil([&] { return m_window->Player() == nullptr; }));
  EXPECT_EQ(m_window->TimeDisplay(), "00:00:00/00:00:00");
  EXPECT_EQ(m_window->SeekThumb(), 0);
}

}  // namespace
