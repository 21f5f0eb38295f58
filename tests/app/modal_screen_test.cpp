// The player's modal dialogs on a real X screen, used with xdotool as a person
// would: RES, 追加, a start already past and 確認 bring the refusal box; after
// Return the reservation dialog has the keys again and the main window under
// the dialogs takes no click, round after round, until good times add the
// entry. The option sheet's colour chooser holds the main window off the same
// way, and so does the sheet opened from the full-screen panel, whose setting
// is kept; the tray icon turned on under the sheet takes no click until it
// closes. A menu open when the tuner's box comes goes, and so does one open
// when another program's window takes the keyboard. In full screen under
// the box of a bad iEPG file, no button of the panel, key or wheel turn does
// anything, and a second start leaves the keys with the box. Under the
// playback error box of an empty file, a click on the file layout's bar, play
// list or picture made just as the desktop moved the box off it does nothing
// either. A box that another process's hand-over brings while the open-file
// dialog or the playback error box is up lies above it and takes Return.
// Files a file manager drops on the picture or the play list page under the
// playback error box or the options are refused, and change nothing; with
// none up they play or are added, and a name that is not UTF-8 brings a box
// that says why it cannot open. Keys typed at once after a box, the
// reservation dialog or the options close reach the window in front. Built
// twice: without a window manager, and with one (test_app_modal_screen_managed).
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FrameLayout.h"
#include "FullControl.h"
#include "MainWindowCommands.h"
#include "MenuWnd.h"
#include "MainWindowMessages.h"
#include "OptionSheet.h"
#include "OptionsResource.h"
#include "SkinButton.h"
#include "SystemTray.h"
#include "dialogs_channel_ids.h"
#include "dialogs_scan_ids.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "base/unicode.h"
#include "first_start_support.h"
#include "live_screen_fixture.h"
#include "path_sender_process.h"
#include "paths/pathmap.h"
#include "player_process.h"
#include "screen_capture.h"
#include "screen_test_support.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"
#include "x_probe.h"

namespace {

using screen_test::HomeFile;
using screen_test::kScreenHeight;
using screen_test::kScreenWidth;
using screen_test::Utf8Title;
using screen_test::WholeOnScreen;
using screen_test::Xdotool;
constexpr int kPatienceMs = 20000;
constexpr int kRounds = 3;
constexpr int kFieldCount = 10;  // start and end: year, month, day, hour, minute

using app_test::WaitFor;

POINT Middle(HWND window) {
  RECT at{};
  GetWindowRect(window, &at);
  return POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
}

void ClickAt(POINT at, int clicks = 1) {
  Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click", "--repeat",
           std::to_string(clicks), "1"});
}

// A control anywhere among the window's descendants.
HWND Control(HWND top, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(top, [](HWND child, LPARAM param) -> BOOL {
    auto* s = reinterpret_cast<Search*>(param);
    if (GetDlgCtrlID(child) != s->id || !IsWindowVisible(child)) return TRUE;
    s->found = child;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A button of the channel window's page that holds `marker` (the bar's
// buttons use some of the same numbers).
HWND PageButton(HWND main, int marker, int id) {
  struct Search {
    int marker, id;
    HWND found;
  } search{marker, id, nullptr};
  EnumChildWindows(main, [](HWND child, LPARAM param) -> BOOL {
    auto* s = reinterpret_cast<Search*>(param);
    if (GetDlgItem(child, s->marker) == nullptr || GetDlgItem(child, s->id) == nullptr || !IsWindowVisible(child))
      return TRUE;
    s->found = GetDlgItem(child, s->id);
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND TvPageButton(HWND main, int id) { return PageButton(main, IDC_TV_SCAN, id); }

// Whether the window is in front and the keys typed now go to it: what a
// person waits for before typing.
bool InFront(HWND window) {
  return GetForegroundWindow() == window && IsWindowVisible(window) && screen_test::HoldsTheKeyboardAtX(window);
}

// The window in front once it is another than `before`, shown and holding
// the keyboard; null when none came.
HWND NextForeground(HWND before) {
  HWND now = nullptr;
  const bool came = WaitFor([&] {
    now = GetForegroundWindow();
    return now != nullptr && now != before && InFront(now);
  });
  return came ? now : nullptr;
}

// Whether the screen comes to show the whole window as drawn, where the
// layer has it: the display thread moves and draws it after the layer.
bool ShownWhole(HWND window) {
  return WaitFor(
      [&] { return WholeOnScreen(window, CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight)); });
}

// Drags a dialog by its caption to the screen's top-right corner, off the
// main window at the bottom-left; true once the player has the drop (the
// dialog reaches the corner with the last move, before the release) and the
// screen shows the dialog there, where the clicks after it are aimed.
bool DragToTopRight(HWND dialog) {
  if (!ShownWhole(dialog)) return false;
  RECT at{};
  GetWindowRect(dialog, &at);
  const POINT from{at.left + 60, at.top + 10};
  const POINT to{from.x + (kScreenWidth - at.right), from.y - at.top};
  Xdotool({"mousemove", "--sync", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"});
  Xdotool({"mousemove", "--sync", std::to_string((from.x + to.x) / 2), std::to_string((from.y + to.y) / 2)});
  Xdotool({"mousemove", "--sync", std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
  return WaitFor([&] {
    RECT now{};
    GetWindowRect(dialog, &now);
    return now.right == kScreenWidth && now.top == 0 && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
  }) && ShownWhole(dialog);
}

// Types into the control that has the keys: its text first goes.
void TypeOver(const std::string& text) {
  Xdotool({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  Xdotool({"type", text});
}

// The reservation dialog's ten time fields set by clicks and typing.
void TypeTimes(HWND property, time_t start, time_t end) {
  tm parts[2] = {};
  localtime_r(&start, &parts[0]);
  localtime_r(&end, &parts[1]);
  for (int i = 0; i < kFieldCount; ++i) {
    const tm& t = parts[i / 5];
    const int values[5] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    ClickAt(Middle(GetDlgItem(property, IDC_RECORD_START_YEAR + 2 * i)));
    TypeOver(std::to_string(values[i % 5]));
  }
}

std::string FieldText(HWND property, int field) {
  WCHAR text[32] = {};
  GetDlgItemTextW(property, IDC_RECORD_START_YEAR + 2 * field, text, 32);
  std::string out;
  for (const WCHAR* c = text; *c; ++c) out += (char)*c;
  return out;
}

// The option sheets shown.
int SheetsShown() {
  int shown = 0;
  EnumWindows([](HWND w, LPARAM param) -> BOOL {
    WCHAR name[64] = {};
    GetClassNameW(w, name, 64);
    if (IsWindowVisible(w) && std::u16string(name) == OPTION_WINDOW_CLASS) ++*reinterpret_cast<int*>(param);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// The pointer at the screen's bottom brings the full-screen panel up; its
// OPT button, null when none came.
HWND PanelOptionsButton(CMenuWnd* window) {
  Xdotool({"mousemove", "--sync", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight - 60)});
  Xdotool({"mousemove", "--sync", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight - 2)});
  HWND button = nullptr;
  WaitFor([&] {
    const CFullControl* panel = window->m_pFullControl.get();
    button = panel != nullptr && IsWindowVisible(panel->m_hWnd) ? Control(panel->m_hWnd, ID_OPTIONS) : nullptr;
    return button != nullptr;
  });
  return button;
}

// A tab of the option sheet, by a click on it.
bool ShowPage(HWND sheet, int index) {
  HWND tabs = FindWindowExW(sheet, nullptr, WC_TABCONTROLW, nullptr);
  RECT tab{};
  if (tabs == nullptr || !SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&tab))) return false;
  POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
  ClientToScreen(tabs, &at);
  ClickAt(at);
  return WaitFor([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == index; });
}

// An iEPG file of a station no region has, in the test's home; its path in the player's form.
std::string UnknownStationIepgFile() {
  const std::string path = HomeFile("unknown_station.tvpi");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "Content-type: application/x-tv-program-info; charset=shift_jis\r\nversion: 1\r\nstation: ZZZZZZ\r\n"
         "year: 2030\r\nmonth: 1\r\ndate: 5\r\nstart: 20:00\r\nend: 21:00\r\nprogram-title: ZZZ\r\n";
  return PelkoUtf16ToUtf8(PelkoFromNativePath(path));
}

// A second start of the player that hands the running one an iEPG file (or
// nothing), run to its end; what it said on its standard error.
std::string SecondStartHandsOver(const std::string& iepg) {
  PlayerProcess second(PLAYER_PROGRAM, iepg.empty() ? std::vector<std::string>{} : std::vector<std::string>{"/iEPG", iepg});
  int status = 0;
  if (!second.EndedWithin(kPatienceMs, status)) return "the second start did not end";
  return second.Errors();
}

// An iEPG file that holds one line of plain text, in the test's home; its path in the player's form.
std::string BadIepgFile() {
  const std::string path = HomeFile("bad.tvpi");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "just a line of text\n";
  return PelkoUtf16ToUtf8(PelkoFromNativePath(path));
}

// What a click, key or wheel turn on a window a modal window holds off must
// leave as it was: the channel, the playback, the recordings and snapshots
// (the files under the documents folder), the settings the panel changes, the
// windows shown, and which one is in front.
std::string PlayerState(CMenuWnd* window) {
  std::string state = "channel " + std::to_string(window->m_nLastChannel) + ", screen mode " +
                      std::to_string(window->m_nScreenMode) + ", volume " + std::to_string(window->m_nVolume) +
                      (window->m_bMute ? " muted" : "") + (window->m_bShowCaption ? ", captions" : "");
  if (CPlaybackPlayer* player = window->Player())
    state += ", player " + std::to_string(window->PlayerSerial()) + " state " + std::to_string(player->State()) +
             (player->IsRecording() ? " recording" : "") + (player->IsTimeShifting() ? " time-shifting" : "");
  else
    state += ", no player";
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("XDG_DOCUMENTS_DIR"), error))
    if (entry.is_regular_file()) state += ", file " + entry.path().filename().string();
  // The panel comes and goes with the pointer, and tooltips with the hover.
  struct Shown {
    HWND panel;
    std::string& state;
  } shown{window->m_pFullControl != nullptr ? window->m_pFullControl->m_hWnd : nullptr, state};
  EnumWindows([](HWND w, LPARAM param) -> BOOL {
    auto* s = reinterpret_cast<Shown*>(param);
    WCHAR name[64] = {};
    GetClassNameW(w, name, 64);
    if (IsWindowVisible(w) && w != s->panel && std::u16string(name) != TOOLTIPS_CLASSW)
      s->state += ", window \"" + Utf8Title(w) + "\"";
    return TRUE;
  }, reinterpret_cast<LPARAM>(&shown));
  return state + ", in front \"" + Utf8Title(GetForegroundWindow()) + "\"";
}

// A shown top-level window titled `title`, other than `besides`; null when none.
HWND ShownTitled(const char16_t* title, HWND besides) {
  struct Search {
    const char16_t* title;
    HWND besides, found;
  } search{title, besides, nullptr};
  EnumWindows([](HWND w, LPARAM param) -> BOOL {
    auto* s = reinterpret_cast<Search*>(param);
    WCHAR text[64] = {};
    GetWindowTextW(w, text, 64);
    if (w == s->besides || !IsWindowVisible(w) || std::u16string(text) != s->title) return TRUE;
    s->found = w;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A shown top-level window of the class; null when none.
HWND ShownOfClass(const char16_t* name) {
  for (HWND w = FindWindowW(name, nullptr); w != nullptr; w = FindWindowExW(nullptr, w, name, nullptr))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

constexpr char16_t kMenuClass[] = u"#32768";
constexpr char16_t kTrayIconClass[] = u"PelkoNotifyIconWindow";  // the icon's window without a tray host

// A click of the mouse button on the middle of the window, the pointer
// brought there from beside it (a move onto where it rests already never ends).
void ClickWith(const char* button, HWND window) {
  const POINT at = Middle(window);
  Xdotool({"mousemove", "--sync", std::to_string(at.x - 40), std::to_string(at.y - 40)});
  Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click", button});
}

// The pixels of `area` outside `besides` that are as in `before`, and all of them.
std::pair<int, int> PixelsAsBefore(const ScreenPicture& before, const ScreenPicture& now, RECT area, RECT besides) {
  int same = 0, all = 0;
  for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, kScreenHeight); ++y)
    for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, kScreenWidth); ++x) {
      if (PtInRect(&besides, POINT{x, y})) continue;
      ++all;
      same += before.At(x, y) == now.At(x, y);
    }
  return {same, all};
}

// What went wrong on the person's side, told on the test's thread.
class Findings {
 public:
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_found.push_back(what);
  }
  // A dialog the person opened, closed at the end if the person could not.
  void Opened(HWND dialog) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_opened.push_back(dialog);
  }
  void CloseWhatIsLeft(HWND main) {
    std::vector<HWND> left;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      left.assign(m_opened.rbegin(), m_opened.rend());
    }
    // What is in front first (a box the person did not expect), then the rest.
    for (int i = 0; i < 8; ++i) {
      HWND front = GetForegroundWindow();
      if (front == nullptr || front == main || !IsWindowVisible(front)) break;
      left.insert(left.begin(), front);
      Close(front);
    }
    for (HWND dialog : left) Close(dialog);
  }
  void Report() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const std::string& what : m_found) ADD_FAILURE() << what;
  }

 private:
  static void Close(HWND dialog) {
    for (WPARAM button : {IDCANCEL, IDOK}) {
      if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
      PostMessageW(dialog, WM_COMMAND, button, 0);
      WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000);
    }
  }

  std::mutex m_lock;
  std::vector<std::string> m_found;
  std::vector<HWND> m_opened;
};

// Plays the person on a thread of its own while this thread serves the
// player's windows, for up to `limitMs`; what the person opened and could not
// close is closed when the steps end, however they end.
void AsThePerson(HWND main, Findings& findings, const std::function<void()>& steps, int limitMs) {
  std::atomic<bool> done{false};
  std::thread person([&] {
    struct Done {
      std::atomic<bool>& flag;
      Findings& findings;
      HWND main;
      ~Done() {
        findings.CloseWhatIsLeft(main);
        flag = true;
      }
    } last{done, findings, main};
    steps();
  });
  shell_test::PumpUntil([&] { return done.load(); }, limitMs);
  person.join();
}

// The play list's page shown (FILE), Ctrl+O opens the empty file: the
// playback error box in front, or null with what went wrong found.
HWND EmptyFilesBoxOverTheFileLayout(HWND main, const std::string& empty, Findings& findings) {
  const HWND fileTab = PageButton(main, IDC_CHANNEL_FILE_BUTTON, IDC_CHANNEL_FILE_BUTTON);
  if (fileTab == nullptr) return findings.Add("no FILE tab"), nullptr;
  ClickAt(Middle(fileTab));
  if (!WaitFor([&] { return PageButton(main, IDC_FILE_DELETE, IDC_FILE_ADD) != nullptr; }))
    return findings.Add("FILE brought no play list page"), nullptr;
  Xdotool({"key", "ctrl+o"});
  const HWND files = NextForeground(main);
  findings.Opened(files);
  if (files == nullptr) return findings.Add("Ctrl+O brought no open-file dialog"), nullptr;
  Xdotool({"type", PelkoUtf16ToUtf8(PelkoFromNativePath(empty))});
  Xdotool({"key", "Return"});
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = ShownTitled(u"再生エラー", nullptr)) != nullptr && InFront(box); }))
    return findings.Add("the empty file brought no playback error box in front"), nullptr;
  findings.Opened(box);
  return box;
}

class ModalOnScreen : public LiveScreenTest {
 protected:
  // The player with its channel window (RES, SCAN) docked, at the screen's
  // bottom-left corner, where the dialogs, centred on the screen, leave its
  // bar and a corner of its picture in sight.
  CMenuWnd* Start() {
    app_test::ShowChannelWindowAtStart(true);
    // No reservation of an earlier run stands in the way of the new one.
    std::remove((std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko/Pelko.ksr").c_str());
    CMenuWnd* window = screen_test::StartOnAStation(kStationKHz);
    if (window == nullptr) return nullptr;
    const HWND main = window->m_hWnd;
    const auto failed = [](const char* what) -> CMenuWnd* {
      ADD_FAILURE() << "at the start: " << what;
      return nullptr;
    };
    if (!shell_test::PumpUntil([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }, kPatienceMs))
      return failed("the main window did not come in front");
    if (!window->m_bShowChannel) {
      Xdotool({"key", "F8"});
      if (!shell_test::PumpUntil([&] { return window->m_bShowChannel != FALSE; }, kPatienceMs))
        return failed("F8 did not dock the channel window");
    }
    RECT place{};
    GetWindowRect(main, &place);
    SetWindowPos(main, nullptr, 0, kScreenHeight - (place.bottom - place.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (!shell_test::PumpUntil([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }, kPatienceMs))
      return failed("the main window moved to the corner is not in front");
    // The player keeps the page shown last: a case that left the play list
    // shown gives the next one the TV page back by its tab.
    if (TvPageButton(main, IDC_TV_SCAN) == nullptr) {
      if (const HWND tvTab = PageButton(main, IDC_CHANNEL_FILE_BUTTON, IDC_CHANNEL_TV_BUTTON)) ClickAt(Middle(tvTab));
      if (!shell_test::PumpUntil([&] { return TvPageButton(main, IDC_TV_SCAN) != nullptr; }, kPatienceMs))
        return failed("the TV tab did not bring the TV page back");
    }
    screen_test::FrameOnScreen(window, "modal_at_start");
    return window;
  }

  // The same, playing its picture in full screen by Alt+Enter.
  CMenuWnd* StartInFullScreen() {
    CMenuWnd* window = Start();
    if (window == nullptr) return nullptr;
    if (!shell_test::PumpUntil([&] { return window->HasVideo() != FALSE; }, kPatienceMs)) {
      ADD_FAILURE() << "no picture";
      return nullptr;
    }
    Xdotool({"key", "alt+Return"});
    if (!shell_test::PumpUntil([&] { return window->m_nScreenMode >= 2; }, kPatienceMs)) {
      ADD_FAILURE() << "no full screen";
      return nullptr;
    }
    return window;
  }

  // Whether the main window, once the dialogs over it are gone, takes input
  // again and is in front: what every case checks at its end.
  static bool MainWindowBack(HWND main) {
    return shell_test::PumpUntil([&] { return IsWindowEnabled(main) && GetForegroundWindow() == main; }, kPatienceMs);
  }

  // Clicks and a double click on the main window's bar and picture while a
  // dialog holds it off: nothing opens, nothing changes, and the dialog in
  // front stays there, whole on the screen, with the keys.
  static void ClicksOnTheMainWindowDoNothing(CMenuWnd* window, HWND front, const std::string& when,
                                             Findings& findings) {
    const HWND main = window->m_hWnd;
    const int mode = window->m_nScreenMode;
    RECT picture = window->VideoRect();
    POINT corner{picture.left + 12, picture.top + 12};
    ClientToScreen(main, &corner);
    // Only what the dialogs leave of the main window on the screen is clicked.
    auto uncovered = [&](POINT at) {
      for (HWND w = front; w != nullptr && w != main; w = GetWindow(w, GW_OWNER)) {
        RECT r{};
        GetWindowRect(w, &r);
        if (PtInRect(&r, at)) return false;
      }
      return true;
    };
    int clicked = 0;
    for (HWND target : {window->FrameButton(kOptionsButton)->m_hWnd, TvPageButton(main, IDC_TV_SCAN)})
      if (target != nullptr && uncovered(Middle(target))) {
        ClickAt(Middle(target));
        ++clicked;
      }
    if (uncovered(corner)) {
      ClickAt(corner, 2);
      ++clicked;
    }
    if (clicked < 2) findings.Add(when + ": the dialogs hide the main window's bar and picture");
    // What a click set going shows within a second or two.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (IsWindowEnabled(main)) findings.Add(when + ": the main window takes input");
    if (HWND came = GetForegroundWindow(); came != nullptr && came != front && came != main) findings.Opened(came);
    if (GetForegroundWindow() != front)
      findings.Add(when + ": \"" + Utf8Title(GetForegroundWindow()) + "\" came to the front, not \"" +
                   Utf8Title(front) + "\"");
    if (window->m_nScreenMode != mode) findings.Add(when + ": the double click on the picture changed the screen mode");
    InFrontWithTheKeysAndWhole(front, "\"" + Utf8Title(front) + "\"", when, findings);
  }

  // A box over a modal dialog: it belongs to that dialog, and a click on the
  // dialog beneath leaves it in front, whole on the screen, with the keys.
  static void AClickBeneathLeavesTheBoxInFront(HWND lower, HWND box, const std::string& when, Findings& findings) {
    if (GetWindow(box, GW_OWNER) != lower)
      findings.Add(when + ": the box belongs to \"" + Utf8Title(GetWindow(box, GW_OWNER)) + "\", not \"" +
                   Utf8Title(lower) + "\"");
    // A corner of the lower dialog's client area that the box leaves in sight.
    RECT client{}, over{};
    GetClientRect(lower, &client);
    GetWindowRect(box, &over);
    bool clicked = false;
    for (POINT corner : {POINT{10, 10}, POINT{client.right - 10, 10}, POINT{10, client.bottom - 10},
                         POINT{client.right - 10, client.bottom - 10}}) {
      ClientToScreen(lower, &corner);
      if (PtInRect(&over, corner)) continue;
      ClickAt(corner);
      clicked = true;
      break;
    }
    if (!clicked) return findings.Add(when + ": the box hides the dialog beneath it whole");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (GetForegroundWindow() != box)
      findings.Add(when + ": after a click on \"" + Utf8Title(lower) + "\", \"" + Utf8Title(GetForegroundWindow()) +
                   "\" is in front");
    bool above = false;
    for (HWND w = GetWindow(lower, GW_HWNDPREV); w != nullptr && !above; w = GetWindow(w, GW_HWNDPREV)) above = w == box;
    if (!above) findings.Add(when + ": the box lies under \"" + Utf8Title(lower) + "\"");
    InFrontWithTheKeysAndWhole(box, "the box", when, findings);
  }

  // What the person does by `act` on a window a box holds off changes nothing
  // of the player, and the box stays up, in front, whole, with the keys. What
  // came in front instead is closed, so that the next act starts from the
  // box. False once the player or the box is gone.
  static bool TheBoxStillWaits(CMenuWnd* window, HWND box, const std::string& when, const std::function<void()>& act,
                               Findings& findings) {
    const HWND main = window->m_hWnd;
    // The settled state, a moment after the last act.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string before = PlayerState(window);
    act();
    // What a click set going shows within a second or two.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (!IsWindow(main)) {
      findings.Add(when + " ended the player under the box");
      return false;
    }
    if (const std::string after = PlayerState(window); after != before)
      findings.Add(when + " changed what it must not:\n  before: " + before + "\n  after:  " + after);
    if (!IsWindow(box) || !IsWindowVisible(box)) {
      findings.Add(when + ": the box is gone");
      return false;
    }
    if (GetForegroundWindow() != box) {
      findings.Add(when + ": \"" + Utf8Title(GetForegroundWindow()) + "\" came to the front, not the box");
      const HWND panel = window->m_pFullControl != nullptr ? window->m_pFullControl->m_hWnd : nullptr;
      if (HWND came = GetForegroundWindow(); came != nullptr && came != main && came != panel) {
        PostMessageW(came, WM_COMMAND, IDCANCEL, 0);
        WaitFor([&] { return !IsWindow(came) || !IsWindowVisible(came); }, 5000);
      }
      SetForegroundWindow(box);
    }
    InFrontWithTheKeysAndWhole(box, "the box", when, findings);
    return true;
  }

  // What the checks above end with for the window in front: under a window
  // manager the desktop's keyboard is with it too, it lies whole on the
  // screen (`what` names it in the finding), and the screen is kept as a
  // picture named after `when`.
  static void InFrontWithTheKeysAndWhole(HWND front, const std::string& what, const std::string& when,
                                         Findings& findings) {
    if (!WaitFor([&] { return screen_test::HoldsTheKeyboardAtX(front); }))
      findings.Add(when + ": the desktop's keyboard is not on " + what);
    ScreenPicture screen;
    if (!WaitFor([&] {
          screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
          return WholeOnScreen(front, screen);
        }))
      findings.Add(when + ": " + what + " is not whole on the screen");
    std::string name = when;
    for (char& c : name)
      if (!isalnum((unsigned char)c)) c = '_';
    WritePng(HomeFile("modal_" + name + "_screen.png"), screen);
  }
};

// The reservation list opened by RES and its add dialog by 追加; null from
// the one that did not come on, said in the findings.
struct ReservationDialogs {
  HWND list = nullptr, property = nullptr;
};
ReservationDialogs OpenReservationDialog(HWND main, Findings& findings, const std::string& when) {
  ReservationDialogs opened;
  const HWND res = TvPageButton(main, IDC_TV_RESERVATIONS);
  ClickAt(Middle(res));
  opened.list = NextForeground(main);
  findings.Opened(opened.list);
  if (opened.list == nullptr) {
    const POINT at = Middle(res);
    findings.Add(when + "RES at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                 " brought no reservation list; in front: " + Utf8Title(GetForegroundWindow()));
    return opened;
  }
  ClickAt(Middle(GetDlgItem(opened.list, IDC_RESERVED_ADD)));
  opened.property = NextForeground(opened.list);
  findings.Opened(opened.property);
  if (opened.property == nullptr) findings.Add(when + "追加 brought no reservation dialog");
  return opened;
}

// A start already past and Return bring the refusal box; null when none came.
HWND RefusalBox(HWND property, Findings& findings, const std::string& when) {
  const time_t now = time(nullptr);
  TypeTimes(property, now - 3600, now + 3600);
  Xdotool({"key", "Return"});
  const HWND box = NextForeground(property);
  findings.Opened(box);
  if (box == nullptr) findings.Add(when + "no refusal box");
  return box;
}

TEST_F(ModalOnScreen, ARefusedTimeGivesTheKeysBackToTheReservationDialog) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  ASSERT_NE(TvPageButton(main, IDC_TV_RESERVATIONS), nullptr) << "no RES button";
  Findings findings;
  int entries = -1;
  AsThePerson(main, findings, [&] {
    const ReservationDialogs opened = OpenReservationDialog(main, findings, "");
    const HWND list = opened.list, property = opened.property;
    if (property == nullptr) return;
    for (int round = 1; round <= kRounds; ++round) {
      const std::string when = "round " + std::to_string(round);
      const HWND box = RefusalBox(property, findings, when + ": ");
      if (box == nullptr) return;
      if (GetWindow(box, GW_OWNER) != property)
        findings.Add(when + ": the box belongs to \"" + Utf8Title(GetWindow(box, GW_OWNER)) + "\"");
      Xdotool({"key", "Return"});
      if (!WaitFor([&] { return !IsWindow(box) && InFront(property); }))
        return findings.Add(when + ": after the box \"" + Utf8Title(GetForegroundWindow()) + "\" is in front");
      // The keys go where they went before the box: the end minute, typed last.
      TypeOver("7");
      if (!WaitFor([&] { return FieldText(property, 9) == "7"; }))
        findings.Add(when + ": typing did not reach the reservation dialog (end minute " + FieldText(property, 9) +
                     ")");
      ClicksOnTheMainWindowDoNothing(window, property, "reservation " + when, findings);
    }
    const time_t now = time(nullptr);
    TypeTimes(property, now + 2 * 3600, now + 3 * 3600);
    ClickAt(Middle(GetDlgItem(property, IDOK)));
    if (!WaitFor([&] { return !IsWindow(property) && InFront(list); }))
      return findings.Add("OK with good times left \"" + Utf8Title(GetForegroundWindow()) + "\" in front");
    entries = (int)SendMessageW(GetDlgItem(list, IDC_RESERVED_LIST), LVM_GETITEMCOUNT, 0, 0);
    ClickAt(Middle(GetDlgItem(list, IDOK)));
    WaitFor([&] { return !IsWindow(list); });
  }, 10 * 60 * 1000);
  findings.Report();
  EXPECT_EQ(entries, 1) << "the good times added no entry";
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back after the list";
}

// Keys typed at once after a modal window closes, before anything is seen to
// change, reach the window in front then: the desktop's keyboard passes on
// with no moment in which the keys are dropped.
TEST_F(ModalOnScreen, KeysTypedAtOnceAfterAModalWindowClosesReachTheWindowInFront) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  ASSERT_NE(TvPageButton(main, IDC_TV_RESERVATIONS), nullptr) << "no RES button";
  Findings findings;
  AsThePerson(main, findings, [&] {
    for (int round = 1; round <= kRounds; ++round) {
      const std::string when = "round " + std::to_string(round) + ": ";
      const ReservationDialogs opened = OpenReservationDialog(main, findings, when);
      const HWND list = opened.list, property = opened.property;
      if (property == nullptr) return;
      const HWND box = RefusalBox(property, findings, when);
      if (box == nullptr) return;
      // The box: Return, then the end minute typed over.
      Xdotool({"key", "Return", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "7"});
      if (!WaitFor([&] { return !IsWindow(box) && FieldText(property, 9) == "7"; }))
        return findings.Add(when + "the keys typed at once after the box left the end minute \"" +
                            FieldText(property, 9) + "\"");
      // The reservation dialog: Escape, and Escape again for the list.
      Xdotool({"key", "Escape", "Escape"});
      if (!WaitFor([&] { return !IsWindow(property) && !IsWindow(list) && InFront(main); }))
        return findings.Add(when + "the second Escape, at once after the reservation dialog's, left \"" +
                            Utf8Title(GetForegroundWindow()) + "\" in front");
      // The options: Escape, and F2 on the main window brings them again.
      Xdotool({"key", "F2"});
      const HWND sheet = NextForeground(main);
      findings.Opened(sheet);
      if (sheet == nullptr) return findings.Add(when + "F2 brought no options");
      Xdotool({"key", "Escape", "F2"});
      HWND again = nullptr;
      if (!WaitFor([&] {
            again = GetForegroundWindow();
            return !IsWindow(sheet) && again != nullptr && again != main && SheetsShown() == 1 && InFront(again);
          }))
        return findings.Add(when + "F2 at once after the options closed brought them no more");
      findings.Opened(again);
      Xdotool({"key", "Escape"});
      if (!WaitFor([&] { return !IsWindow(again) && InFront(main); }))
        return findings.Add(when + "the options opened again did not close");
    }
  }, 10 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back";
}

TEST_F(ModalOnScreen, TheColourChooserOfTheOptionsHoldsTheMainWindowOff) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  Findings findings;
  AsThePerson(main, findings, [&] {
    ClickAt(Middle(window->FrameButton(kOptionsButton)->m_hWnd));
    const HWND sheet = NextForeground(main);
    findings.Opened(sheet);
    if (sheet == nullptr) return findings.Add("OPT brought no options");
    if (!DragToTopRight(sheet)) findings.Add("the options did not move off the main window");
    // The second tab, 表示 (the OSD page), by a click on it.
    HWND change = nullptr;
    if (!ShowPage(sheet, 1) ||
        !WaitFor([&] { return (change = Control(sheet, IDC_OSD_FONT_COLOR_CHANGE)) != nullptr; }) ||
        !ShownWhole(sheet))
      return findings.Add("the page with the colours did not come");
    ClickAt(Middle(change));
    const HWND chooser = NextForeground(sheet);
    findings.Opened(chooser);
    if (chooser == nullptr) return findings.Add("no colour chooser");
    ClicksOnTheMainWindowDoNothing(window, chooser, "colour chooser", findings);
    Xdotool({"key", "Escape"});
    if (!WaitFor([&] { return !IsWindow(chooser) && InFront(sheet); }))
      return findings.Add("after the colour chooser \"" + Utf8Title(GetForegroundWindow()) + "\" is in front");
    ClicksOnTheMainWindowDoNothing(window, sheet, "options after the colour chooser", findings);
    Xdotool({"key", "Escape"});
    WaitFor([&] { return !IsWindow(sheet); });
  }, 5 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back after the options";
}

// F2, the tray icon ticked on 一般 and 適用: the icon comes under the
// options. A left or a right click on it hides nothing and opens nothing
// while they are up, and they stay in front with the keys; once they close,
// a left click hides the main window to the tray and brings it back, and a
// right click opens its menu.
TEST_F(ModalOnScreen, TheTrayIconAppliedUnderTheOptionsActsOnlyOnceTheyClose) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  CWinApp* app = AfxGetApp();
  ASSERT_EQ(app->GetProfileInt(u"Settings\\general", u"tray", 0), 0) << "the tray icon is on from the start";
  Findings findings;
  AsThePerson(main, findings, [&] {
    Xdotool({"key", "F2"});
    const HWND sheet = NextForeground(main);
    findings.Opened(sheet);
    if (sheet == nullptr) return findings.Add("F2 brought no options");
    // Clicked where the person sees it.
    if (!WaitFor([&] {
          return WholeOnScreen(sheet, CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
        }))
      return findings.Add("the options are not whole on the screen");
    if (!ShowPage(sheet, 0)) return findings.Add("the options' first tab did not come");
    HWND tick = nullptr;
    if (!WaitFor([&] { return (tick = Control(sheet, IDC_MAIN_TRAY)) != nullptr && IsWindowVisible(tick); }))
      return findings.Add("一般 has no tray icon setting");
    ClickAt(Middle(tick));
    ClickAt(Middle(GetDlgItem(sheet, ID_APPLY_NOW)));
    HWND icon = nullptr;
    if (!WaitFor([&] { return (icon = ShownOfClass(kTrayIconClass)) != nullptr; }))
      return findings.Add("適用 showed no tray icon");
    if (!WaitFor([&] { return InFront(sheet); }))
      findings.Add("after 適用 \"" + Utf8Title(GetForegroundWindow()) + "\" is in front, not the options");
    for (const char* button : {"1", "3"}) {
      const std::string when = std::string("tray icon button ") + button + " under the options";
      ClickWith(button, icon);
      // What a click set going shows within a second or two.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (!IsWindowVisible(main)) {
        findings.Add(when + " hid the main window");
        PostMessageW(main, WM_RESTORE_FROM_TRAY, 0, 0);
        WaitFor([&] { return IsWindowVisible(main) != FALSE; });
      }
      if (ShownOfClass(kMenuClass) != nullptr) {
        findings.Add(when + " opened the main window's menu");
        Xdotool({"key", "Escape"});
        WaitFor([&] { return ShownOfClass(kMenuClass) == nullptr; });
      }
      if (GetForegroundWindow() != sheet)
        findings.Add(when + ": \"" + Utf8Title(GetForegroundWindow()) + "\" came to the front, not the options");
      InFrontWithTheKeysAndWhole(sheet, "the options", when, findings);
    }
    // Closed by Escape: 適用 kept the icon.
    Xdotool({"key", "Escape"});
    if (!WaitFor([&] { return (!IsWindow(sheet) || !IsWindowVisible(sheet)) && InFront(main); }))
      return findings.Add("after Escape on the options \"" + Utf8Title(GetForegroundWindow()) + "\" is in front");
    if ((icon = ShownOfClass(kTrayIconClass)) == nullptr) return findings.Add("the tray icon went with the options");
    ClickWith("1", icon);
    if (!WaitFor([&] { return !IsWindowVisible(main); }))
      return findings.Add("a left click on the tray icon did not hide the main window after the options");
    ClickWith("1", icon);
    // A click comes next, not keys.
    if (!WaitFor([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }))
      return findings.Add("a second left click on the tray icon did not bring the main window back");
    ClickWith("3", icon);
    if (!WaitFor([&] { return ShownOfClass(kMenuClass) != nullptr; }))
      return findings.Add("a right click on the tray icon opened no menu after the options");
    WritePng(HomeFile("modal_tray_menu_after_options_screen.png"),
             CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
    Xdotool({"key", "Escape"});
    if (!WaitFor([&] { return ShownOfClass(kMenuClass) == nullptr; })) findings.Add("Escape left the tray menu open");
  }, 5 * 60 * 1000);
  findings.Report();
  // The cases after start without the icon.
  app->WriteProfileInt(u"Settings\\general", u"tray", 0);
  window->ShowInTaskbar();
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back after the tray icon";
}

// Full screen, the panel's OPT: the sheet holds off the panel and the main
// window under it. A right click, keys and clicks on the picture do nothing,
// no second sheet opens, and what is set in the sheet is kept.
TEST_F(ModalOnScreen, TheOptionsFromTheFullScreenPanelHoldTheMainWindowOff) {
  NEED_XVFB();
  CMenuWnd* window = StartInFullScreen();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  CWinApp* app = AfxGetApp();
  const int hiddenBefore = app->GetProfileInt(u"Settings\\osd", u"font_hide", 0);
  const int channel = window->m_nLastChannel;
  Findings findings;
  AsThePerson(main, findings, [&] {
    const HWND options = PanelOptionsButton(window);
    if (options == nullptr) return findings.Add("the pointer at the bottom brought no panel");
    ClickAt(Middle(options));
    HWND sheet = nullptr;
    if (!WaitFor([&] {
          sheet = FindWindowW(OPTION_WINDOW_CLASS, nullptr);
          return sheet != nullptr && GetForegroundWindow() == sheet;
        }))
      return findings.Add("the panel's OPT brought no options");
    findings.Opened(sheet);
    // The picture beside the sheet, between the panel's bars: a right click,
    // Down, Ctrl+Alt+1 and a double click.
    RECT covered{};
    GetWindowRect(sheet, &covered);
    POINT picture{-1, -1};
    for (POINT at : {POINT{kScreenWidth * 7 / 8, kScreenHeight / 2}, POINT{kScreenWidth / 8, kScreenHeight / 2},
                     POINT{kScreenWidth / 2, kScreenHeight * 3 / 4}, POINT{kScreenWidth / 2, kScreenHeight / 4}})
      if (picture.x < 0 && !PtInRect(&covered, at)) picture = at;
    if (picture.x < 0) return findings.Add("the options cover the whole picture");
    Xdotool({"mousemove", "--sync", std::to_string(picture.x), std::to_string(picture.y), "click", "3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    WritePng(HomeFile("modal_full_screen_right_click_screen.png"),
             CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
    if (window->m_bMenuOpen) {
      findings.Add("a right click on the picture opened the main window's menu over the options");
      Xdotool({"key", "Escape"});
      WaitFor([&] { return !window->m_bMenuOpen; });
    }
    Xdotool({"key", "Down"});
    Xdotool({"key", "ctrl+alt+1"});
    ClickAt(picture, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (window->m_nLastChannel != channel) findings.Add("Down changed the channel under the options");
    if (window->m_nScreenMode < 2) findings.Add("the keys or the double click on the picture left full screen");
    if (IsWindowEnabled(main)) findings.Add("the main window takes input under the options");
    if (GetForegroundWindow() != sheet)
      findings.Add("\"" + Utf8Title(GetForegroundWindow()) + "\" came to the front, not the options");
    // OPT once more, where the person sees one: the panel's, or the frame's once full screen is left.
    const HWND again =
        window->m_nScreenMode >= 2 ? PanelOptionsButton(window) : window->FrameButton(kOptionsButton)->m_hWnd;
    if (again != nullptr && IsWindowVisible(again)) ClickAt(Middle(again));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (const int sheets = SheetsShown(); sheets != 1) findings.Add(std::to_string(sheets) + " option sheets are open");
    // The messages setting changed in the sheet in front, then OK on each sheet from the front.
    HWND front = GetForegroundWindow();
    WCHAR name[64] = {};
    if (front == nullptr || !GetClassNameW(front, name, 64) || std::u16string(name) != OPTION_WINDOW_CLASS) front = sheet;
    if (!ShowPage(front, 0)) return findings.Add("the options' first tab did not come");
    HWND messages = nullptr;
    if (!WaitFor([&] { return (messages = Control(front, IDC_MAIN_SHOW_MESSAGES)) != nullptr; }))
      return findings.Add("the first page has no messages setting");
    ClickAt(Middle(messages));
    for (HWND open = front; open != nullptr; open = FindWindowW(OPTION_WINDOW_CLASS, nullptr)) {
      ClickAt(Middle(GetDlgItem(open, IDOK)));
      if (!WaitFor([&] { return !IsWindow(open) || !IsWindowVisible(open); }))
        return findings.Add("OK did not close the options");
    }
  }, 5 * 60 * 1000);
  findings.Report();
  EXPECT_EQ(app->GetProfileInt(u"Settings\\osd", u"font_hide", -1), 1 - hiddenBefore) << "the setting made was lost";
  app->WriteProfileInt(u"Settings\\osd", u"font_hide", hiddenBefore);
  EXPECT_TRUE(shell_test::PumpUntil([&] { return IsWindowEnabled(main) && IsWindowEnabled(window->m_pFullControl->m_hWnd); },
                                    kPatienceMs))
      << "the main window or the panel did not come back after the options";
}

// Full screen, the box of an iEPG file that cannot be read: the pointer at
// the top or the bottom brings the panel up, and a click on each of its
// buttons and sliders, a key and a wheel turn over it change nothing, open
// nothing and end nothing; the box stays in front with the keys. A second
// start leaves them there too: Return answers the box.
TEST_F(ModalOnScreen, UnderABoxInFullScreenThePanelDoesNothing) {
  NEED_XVFB();
  CMenuWnd* window = StartInFullScreen();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  shell_test::App().actOnHandOvers = true;
  const std::string iepg = BadIepgFile();
  struct Row {
    int line;
    const char* what;
    int control;            // the panel's control clicked, or -1
    std::vector<std::string> xdotool;  // else what the person does over the panel's bottom bar
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const std::vector<Row> rows = {
      ROW("◀◀", kPreviousButton, {}),
      ROW("▶▶", kNextButton, {}),
      ROW("■", kStopButton, {}),
      ROW("●", kRecordButton, {}),
      ROW("CAP", kCaptureButton, {}),
      ROW("the list button", kCompactChannelsButton, {}),
      ROW("OPT", kOptionsButton, {}),
      ROW("LIVE", kLiveButton, {}),
      ROW("CC", kCaptionButton, {}),
      ROW("TS", kTimeShiftButton, {}),
      ROW("the seek bar", kSeekSlider, {}),
      ROW("the volume", kVolumeSlider, {}),
      ROW("Down", -1, {"key", "Down"}),
      ROW("the wheel", -1, {"click", "--repeat", "3", "4"}),
      ROW("_", kTrayButton, {}),
      ROW("✕", kExitButton, {}),
  };
#undef ROW
  Findings findings;
  AsThePerson(main, findings, [&] {
    const std::string told = SecondStartHandsOver(iepg);
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = ShownTitled(u"Pelko", main)) != nullptr && InFront(box); }))
      return findings.Add("the bad iEPG file brought no box in front; the second start said: " + told);
    findings.Opened(box);
    for (const Row& row : rows) {
      const std::string when = std::string("panel: ") + row.what + " (row at line " + std::to_string(row.line) + ")";
      // A new player remakes the panel.
      const CFullControl* panel = window->m_pFullControl.get();
      if (panel == nullptr) return findings.Add(when + ": full screen has no panel");
      CWnd* control = row.control >= 0 ? panel->Control(row.control) : nullptr;
      if (row.control >= 0 && (control == nullptr || control->GetSafeHwnd() == nullptr))
        return findings.Add(when + ": the panel has no such control");
      const bool waits = TheBoxStillWaits(window, box, when, [&] {
        // The pointer in the band of the bar the control lies in brings the panel up.
        const POINT at = control != nullptr ? Middle(control->m_hWnd) : POINT{kScreenWidth / 2, kScreenHeight - 4};
        const int band = at.y < kScreenHeight / 2 ? 1 : kScreenHeight - 2;
        Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(kScreenHeight / 2)});
        Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(band)});
        if (!WaitFor([&] { return IsWindowVisible(panel->m_hWnd) != FALSE; }, 5000))
          findings.Add(when + ": the pointer in the band brought no panel");
        Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
        Xdotool(control != nullptr ? std::vector<std::string>{"click", "1"} : row.xdotool);
      }, findings);
      if (!waits) return;
    }
    // A second start, the box up: the keys stay with it, and Return answers it.
    const std::string again = SecondStartHandsOver("");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (GetForegroundWindow() != box)
      findings.Add("after a second start \"" + Utf8Title(GetForegroundWindow()) + "\" is in front, not the box; it said: " +
                   again);
    InFrontWithTheKeysAndWhole(box, "the box", "panel second start", findings);
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(box); })) findings.Add("Return did not answer the box after a second start");
  }, 10 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(IsWindow(main)) << "the player ended";
  if (IsWindow(main)) {
    EXPECT_TRUE(shell_test::PumpUntil([&] { return IsWindowEnabled(main) && IsWindowEnabled(window->m_pFullControl->m_hWnd); },
                                      kPatienceMs))
        << "the main window or the panel did not come back after the box";
  }
}

RECT BoxRect(HWND box) {
  RECT at{};
  GetWindowRect(box, &at);
  return at;
}

// Opens the context menu by a right click on the picture's top-left corner,
// away from the middle of the screen; its window once it lies whole on the
// screen, kept in `open` (null when none came).
HWND MenuOpenOnThePicture(CMenuWnd* window, ScreenPicture& open) {
  RECT picture = window->VideoRect();
  POINT corner{picture.left + 12, picture.top + 12};
  ClientToScreen(window->m_hWnd, &corner);
  Xdotool({"mousemove", "--sync", std::to_string(corner.x), std::to_string(corner.y), "click", "3"});
  HWND menu = nullptr;
  WaitFor([&] {
    open = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    return (menu = ShownOfClass(kMenuClass)) != nullptr && WholeOnScreen(menu, open);
  });
  return menu != nullptr && WholeOnScreen(menu, open) ? menu : nullptr;
}

// The menu's place outside `besides` comes to show what lies under it now,
// not the menu that `open` shows there.
void TheMenusPlaceShowsWhatLiesUnder(const ScreenPicture& open, RECT menuArea, RECT besides, const std::string& name,
                                     Findings& findings) {
  ScreenPicture now;
  std::pair<int, int> asBefore;
  if (!WaitFor([&] {
        now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
        asBefore = PixelsAsBefore(open, now, menuArea, besides);
        return asBefore.second > 0 && asBefore.first * 2 < asBefore.second;
      }))
    findings.Add("the menu's place keeps " + std::to_string(asBefore.first) + " of its " +
                 std::to_string(asBefore.second) + " pixels");
  WritePng(HomeFile(name), now);
}

// The picture's menu open when the tuner is pulled out: the box that says so
// comes in front with the keys, nothing of the menu stays on the screen, and
// Return answers the box (the player then ends, as the box says).
TEST_F(ModalOnScreen, AMenuOpenWhenTheTunersBoxComesIsGone) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  Findings findings;
  bool answered = false;
  AsThePerson(main, findings, [&] {
    ScreenPicture open;
    const HWND menu = MenuOpenOnThePicture(window, open);
    if (menu == nullptr) return findings.Add("a right click on the picture opened no menu");
    WritePng(HomeFile("modal_menu_before_tuner_box_screen.png"), open);
    RECT menuArea{};
    GetWindowRect(menu, &menuArea);
    if (std::system((std::string(TUNER_CONTROL) + " unplug").c_str()) != 0)
      return findings.Add("the tuner control could not pull the tuner out");
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = ShownTitled(u"Pelko", main)) != nullptr && InFront(box); }))
      return findings.Add("pulling the tuner out brought no box in front");
    findings.Opened(box);
    if (ShownOfClass(kMenuClass) != nullptr) findings.Add("the menu is still shown over the box");
    InFrontWithTheKeysAndWhole(box, "the box", "tuner box over a menu", findings);
    TheMenusPlaceShowsWhatLiesUnder(open, menuArea, BoxRect(box), "modal_tuner_box_after_menu_screen.png", findings);
    Xdotool({"key", "Return"});
    answered = WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    if (!answered) findings.Add("Return did not answer the box");
  }, 3 * 60 * 1000);
  findings.Report();
  if (answered) {
    EXPECT_TRUE(shell_test::PumpUntil([&] { return !IsWindow(main); }, kPatienceMs))
        << "the player did not end after the box";
  }
  // The application ends as the program's main ends it, and the tuner is
  // back, for the cases after.
  if (!IsWindow(main)) shell_test::ClosePlayer();
  std::system((std::string(TUNER_CONTROL) + " present").c_str());
}

// The picture's menu open when another program's window comes and takes the
// keyboard (a person's click on it under openbox, or the program's own ask):
// the menu ends without a choice, and nothing of it stays on the screen.
TEST_F(ModalOnScreen, AMenuOpenWhenAnotherProgramTakesTheKeyboardIsGone) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  Findings findings;
  AsThePerson(main, findings, [&] {
    ScreenPicture open;
    const HWND menu = MenuOpenOnThePicture(window, open);
    if (menu == nullptr) return findings.Add("a right click on the picture opened no menu");
    WritePng(HomeFile("modal_menu_before_other_program_screen.png"), open);
    RECT menuArea{};
    GetWindowRect(menu, &menuArea);
    // At the screen's top-right corner, away from the menu and the player.
    const RECT other{kScreenWidth - 240, 0, kScreenWidth, 160};
    OtherProgramWindow program(TestXvfb().Display(), "another program", other.left, other.top,
                               other.right - other.left, other.bottom - other.top);
    if (!program.ShownWithKeyboard()) return findings.Add("the other program's window did not take the keyboard");
    if (!WaitFor([&] { return ShownOfClass(kMenuClass) == nullptr; })) {
      findings.Add("the menu is still shown with another program's window in front");
      // A click outside it ends it, for the player to end after the case.
      ClickAt(POINT{(other.left + other.right) / 2, (other.top + other.bottom) / 2});
      return;
    }
    TheMenusPlaceShowsWhatLiesUnder(open, menuArea, other, "modal_other_program_after_menu_screen.png", findings);
    if (GetForegroundWindow() != nullptr)
      findings.Add("\"" + Utf8Title(GetForegroundWindow()) + "\" is still in front of another program's window");
    if (FocusedTitle(TestXvfb().Display()) != "another program")
      findings.Add("the desktop's keyboard went to \"" + FocusedTitle(TestXvfb().Display()) + "\"");
  }, 3 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(IsWindow(main)) << "the player ended";
}

// Where the box's top-left corner goes for its 確認 button to lie over `point`.
POINT OkOver(HWND box, POINT point) {
  const RECT at = BoxRect(box);
  RECT ok{};
  GetWindowRect(GetDlgItem(box, IDOK), &ok);
  return POINT{point.x - ((ok.left + ok.right) / 2 - at.left), point.y - ((ok.top + ok.bottom) / 2 - at.top)};
}

// The desktop (xdotool) moves the box, which has the keyboard, to `to`; false
// when the box did not arrive there.
bool BoxMovedByTheDesktop(HWND box, POINT to) {
  // "--": a place left of or above the screen is no option.
  Xdotool({"getwindowfocus", "windowmove", "--", std::to_string(to.x), std::to_string(to.y)});
  return WaitFor([&] {
    const RECT at = BoxRect(box);
    return at.left == to.x && at.top == to.y;
  }, 5000);
}

// The play list shown, Ctrl+O opens an empty file: the playback error box
// says so over the file layout. It holds the main window off when the
// desktop has just moved it away from what is clicked: a click on each
// button of the control bar and the title bar, on the play list's tab, ADD,
// DEL and entry, and on the picture, each made at once after the box went
// from over it, changes nothing, opens nothing and ends nothing; the box
// waits in front with the keys until Return answers it.
TEST_F(ModalOnScreen, UnderThePlaybackErrorBoxTheFileLayoutDoesNothing) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  const std::string empty = HomeFile("empty.ksv");
  std::ofstream(empty, std::ios::binary | std::ios::trunc).close();
  struct Row {
    int line;
    const char* what;
    int control;  // the frame's button, or -1
    int marker;   // else a control of the channel window's page that holds
    int id;       // the control `id`, or 0 for the picture
    int clicks;
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const std::vector<Row> rows = {
      ROW("LIVE", kLiveButton, 0, 0, 1),
      ROW("CC", kCaptionButton, 0, 0, 1),
      ROW("▶", kPlayButton, 0, 0, 1),
      ROW("■", kStopButton, 0, 0, 1),
      ROW("◀◀", kPreviousButton, 0, 0, 1),
      ROW("●", kRecordButton, 0, 0, 1),
      ROW("CAP", kCaptureButton, 0, 0, 1),
      ROW("TS", kTimeShiftButton, 0, 0, 1),
      ROW("OPT", kOptionsButton, 0, 0, 1),
      ROW("the mute button", kMuteButton, 0, 0, 1),
      ROW("the list strip", kChannelListButton, 0, 0, 1),
      ROW("the full-screen button", kFullScreenButton, 0, 0, 1),
      ROW("_", kTrayButton, 0, 0, 1),
      ROW("□", kMaximiseButton, 0, 0, 1),
      ROW("✕", kExitButton, 0, 0, 1),
      ROW("TV", -1, IDC_CHANNEL_FILE_BUTTON, IDC_CHANNEL_TV_BUTTON, 1),
      ROW("ADD", -1, IDC_FILE_ADD, IDC_FILE_ADD, 1),
      ROW("DEL", -1, IDC_FILE_ADD, IDC_FILE_DELETE, 1),
      ROW("a double click on the list's entry", -1, IDC_FILE_ADD, IDC_PAGE_LIST, 2),
      ROW("a double click on the picture", -1, 0, 0, 2),
  };
#undef ROW
  Findings findings;
  AsThePerson(main, findings, [&] {
    const HWND box = EmptyFilesBoxOverTheFileLayout(main, empty, findings);
    if (box == nullptr) return;
    for (const Row& row : rows) {
      const std::string when = std::string("file layout: ") + row.what + " (row at line " + std::to_string(row.line) + ")";
      HWND target = row.control >= 0 ? window->FrameButton(row.control)->m_hWnd
                    : row.id != 0      ? PageButton(main, row.marker, row.id)
                                       : nullptr;
      if (row.id != 0 && target == nullptr) return findings.Add(when + ": the channel window has no such control");
      if (target != nullptr && !IsWindowVisible(target)) return findings.Add(when + ": the file layout does not show it");
      POINT at = target != nullptr ? Middle(target) : POINT{window->VideoRect().left + 12, window->VideoRect().top + 12};
      if (target == nullptr) ClientToScreen(main, &at);
      // The list's entry, not the middle of the list below it.
      if (row.id == IDC_PAGE_LIST) {
        RECT list{};
        GetWindowRect(target, &list);
        at.y = list.top + 10;
      }
      // The box lies over the control, its 確認 there; the desktop moves it
      // off the main window, and the click comes at once.
      const POINT over = OkOver(box, at);
      if (!BoxMovedByTheDesktop(box, over))
        return findings.Add(when + ": the box did not come over it, to " + std::to_string(over.x) + "," +
                            std::to_string(over.y) + "; it is at " + std::to_string(BoxRect(box).left) + "," +
                            std::to_string(BoxRect(box).top));
      const POINT aside{kScreenWidth - (BoxRect(box).right - BoxRect(box).left), 0};
      if (!TheBoxStillWaits(window, box, when, [&] {
            Xdotool({"getwindowfocus", "windowmove", std::to_string(aside.x), std::to_string(aside.y), "mousemove",
                     std::to_string(at.x), std::to_string(at.y), "click", "--repeat", std::to_string(row.clicks), "1"});
          }, findings))
        return;
    }
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); })) findings.Add("Return did not answer the box");
  }, 5 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back after the box";
}

// The open-file dialog up, a second start hands over an iEPG file of a
// station the region lacks: the box that says so lies above the dialog, a
// click on the dialog leaves it there, and Return answers it.
TEST_F(ModalOnScreen, ABoxOverTheOpenFileDialogStaysAboveItAndTakesReturn) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  shell_test::App().actOnHandOvers = true;
  const std::string iepg = UnknownStationIepgFile();
  Findings findings;
  AsThePerson(main, findings, [&] {
    Xdotool({"key", "ctrl+o"});
    const HWND files = NextForeground(main);
    findings.Opened(files);
    if (files == nullptr) return findings.Add("Ctrl+O brought no open-file dialog");
    const std::string told = SecondStartHandsOver(iepg);
    const HWND box = NextForeground(files);
    findings.Opened(box);
    if (box == nullptr) return findings.Add("the iEPG file brought no box; the second start said: " + told);
    AClickBeneathLeavesTheBoxInFront(files, box, "iEPG box over the open-file dialog", findings);
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(box) && InFront(files); }))
      return findings.Add("after Return on the box \"" + Utf8Title(GetForegroundWindow()) + "\" is in front");
    Xdotool({"key", "Escape"});
    if (!WaitFor([&] { return !IsWindow(files) || !IsWindowVisible(files); }))
      findings.Add("Escape did not close the open-file dialog after the box");
  }, 3 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back after the dialog";
}

// A path that cannot play is handed over, and 0.2 s later the iEPG file of
// a station the region lacks: the box that comes second lies above the
// first and belongs to it; Return answers it, then Return the first.
TEST_F(ModalOnScreen, TwoBoxesOfHandOversAnswerReturnFrontFirst) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  shell_test::App().actOnHandOvers = true;
  const std::string iepg = UnknownStationIepgFile();
  // An empty file cannot play.
  const std::string broken = HomeFile("empty.ts");
  std::ofstream(broken, std::ios::binary | std::ios::trunc).close();
  PathSender sender(PATH_SENDER);
  ASSERT_TRUE(sender.Started());
  Findings findings;
  // A path handed over within 2 s of the start or of another hand-over is not opened.
  ASSERT_TRUE(shell_test::PumpUntil([&] { return GetTickCount() - shell_test::App().m_dwLastOpenTick > 2500; },
                                    kPatienceMs));
  AsThePerson(main, findings, [&] {
    sender.Send(0, PelkoFromNativePath(broken));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string told = SecondStartHandsOver(iepg);
    HWND error = nullptr, iepgBox = nullptr;
    if (!WaitFor([&] {
          error = ShownTitled(u"再生エラー", nullptr);
          iepgBox = ShownTitled(u"Pelko", main);
          return error != nullptr && iepgBox != nullptr;
        }))
      return findings.Add(std::string("the boxes did not both come: ") + (error ? "" : "no 再生エラー ") +
                          (iepgBox ? "" : "no iEPG box; the second start said: " + told));
    findings.Opened(error);
    findings.Opened(iepgBox);
    const HWND front = GetForegroundWindow();
    if (front != error && front != iepgBox)
      return findings.Add("\"" + Utf8Title(front) + "\" is in front of the boxes");
    const HWND back = front == error ? iepgBox : error;
    AClickBeneathLeavesTheBoxInFront(back, front, "two boxes", findings);
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(front) && InFront(back); }))
      return findings.Add("Return did not answer \"" + Utf8Title(front) + "\"; in front: " +
                          Utf8Title(GetForegroundWindow()));
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(back) || !IsWindowVisible(back); }))
      findings.Add("Return did not answer \"" + Utf8Title(back) + "\"");
  }, 3 * 60 * 1000);
  findings.Report();
  EXPECT_EQ(sender.Answer(), "sent");
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back after the boxes";
}

// A recording of ten seconds of the sample broadcast, in the test's home.
std::string MakeRecording(const std::string& name) {
  std::ifstream in(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary);
  std::vector<char> stream(std::istreambuf_iterator<char>(in), {});
  stream.resize(std::min<size_t>(stream.size(), 10 * 9745920 / 192 / 188 * 188));
  const std::string path = HomeFile(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(std::string(400, '\0').data(), 400);
  out.write(stream.data(), std::streamsize(stream.size()));
  return path;
}

// The text/uri-list a file manager offers for the files: each byte of a name
// that is not plain ASCII written as %XX.
std::string UriList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    list += "file://";
    for (unsigned char c : path) {
      if (isalnum(c) || std::string_view("/-_.~").find((char)c) != std::string_view::npos) {
        list += (char)c;
      } else {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        list += escaped;
      }
    }
    list += "\r\n";
  }
  return list;
}

// The play list's entries in order, read on the player's thread, where it
// changes, for the person's: a window of the test's there is asked for them.
class PlaylistReader {
 public:
  explicit PlaylistReader(CMenuWnd* window) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message != WM_APP) return DefWindowProcW(hwnd, message, wParam, lParam);
      const auto* player = reinterpret_cast<CMenuWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      auto& entries = *reinterpret_cast<std::string*>(lParam);
      for (POSITION at = player->m_playlist.GetHeadPosition(); at != nullptr;)
        entries += PelkoUtf16ToUtf8((const WCHAR*)player->m_playlist.GetNext(at).text) + ";";
      return 0;
    };
    wc.lpszClassName = u"ModalTestPlaylistReader";
    RegisterClassW(&wc);  // fails harmlessly once registered
    m_hwnd = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  ~PlaylistReader() { DestroyWindow(m_hwnd); }
  std::string Entries() const {
    std::string entries;
    SendMessageW(m_hwnd, WM_APP, 0, reinterpret_cast<LPARAM>(&entries));
    return entries;
  }

 private:
  HWND m_hwnd = nullptr;
};

// Everything a dialog's controls say, one line each.
std::string TextsOf(HWND dialog) {
  std::string texts;
  EnumChildWindows(dialog, [](HWND child, LPARAM param) -> BOOL {
    WCHAR text[512] = {};
    GetWindowTextW(child, text, 512);
    *reinterpret_cast<std::string*>(param) += PelkoUtf16ToUtf8(text) + "\n";
    return TRUE;
  }, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// A file manager drops recordings on the picture and on the play list page
// while a modal window holds the main window off: under the playback error
// box of an empty file and under the options, each drop is refused (the file
// manager is told so) and changes nothing: no title, no play list, no box.
// With none up, a drop on the page adds its file to the list, and one on the
// picture plays its file in place of the list. A file whose name is not
// UTF-8, dropped on the picture, brings a box that says why it cannot open
// and plays nothing; dropped with a good one, the good one plays and the box
// names only the other.
TEST_F(ModalOnScreen, DropsUnderAModalWindowAreRefused) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  // The files made here go at the end, however it ends.
  struct Made {
    std::vector<std::string> files;
    const std::string& operator()(const std::string& file) { return files.emplace_back(file); }
    ~Made() {
      for (const std::string& file : files) std::remove(file.c_str());
    }
  } made;
  const std::string empty = made(HomeFile("drop_empty.ksv"));
  std::ofstream(empty, std::ios::binary | std::ios::trunc).close();
  const std::string added = made(MakeRecording("added.ksv")), played = made(MakeRecording("played.ksv")),
                    good = made(MakeRecording("good.ksv"));
  const std::string unreadable = made(HomeFile("bad\xFF\xFE.ksv"));
  std::ofstream(unreadable, std::ios::binary | std::ios::trunc).close();
  // Where a file manager drops, and what it drops there while the main window is held off.
  struct Spot {
    const char* what;
    std::function<POINT()> at;
    std::string heldOff;
  };
  const std::vector<Spot> spots = {
      {"the picture", [&] {
         POINT at{window->VideoRect().left + 12, window->VideoRect().top + 12};
         ClientToScreen(main, &at);
         return at;
       }, made(MakeRecording("held_off_picture.ksv"))},
      {"the play list page", [&] {
         RECT list{};
         GetWindowRect(PageButton(main, IDC_FILE_ADD, IDC_PAGE_LIST), &list);
         return POINT{list.left + 20, list.bottom - 20};  // its bottom-left, which a dialog leaves in sight
       }, made(MakeRecording("held_off_list.ksv"))},
  };
  const std::string display = TestXvfb().Display();
  const PlaylistReader playlist(window);
  Findings findings;
  // Each drop on each spot while `front` holds the main window off.
  auto refusedUnder = [&](HWND front, const std::string& modal) {
    for (const Spot& spot : spots) {
      const std::string when = "under " + modal + ", a drop on " + spot.what;
      const POINT at = spot.at();
      RECT over{};
      GetWindowRect(front, &over);
      if (PtInRect(&over, at)) return findings.Add(when + ": " + modal + " hides it");
      const std::string list = playlist.Entries();
      DropAnswer answer = DropAnswer::Taken;
      const auto drop = [&] { answer = OfferUriList(display, at.x, at.y, UriList({spot.heldOff})); };
      if (!TheBoxStillWaits(window, front, when, drop, findings)) return;
      if (answer == DropAnswer::Taken) findings.Add(when + ": the file manager was told the drop was taken");
      if (playlist.Entries() != list) findings.Add(when + " changed the play list: " + playlist.Entries());
    }
  };
  // The box a drop on the picture brings, with what it says; null when none came.
  auto dropBringsBox = [&](const std::vector<std::string>& files, std::string& says) -> HWND {
    const POINT at = spots[0].at();
    if (OfferUriList(display, at.x, at.y, UriList(files)) != DropAnswer::Taken) return nullptr;
    const HWND box = NextForeground(main);
    findings.Opened(box);
    if (box != nullptr) says = TextsOf(box);
    return box;
  };
  AsThePerson(main, findings, [&] {
    const HWND box = EmptyFilesBoxOverTheFileLayout(main, empty, findings);
    if (box == nullptr) return;
    if (!BoxMovedByTheDesktop(box, POINT{kScreenWidth - (BoxRect(box).right - BoxRect(box).left), 0}))
      return findings.Add("the playback error box did not move off the main window");
    refusedUnder(box, "the playback error box");
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(box) && InFront(main); }))
      return findings.Add("Return did not answer the playback error box");

    ClickAt(Middle(window->FrameButton(kOptionsButton)->m_hWnd));
    const HWND sheet = NextForeground(main);
    findings.Opened(sheet);
    if (sheet == nullptr) return findings.Add("OPT brought no options");
    if (!DragToTopRight(sheet)) return findings.Add("the options did not move off the main window");
    refusedUnder(sheet, "the options");
    Xdotool({"key", "Escape"});
    if (!WaitFor([&] { return !IsWindow(sheet) && InFront(main); }))
      return findings.Add("Escape did not close the options");

    // None up: the page adds, the picture plays.
    const std::string addedName = PelkoUtf16ToUtf8(PelkoFromNativePath(added));
    const std::string playedName = PelkoUtf16ToUtf8(PelkoFromNativePath(played));
    POINT at = spots[1].at();
    if (OfferUriList(display, at.x, at.y, UriList({added})) != DropAnswer::Taken)
      findings.Add("a drop on the play list page was not taken");
    if (!WaitFor([&] { return playlist.Entries().find(addedName + ";") != std::string::npos; }))
      findings.Add("a drop on the play list page did not add its file: " + playlist.Entries());
    at = spots[0].at();
    if (OfferUriList(display, at.x, at.y, UriList({played})) != DropAnswer::Taken)
      findings.Add("a drop on the picture was not taken");
    if (!WaitFor([&] { return playlist.Entries() == playedName + ";" && Utf8Title(main) == "played.ksv - Pelko"; }))
      return findings.Add("a drop on the picture did not play its file: \"" + Utf8Title(main) + "\", list " +
                          playlist.Entries());

    // A name that is not UTF-8: a box says why, and nothing else happens.
    std::string says;
    HWND refusal = dropBringsBox({unreadable}, says);
    if (refusal == nullptr) return findings.Add("a file whose name is not UTF-8 brought no box");
    if (says.find("読み取れない文字") == std::string::npos || says.find("bad\uFFFD\uFFFD.ksv") == std::string::npos)
      findings.Add("the box for a name that is not UTF-8 says:\n" + says);
    if (GetWindow(refusal, GW_OWNER) != main) findings.Add("the box does not belong to the main window");
    if (playlist.Entries() != playedName + ";" || Utf8Title(main) != "played.ksv - Pelko")
      findings.Add("a file whose name is not UTF-8 changed the playback: \"" + Utf8Title(main) + "\", list " +
                   playlist.Entries());
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(refusal) && InFront(main); }))
      return findings.Add("Return did not answer the box");

    // With a good one: the good one plays, the box names the other alone.
    refusal = dropBringsBox({good, unreadable}, says);
    if (refusal == nullptr) return findings.Add("a good file dropped with one whose name is not UTF-8 brought no box");
    if (says.find("bad\uFFFD\uFFFD.ksv") == std::string::npos || says.find("good.ksv") != std::string::npos)
      findings.Add("the box for a good file and one whose name is not UTF-8 says:\n" + says);
    Xdotool({"key", "Return"});
    if (!WaitFor([&] { return !IsWindow(refusal) && InFront(main); }))
      return findings.Add("Return did not answer the box");
    if (!WaitFor([&] {
          return playlist.Entries() == PelkoUtf16ToUtf8(PelkoFromNativePath(good)) + ";" &&
                 Utf8Title(main) == "good.ksv - Pelko";
        }))
      findings.Add("the good file dropped with one whose name is not UTF-8 did not play: \"" + Utf8Title(main) +
                   "\", list " + playlist.Entries());
  }, 5 * 60 * 1000);
  findings.Report();
  EXPECT_TRUE(MainWindowBack(main)) << "the main window did not come back";
}

#ifndef TEST_WINDOW_MANAGER
// Without a window manager nothing but the player stacks its windows: a
// reservation that tunes raises the main window, and the play list's
// add-file dialog stays above it, whole, and takes clicks.
TEST_F(ModalOnScreen, AReservationThatTunesLeavesTheAddFileDialogInFront) {
  NEED_XVFB();
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  const int station = window->m_nLastChannel;
  const int due = (station + 1) % 3;
  // Due at the start of a minute that leaves the person time to open the dialog.
  const time_t start = (time(nullptr) / 60 + 1) * 60 + (time(nullptr) % 60 > 40 ? 60 : 0);
  tm from{}, to{};
  const time_t end = start + 120;
  localtime_r(&start, &from);
  localtime_r(&end, &to);
  CChannelItem entry;
  entry.kind = u"Video";
  entry.channel = due;
  entry.SetStart(from.tm_year + 1900, from.tm_mon + 1, from.tm_mday, from.tm_hour, from.tm_min);
  entry.SetEnd(to.tm_year + 1900, to.tm_mon + 1, to.tm_mday, to.tm_hour, to.tm_min);
  window->m_reservations.AddTail(entry);
  SendMessageW(main, WM_RESERVATIONS_CHANGED, 0, 0);
  Findings findings;
  ScreenPicture tuned;
  AsThePerson(main, findings, [&] {
    const HWND fileTab = PageButton(main, IDC_CHANNEL_FILE_BUTTON, IDC_CHANNEL_FILE_BUTTON);
    if (fileTab == nullptr) return findings.Add("no FILE tab");
    ClickAt(Middle(fileTab));
    HWND add = nullptr;
    if (!WaitFor([&] { return (add = PageButton(main, IDC_FILE_DELETE, IDC_FILE_ADD)) != nullptr; }))
      return findings.Add("FILE brought no play list page");
    ClickAt(Middle(add));
    const HWND dialog = NextForeground(main);
    findings.Opened(dialog);
    if (dialog == nullptr || Utf8Title(dialog) != "ファイル追加")
      return findings.Add("追加 brought no add-file dialog");
    if (!WaitFor([&] { return window->m_nLastChannel == due; }, (int)(end - time(nullptr)) * 1000))
      return findings.Add("the reservation did not tune its station");
    if (!WaitFor([&] {
          tuned = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
          return WholeOnScreen(dialog, tuned);
        }))
      findings.Add("the add-file dialog is not whole on the screen after the reservation tuned");
    if (GetForegroundWindow() != dialog) findings.Add("\"" + Utf8Title(GetForegroundWindow()) + "\" came to the front");
    ClickAt(Middle(GetDlgItem(dialog, IDCANCEL)));
    if (!WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }))
      findings.Add("a click on キャンセル did not reach the add-file dialog");
  }, 10 * 60 * 1000);
  WritePng(HomeFile("modal_add_file_after_reservation_screen.png"), tuned);
  findings.Report();
}
#endif

}  // namespace
