// The real main window on the simulated tuner and the headless display, its
// player and surface recorders: keys injected as a user types them reach its
// commands through table 128, its menu is set by the update rules when it
// opens, and the mouse and power messages do what the window says.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "MenuWnd.h"
#include "QuarnApp.h"
#include "base/unicode.h"
#include "Darv_1Seg.h"
#include "device/tuner_control.h"
#include "first_start_support.h"
#include "playback_recorders.h"
#include "FullControl.h"
#include "WindowMonitors.h"
#include "display/framebuffer.h"
#include "SkinButton.h"
#include "SkinNumberStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"
#include "resource.h"
#include "user/input_injection.h"

namespace {

using app_test::RecordingPlayer;
using app_test::RecordingSurface;

// One item of a popup as the user would see it once it opened.
struct SeenItem {
  UINT id;
  std::string text;
  bool grayed;
  bool checked;
};

class CommandsMenuWnd : public app_test::RecordedPlayersMenuWnd {
 public:
  RECT channelWindow{};
  std::vector<std::pair<UINT, UINT>> commands;  // id and code, as they arrived
  std::vector<WPARAM> keysDown;                 // WM_KEYDOWN and WM_SYSKEYDOWN keys
  std::vector<std::vector<SeenItem>> popups;    // every popup opened, as set up
  std::function<void()> duringPopup;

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
  RECT ChannelWindowRect() const override { return channelWindow; }

 public:
  // Scan dialogs as the user leaves them, one per run; the real dialog when none is left.
  struct ScanRun {
    INT_PTR result;
    int region;
    int count;
  };
  std::vector<ScanRun> scanRuns;
  int scansShown = 0;
  INT_PTR RunChannelScanDialog(int* region, int* count) override {
    if (scansShown < (int)scanRuns.size()) {
      const ScanRun& run = scanRuns[scansShown++];
      *region = run.region;
      *count = run.count;
      return run.result;
    }
    ++scansShown;
    return CMenuWnd::RunChannelScanDialog(region, count);
  }
  // The text the frame's tooltip gives a control.
  std::string TipOf(CWnd* control) {
    WCHAR text[128] = {};
    TTTOOLINFOW info{sizeof info};
    info.hwnd = m_hWnd;
    info.uFlags = TTF_IDISHWND;
    info.uId = (UINT_PTR)control->m_hWnd;
    info.lpszText = text;
    ::SendMessageW(m_pFrameTips->m_hWnd, TTM_GETTEXTW, 128, (LPARAM)&info);
    return PelkoUtf16ToUtf8(text);
  }

 protected:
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

using app_test::Press;
using app_test::PumpUntil;

void Settle() { app_test::PumpFor(30); }

std::vector<UINT> HeldFor(BYTE virt) {
  std::vector<UINT> held;
  if (virt & FCONTROL) held.push_back(VK_LCONTROL);
  if (virt & FALT) held.push_back(VK_LMENU);
  if (virt & FSHIFT) held.push_back(VK_LSHIFT);
  return held;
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
    app_test::DeclineTheScanQuestion(kScanQuestionText);
    app_test::ShowChannelWindowAtStart(false);
    m_window = static_cast<CommandsMenuWnd*>(app_test::StartMainWindow(theApp));
    ASSERT_NE(m_window, nullptr);
    m_hwnd = m_window->m_hWnd;
    // No channel is stored yet: the start asks for a scan once.
    ASSERT_TRUE(PumpUntil([] { return !PelkoMessageBoxHistory().empty(); }));
    EXPECT_EQ(PelkoUtf16ToUtf8(PelkoMessageBoxHistory().back().text),
              "スキャンチャンネルがないです, 今 チャンネルをスキャンなさいますか?");
    PelkoClearMessageBoxHistory();
    app_test::TakeKeyboard(m_hwnd);
    Settle();
    m_window->m_nModifierMask = 0;
    m_window->commands.clear();
  }
  void TearDown() override {
    app_test::CloseMainWindow(theApp);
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
  EXPECT_FALSE(Find(menu, ID_CHANNEL_LIST)->grayed) << "enabled while no scan window exists";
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

namespace {

struct ScanRow {
  int line;
  std::vector<CommandsMenuWnd::ScanRun> runs;
  std::vector<int> answers;  // to the question after each run that stored nothing
  int shown;                 // dialogs run
  int asked;                 // questions asked
};

TEST_F(CommandsWindow, TheScanRunsAgainWhileAScanOfTheAirStoresNothingAndTheUserWantsAnother) {
#define ROW(...) ScanRow{__LINE__, __VA_ARGS__}
  const ScanRow rows[] = {
      ROW({{IDOK, -1, 0}, {IDOK, -1, 0}, {IDOK, -1, 3}}, {IDYES, IDYES}, 3, 2),
      ROW({{IDOK, -1, 0}}, {IDNO}, 1, 1),
      ROW({{IDOK, -1, 0}, {IDCANCEL, -1, 0}}, {IDYES}, 2, 1),
      ROW({{IDCANCEL, -1, 0}}, {}, 1, 0),
      ROW({{IDOK, 31, 0}}, {}, 1, 0),  // a built-in region: nothing to scan again
      ROW({{IDOK, -1, 3}}, {}, 1, 0),
  };
#undef ROW
  for (const ScanRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    m_window->scanRuns = row.runs;
    m_window->scansShown = 0;
    m_window->m_nLastChannel = 2;
    std::vector<int> answers = row.answers;
    PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord&) {
      if (answers.empty()) return IDCANCEL;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
    PelkoClearMessageBoxHistory();
    SendMessageW(m_hwnd, WM_COMMAND, ID_CHANNEL_SCAN, 0);
    EXPECT_EQ(m_window->scansShown, row.shown);
    EXPECT_EQ((int)PelkoMessageBoxHistory().size(), row.asked);
    for (const PelkoMessageBoxRecord& box : PelkoMessageBoxHistory()) EXPECT_EQ(box.text, kScanQuestionText);
    // The channels start again from the first.
    EXPECT_EQ(m_window->m_nLastChannel, 0);
  }
  app_test::DeclineTheScanQuestion(kScanQuestionText);

  // Without the tuner nothing is run.
  m_window->scanRuns = {{IDOK, -1, 3}};
  m_window->scansShown = 0;
  DMB_CloseDevice(nullptr, 0);
  SendMessageW(m_hwnd, WM_COMMAND, ID_CHANNEL_SCAN, 0);
  EXPECT_EQ(m_window->scansShown, 0);
}

TEST_F(CommandsWindow, TheScanCommandRunsTheScanDialogOverTheWindow) {
  static HWND seen;
  static HWND owner;
  seen = owner = nullptr;
  // Looked at and cancelled from inside the dialog's own message loop.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND scan = FindWindowW(kScanWindowClass, nullptr);
    if (scan == nullptr || !IsWindowVisible(scan)) return;
    seen = scan;
    owner = GetWindow(scan, GW_OWNER);
    PostMessageW(scan, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageW(m_hwnd, WM_COMMAND, ID_CHANNEL_SCAN, 0);
  KillTimer(nullptr, timer);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(owner, m_hwnd);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(IsWindowEnabled(m_hwnd));
}

struct PlayButtonRow {
  int line;
  int kind;           // FrameLayoutKind
  int player;         // 0 none, 1 live, 2 file
  int timeShifting;
  int explicitState;
  int playing;
  int running;        // the player's state is running
  bool playShown;
  bool stopShown;
  const char* tip;    // the play button's
};

TEST_F(CommandsWindow, ThePlayButtonFollowsThePlayState) {
#define ROW(...) PlayButtonRow{__LINE__, __VA_ARGS__}
  const PlayButtonRow rows[] = {
      ROW(kLayoutVideo, 0, 0, 1, 0, 0, true, false, "再生"),
      ROW(kLayoutVideo, 1, 0, 1, 1, 1, false, true, "再生"),      // live television cannot pause
      ROW(kLayoutVideo, 1, 1, 1, 1, 1, true, false, "一時停止"),  // from the time-shift ring it can
      ROW(kLayoutVideo, 1, 1, 1, 0, 0, true, false, "再生"),
      ROW(kLayoutFile, 2, 0, 1, 1, 1, true, true, "一時停止"),
      ROW(kLayoutFile, 2, 0, 1, 0, 0, true, true, "再生"),
      ROW(kLayoutFile, 2, 0, 0, 0, 1, true, true, "一時停止"),    // not explicit: as the player runs
      ROW(kLayoutFile, 2, 0, 0, 1, 0, true, true, "再生"),
      ROW(kLayoutAudio, 2, 0, 1, 1, 1, false, true, "一時停止"),
  };
#undef ROW
  for (const PlayButtonRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    m_window->OnFileClose();
    if (row.player == 1) {
      Press('1', {VK_LCONTROL});
      ASSERT_TRUE(PumpUntil([&] { return Playing(0); }));
    } else if (row.player == 2) {
      ASSERT_TRUE(m_window->PlayFile(u"C:\\clip.ksv", 0));
    }
    if (m_window->Current() != nullptr) {
      m_window->Current()->timeShifting = row.timeShifting;
      m_window->Current()->state = row.running ? kPlayerRunning : kPlayerPaused;
    }
    m_window->m_nLayoutKind = row.kind;
    m_window->UpdatePlayButton(row.explicitState, row.playing);
    CSkinButton* play = m_window->FrameButton(kPlayButton);
    EXPECT_EQ(play->IsWindowVisible() != FALSE, row.playShown);
    EXPECT_EQ(m_window->FrameButton(kStopButton)->IsWindowVisible() != FALSE, row.stopShown);
    EXPECT_EQ(m_window->TipOf(play), row.tip);
  }
  // In full screen neither shows on the frame.
  m_window->m_nScreenMode = 2;
  m_window->UpdatePlayButton(1, 1);
  EXPECT_FALSE(m_window->FrameButton(kPlayButton)->IsWindowVisible());
  EXPECT_FALSE(m_window->FrameButton(kStopButton)->IsWindowVisible());
  m_window->m_nScreenMode = 0;
}

TEST_F(CommandsWindow, TheNonClientAreaIsLeftUnpaintedAndTheSizingBorderIsDropped) {
  const std::string before = (std::filesystem::temp_directory_path() / "ncpaint_before.png").string();
  const std::string after = (std::filesystem::temp_directory_path() / "ncpaint_after.png").string();
  ASSERT_TRUE(PelkoSaveWindowImage(m_hwnd, PelkoUtf8ToUtf16(before).c_str()));
  EXPECT_EQ(SendMessageW(m_hwnd, WM_NCPAINT, 1, 0), 0);
  ASSERT_TRUE(PelkoSaveWindowImage(m_hwnd, PelkoUtf8ToUtf16(after).c_str()));
  std::ifstream a(before, std::ios::binary), b(after, std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {}));

  SetWindowLongPtrW(m_hwnd, GWL_STYLE, GetWindowLongPtrW(m_hwnd, GWL_STYLE) | WS_THICKFRAME);
  HDC dc = GetDC(m_hwnd);
  SendMessageW(m_hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
  ReleaseDC(m_hwnd, dc);
  EXPECT_EQ(GetWindowLongPtrW(m_hwnd, GWL_STYLE) & WS_THICKFRAME, 0);
}

}  // namespace

namespace {

TEST_F(CommandsWindow, TheControlPanelCoversTheMonitorWithTwoBarsAndForwardsWhatIsDone) {
  CFullControl* panel = m_window->m_pFullControl.get();
  ASSERT_NE(panel, nullptr);
  const HWND hpanel = panel->m_hWnd;
  EXPECT_FALSE(IsWindowVisible(hpanel));
  EXPECT_EQ(GetWindow(hpanel, GW_OWNER), m_hwnd);
  RECT monitor{}, placed{};
  GetWindowMonitorRects(hpanel, nullptr, &monitor);
  GetWindowRect(hpanel, &placed);
  EXPECT_TRUE(EqualRect(&monitor, &placed));
  const int W = monitor.right - monitor.left, H = monitor.bottom - monitor.top;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(hpanel, region), ERROR);
  EXPECT_TRUE(PtInRegion(region, W / 2, 5));
  EXPECT_FALSE(PtInRegion(region, W / 2, 23));  // the picture shows between the bars
  EXPECT_FALSE(PtInRegion(region, W / 2, H - 63));
  EXPECT_TRUE(PtInRegion(region, W / 2, H - 62));
  DeleteObject(region);

  // Full screen on live television brings the panel up with the frame's controls.
  Press('1', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(0); }));
  m_window->SetScreenMode(2, 0);
  m_window->ShowControlPanel(1);
  Settle();
  EXPECT_TRUE(IsWindowVisible(hpanel));
  EXPECT_TRUE(panel->Button(kStopButton)->IsWindowVisible());
  EXPECT_FALSE(panel->Button(kPlayButton)->IsWindowVisible());
  EXPECT_FALSE(panel->Button(kFullScreenButton)->IsWindowEnabled());
  EXPECT_FALSE(panel->Button(kChannelListButton));
  RECT stop{};
  GetWindowRect(panel->Button(kStopButton)->m_hWnd, &stop);
  EXPECT_GT(stop.top, monitor.bottom - 62);  // on the bottom bar
  const std::string picture = (std::filesystem::temp_directory_path() / "control_panel.png").string();
  EXPECT_TRUE(PelkoSaveWindowImage(hpanel, PelkoUtf8ToUtf16(picture).c_str()));

  // Each button's press reaches the main window as its command, sent or posted.
  struct Forwarded {
    int control;
    UINT command;
  };
  const Forwarded forwarded[] = {
      {kLiveButton, ID_PANEL_LIVE}, {kCaptureButton, ID_CAPTURE},     {kPreviousButton, ID_CHANNEL_PREV},
      {kNextButton, ID_CHANNEL_NEXT}, {kMuteButton, ID_MUTE},         {kPlayButton, ID_PANEL_PLAY_PAUSE},
      {kStopButton, ID_STOP},         {kFullScreenButton, 0},
  };
  for (const Forwarded& f : forwarded) {
    SCOPED_TRACE(testing::Message() << "control " << f.control);
    m_window->commands.clear();
    CSkinButton* button = panel->Button(f.control);
    SendMessageW(hpanel, WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED), (LPARAM)button->m_hWnd);
    Settle();
    if (f.command == 0) EXPECT_TRUE(m_window->commands.empty());
    else EXPECT_EQ(m_window->commands.at(0), (std::pair<UINT, UINT>{f.command, 0}));
  }

  // The wheel over the panel is the volume, and its slider follows the window's.
  m_window->commands.clear();
  SendMessageW(hpanel, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessageW(hpanel, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 0);
  Settle();
  EXPECT_EQ(m_window->commands, (std::vector<std::pair<UINT, UINT>>{{ID_VOLUME_UP, 0}, {ID_VOLUME_DOWN, 0}}));
  SendMessageW(hpanel, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 0);
  Settle();
  EXPECT_EQ(static_cast<CSkinSliderCtrl*>(panel->Control(kVolumeSlider))->GetPos(), m_window->m_nVolume);

  // A key pressed on the panel acts as on the main window, which takes the focus back.
  Press('2', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(1); }));
  PelkoInjectFocus(hpanel);
  Settle();
  m_window->keysDown.clear();
  Press('S');
  EXPECT_TRUE(PumpUntil([&] { return m_window->Player() == nullptr; }));
  EXPECT_EQ(GetFocus(), m_hwnd);
  EXPECT_EQ(std::count(m_window->keysDown.begin(), m_window->keysDown.end(), (WPARAM)'S'), 0);
  m_window->SetScreenMode(0, 0);
  EXPECT_FALSE(IsWindowVisible(hpanel));
}

struct PanelPeriodRow {
  int line;
  int code;
  UINT period;
};

TEST(ControlPanelRules, RefreshPeriodsSeekTipPositionsAndSignalPictures) {
#define ROW(...) PanelPeriodRow{__LINE__, __VA_ARGS__}
  const PanelPeriodRow periods[] = {
      ROW(2, 800), ROW(12, 800),  // the frame takes 1000 for these
      ROW(4, 2000), ROW(8, 2000), ROW(5, 500), ROW(9, 500), ROW(6, 250), ROW(10, 250), ROW(7, 125), ROW(11, 125),
      ROW(0, 0), ROW(1, 0), ROW(3, 0), ROW(13, 0),
  };
#undef ROW
  for (const PanelPeriodRow& row : periods) EXPECT_EQ(PanelRefreshPeriod(row.code), row.period) << "line " << row.line;

  // A 206-pixel slider at x 100 with a 7-pixel thumb: 200 steps between 103 and 303.
  EXPECT_EQ(SeekPositionUnderMouse(90, 100, 306, 3), 0);
  EXPECT_EQ(SeekPositionUnderMouse(103, 100, 306, 3), 0);
  EXPECT_EQ(SeekPositionUnderMouse(104, 100, 306, 3), 1);
  EXPECT_EQ(SeekPositionUnderMouse(203, 100, 306, 3), 100);
  EXPECT_EQ(SeekPositionUnderMouse(302, 100, 306, 3), 199);
  EXPECT_EQ(SeekPositionUnderMouse(303, 100, 306, 3), 200);
  EXPECT_EQ(SeekPositionUnderMouse(400, 100, 306, 3), 200);
  EXPECT_EQ(SeekPositionUnderMouse(101, 100, 104, 3), 0);  // narrower than its thumb

  struct SignalRow {
    int line;
    int flag;
    long level;
    UINT picture;
    int number;
  };
  const SignalRow signals[] = {
      {__LINE__, 1, 0, 327, 1},     {__LINE__, 1, 4, 327, 1},      {__LINE__, 1, 5, 326, 2},
      {__LINE__, 1, 24, 321, 5},    {__LINE__, 1, 25, 320, 6},     {__LINE__, 0, 9, 327, 1},
      {__LINE__, 0, 10, 326, 2},    {__LINE__, 0, 999, 325, 3},    {__LINE__, 0, 1000, 324, 4},
      {__LINE__, 0, 9999, 321, 5},  {__LINE__, 0, 10000, 320, 6},
  };
  for (const SignalRow& row : signals) {
    const SignalImage image = PanelSignalImage(row.flag, row.level);
    EXPECT_EQ(image.bitmapId, row.picture) << "line " << row.line;
    EXPECT_EQ(image.level, row.number) << "line " << row.line;
  }
}

}  // namespace

namespace {

// The pixels of one of the panel's buttons as the panel's framebuffer holds them.
std::vector<DWORD> ButtonPixels(CFullControl* panel, int control) {
  CSkinButton* button = panel->Button(control);
  RECT r{};
  GetWindowRect(button->m_hWnd, &r);
  POINT origin{r.left, r.top};
  ScreenToClient(panel->m_hWnd, &origin);
  std::vector<DWORD> pixels;
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(panel->m_hWnd, origin.x + x, origin.y + y, &argb);
      pixels.push_back(argb);
    }
  return pixels;
}

// The panel's record and time-shift buttons blink with the recording and
// time-shift signs, and the panel's record button starts and ends a recording.
TEST_F(CommandsWindow, ThePanelsRecordAndTimeShiftButtonsBlinkWithTheSigns) {
  CFullControl* panel = m_window->m_pFullControl.get();
  ASSERT_NE(panel, nullptr);
  Press('1', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(0); }));
  m_window->SetScreenMode(2, 0);
  m_window->ShowControlPanel(1);
  Settle();
  ASSERT_TRUE(panel->Button(kRecordButton)->IsWindowVisible());
  ASSERT_TRUE(panel->Button(kTimeShiftButton)->IsWindowVisible());
  // Two blink phases: one shows the lit picture, the other the normal one.
  auto blink = [&](int control) {
    std::vector<std::vector<DWORD>> phases;
    for (int i = 0; i < 2; ++i) {
      m_window->RecordingBlink();
      Settle();
      phases.push_back(ButtonPixels(panel, control));
    }
    return phases;
  };
  struct Row {
    int line;
    int control;
    std::function<void()> start, stop;
  };
  CSkinButton* record = panel->Button(kRecordButton);
  auto pressRecord = [&] {
    SendMessageW(panel->m_hWnd, WM_COMMAND, MAKEWPARAM(record->GetDlgCtrlID(), BN_CLICKED), (LPARAM)record->m_hWnd);
    Settle();
  };
  auto toggleTimeShift = [&] {
    SendMessageW(m_hwnd, WM_COMMAND, ID_TIMESHIFT, 0);
    Settle();
  };
  const Row rows[] = {
      {__LINE__, kRecordButton, pressRecord, pressRecord},
      {__LINE__, kTimeShiftButton, toggleTimeShift, toggleTimeShift},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    const std::vector<DWORD> normal = ButtonPixels(panel, row.control);
    row.start();
    KillTimer(m_hwnd, kTimerRecordingBlink);  // the test gives the blink's ticks
    ASSERT_TRUE(row.control == kRecordButton ? m_window->Current()->IsRecording() != 0
                                             : m_window->Current()->IsTimeShifting() != 0);
    const auto phases = blink(row.control);
    EXPECT_NE(phases[0] == normal, phases[1] == normal) << "lit in one phase of two";
    EXPECT_NE(phases[0], phases[1]);
    row.stop();
    EXPECT_EQ(ButtonPixels(panel, row.control), normal) << "back to the normal picture";
  }
}

TEST_F(CommandsWindow, TheDualMonoItemsShowTheDecodersChannel) {
  Press('1', {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return Playing(0); }));
  m_window->Current()->dualMonoMode = 2;
  PelkoChooseMenuItem(ID_DUAL_MONO_SUB);
  OpenContextMenu();
  const std::vector<SeenItem>* sound = nullptr;
  for (const std::vector<SeenItem>& popup : m_window->popups)
    if (Find(popup, ID_DUAL_MONO_SUB) != nullptr) sound = &popup;
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(Find(*sound, ID_DUAL_MONO_SUB)->checked);
  EXPECT_FALSE(Find(*sound, ID_DUAL_MONO_MAIN)->checked);
  EXPECT_FALSE(Find(*sound, ID_DUAL_MONO_BOTH)->checked);
}

}  // namespace
