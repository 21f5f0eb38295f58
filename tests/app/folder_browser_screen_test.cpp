// The folder buttons on a real X screen, used with xdotool as a person would:
// F2 → 一般 → "..." beside 録画フォルダ and the reservation property
// dialog's "..." open the folder browser at the folder in the field; a
// double click goes into a folder, Down and Return into the next, and OK
// puts the folder with its final backslash in the field, where Cancel and
// Escape leave it as it was. A recording then lands in the folder chosen. A
// folder whose path is too long for a Windows path, or whose name is not
// UTF-8, is refused in the browser with a box that says why; the browser
// stays, and the field takes the next good folder chosen.
// Built twice: without a window manager, and with one
// (test_app_folder_browser_screen_managed), which gives the keyboard to a
// window in its own time.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MenuWnd.h"
#include "OptionsResource.h"
#include "base/unicode.h"
#include "dialogs_scan_ids.h"
#include "dialogs_channel_ids.h"
#include "engine_test_support.h"
#include "live_screen_fixture.h"
#include "first_start_support.h"
#include "list_view_rows.h"
#include "paths/pathmap.h"
#include "screen_capture.h"
#include "screen_test_support.h"
#include "sdl_test_support.h"
#include "shell/browse_folder_dialog.h"
#include "shell_test_support.h"
#ifdef TEST_WINDOW_MANAGER
#include "x_probe.h"
#endif

namespace {

namespace fs = std::filesystem;
using screen_test::HomeFile;
using screen_test::kScreenHeight;
using screen_test::kScreenWidth;
using screen_test::WholeOnScreen;
using screen_test::Xdotool;
constexpr int kPatienceMs = 20000;
constexpr char16_t kWords[] = u"保存するフォルダを選択してください。";
const std::string kNotUtf8 = "\x98\x5e\x89\xe6";  // 録画 in Shift_JIS

enum class Answer { kOkButton, kReturn, kCancelButton, kEscape };

using app_test::WaitFor;

std::u16string Text(HWND window) {
  WCHAR text[MAX_PATH * 2] = {};
  GetWindowTextW(window, text, MAX_PATH * 2);
  return text;
}

std::string Utf8(const std::u16string& text) { return PelkoUtf16ToUtf8(text); }

// Brings the pointer to the point. xdotool's --sync waits for the pointer
// to leave where it was, in vain (15 s) when it rests there already.
void PointAt(POINT at) {
  const std::string x = std::to_string(at.x), y = std::to_string(at.y);
  const std::string now = RunTool({"xdotool", "getmouselocation", "--shell"}).out;
  if (now.find("X=" + x + "\n") == std::string::npos || now.find("Y=" + y + "\n") == std::string::npos)
    Xdotool({"mousemove", "--sync", x, y});
}

// Clicks the control's middle once the screen shows its window drawn whole
// where the layer has it: a window manager maps and places a new window in
// its own time.
void ClickOn(HWND control, int clicks = 1) {
  const HWND window = GetAncestor(control, GA_ROOT);
  EXPECT_TRUE(WaitFor(
      [&] { return WholeOnScreen(window, CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight)); }))
      << "\"" << Utf8(Text(window)) << "\" is not whole on the screen";
  RECT at{};
  GetWindowRect(control, &at);
  PointAt(POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
  Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
}

// Where the screen shows the folder tree's row of that name, as a person
// finds it: a row below those shown (the subfolders lie under the chain down
// to the folder) is brought up by the wheel over the list, and the point is
// given once the list has stopped moving and the screen shows it drawn.
// False when there is no such row or it did not come into sight.
bool RowOnScreen(HWND browser, const std::u16string& name, POINT& at) {
  HWND list = GetDlgItem(browser, PELKO_BFF_FOLDERS);
  const int row = list_view_rows::LastRowOf(list, name);
  if (row < 0) return false;
  if (!list_view_rows::InSight(list, row)) {
    // The wheel turns the window with the keyboard, which a button clicked
    // before keeps: a click on the folder's own row (in sight, chosen
    // already) gives it to the list first.
    const int own = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (own < 0 || !list_view_rows::InSight(list, own)) return false;
    PointAt(list_view_rows::OnScreen(list, own));
    // Ten notches take the list to its last row, where it then stays.
    Xdotool({"click", "1", "click", "--repeat", "10", "--delay", "30", "5"});
    const int last = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) - 1;
    if (!WaitFor([&] { return list_view_rows::InSight(list, last); })) return false;
  }
  if (!WaitFor([&] {
        return !GetUpdateRect(list, nullptr, FALSE) &&
               WholeOnScreen(browser, CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
      }))
    return false;
  at = list_view_rows::OnScreen(list, row);
  return true;
}

// Double-clicks the folder tree's row of that name where the screen shows it.
bool DoubleClickRow(HWND browser, const std::u16string& name) {
  POINT at{};
  if (!RowOnScreen(browser, name, at)) return false;
  PointAt(at);
  Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  return true;
}

// Waits until keys typed go to the window: under a window manager, once it
// has given the window the keyboard.
bool KeysReach(HWND window) {
#ifdef TEST_WINDOW_MANAGER
  const std::string title = Utf8(Text(window));
  return WaitFor([&] { return FocusedTitle(TestXvfb().Display()) == title; });
#else
  return window != nullptr;
#endif
}

HWND ShownDialog(const char16_t* title) {
  HWND dialog = FindWindowW(u"#32770", title);
  return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

class FolderBrowserOnScreen : public LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove_all(HomeFile("folders"));
    for (const char* made : {"folders/start", "folders/chosen/deeper", "folders/chosen/other"})
      fs::create_directories(HomeFile(made));
    // Six folders of 40 characters under Documents, and a name that is not UTF-8.
    std::string deep = "Documents";
    for (char letter = 'a'; letter < 'a' + 6; ++letter) deep += "/" + std::string(40, letter);
    fs::create_directories(HomeFile(deep));
    tooLong = PelkoFromNativePath(HomeFile(deep));
    fs::create_directories(HomeFile("folders/" + kNotUtf8));
    start = PelkoFromNativePath(HomeFile("folders/start"));
    chosen = PelkoFromNativePath(HomeFile("folders/chosen/deeper"));
    // The fields open on the start folder, the sheet on its first page (一般).
    HKEY general = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &general, nullptr),
              ERROR_SUCCESS);
    const std::u16string field = start + u"\\";
    RegSetValueExW(general, u"rec_folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(field.c_str()),
                   (DWORD)((field.size() + 1) * sizeof(char16_t)));
    const DWORD firstPage = 0;
    RegSetValueExW(general, u"active_page", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&firstPage), sizeof firstPage);
    RegCloseKey(general);
  }

  // Runs the person's part on a thread of its own while this one serves the
  // player's windows (the dialogs' loops run inside).
  static void AsAPerson(const std::function<void()>& person) {
    std::atomic<bool> done{false};
    std::thread user([&] {
      person();
      done = true;
    });
    shell_test::PumpUntil([&] { return done.load(); }, 10 * 60 * 1000);
    user.join();
  }

  static void Screenshot(const std::string& name) {
    WritePng(HomeFile(name + "_screen.png"), CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  }

  // The "..." pressed: the browser opens with the words over the tree at the
  // field's folder; a double click goes into "chosen", Down and Return into
  // "deeper"; then the answer. False when the browser did not come or go.
  bool Browse(HWND button, Answer answer, const std::string& name) {
    ClickOn(button);
    HWND browser = nullptr;
    if (!WaitFor([&] { return (browser = ShownDialog(u"フォルダーの参照")) != nullptr; })) {
      ADD_FAILURE() << name << ": no folder browser";
      return false;
    }
    HWND place = GetDlgItem(browser, PELKO_BFF_PLACE);
    EXPECT_EQ(Utf8(Text(GetDlgItem(browser, PELKO_BFF_TEXT))), Utf8(kWords)) << name;
    EXPECT_TRUE(WaitFor([&] { return Text(place) == start; })) << name << ": opened at " << Utf8(Text(place));
    Screenshot(name + "_opened");
    // Up by its button, into a folder by a double click.
    ClickOn(GetDlgItem(browser, PELKO_BFF_UP));
    EXPECT_TRUE(WaitFor([&] { return Text(place) == PelkoFromNativePath(HomeFile("folders")); })) << name;
    EXPECT_TRUE(DoubleClickRow(browser, u"chosen")) << name;
    EXPECT_TRUE(WaitFor([&] { return Text(place) == PelkoFromNativePath(HomeFile("folders/chosen")); })) << name;
    // Into the next by the keys: the first subfolder's row is below the folder's own.
    EXPECT_TRUE(KeysReach(browser)) << name << ": the browser has no keyboard";
    Xdotool({"key", "--delay", "100", "Down", "Return"});
    EXPECT_TRUE(WaitFor([&] { return Text(place) == chosen; })) << name << ": at " << Utf8(Text(place));
    Screenshot(name + "_moved");
    switch (answer) {
      case Answer::kOkButton: ClickOn(GetDlgItem(browser, IDOK)); break;
      case Answer::kReturn: Xdotool({"key", "Return"}); break;
      case Answer::kCancelButton: ClickOn(GetDlgItem(browser, IDCANCEL)); break;
      case Answer::kEscape: Xdotool({"key", "Escape"}); break;
    }
    const bool gone = WaitFor([&] { return !IsWindow(browser); });
    EXPECT_TRUE(gone) << name << ": the browser stayed";
    return gone;
  }

  // The "..." pressed: in the browser the person goes home, into Documents
  // and six folders down, and presses OK; then into "folders", picks the
  // folder whose name is not UTF-8 and presses OK. Each is refused with a
  // box, which OK closes, and the browser stays; then "start" is taken.
  // The field holds `before` until then.
  void RefusedThenTaken(HWND button, HWND field, const std::string& name) {
    ASSERT_GE(tooLong.size(), (size_t)MAX_PATH) << "the folder's path is not too long";
    const std::u16string before = Text(field);
    ClickOn(button);
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (browser = ShownDialog(u"フォルダーの参照")) != nullptr; })) << "no folder browser";
    // A step that failed leaves no browser open to the steps after.
    const std::unique_ptr<HWND__, void (*)(HWND)> closeAtEnd(browser, [](HWND left) {
      if (IsWindow(left)) PostMessageW(left, WM_COMMAND, IDCANCEL, 0);
    });
    HWND place = GetDlgItem(browser, PELKO_BFF_PLACE);
    const std::u16string home = PelkoFromNativePath(std::getenv("HOME"));
    auto goInto = [&](const std::u16string& row, const std::u16string& folder) {
      ASSERT_TRUE(DoubleClickRow(browser, row)) << "no row " << Utf8(row) << " in sight";
      ASSERT_TRUE(WaitFor([&] { return Text(place) == folder; })) << "at " << Utf8(Text(place));
    };
    // OK pressed on a folder: a box comes over the browser, says why, and goes with its OK.
    auto refused = [&](const std::u16string& folder, const char16_t* why, const std::string& shot) {
      PelkoClearMessageBoxHistory();
      ClickOn(GetDlgItem(browser, IDOK));
      HWND box = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        box = GetForegroundWindow();
        return box != nullptr && GetWindow(box, GW_OWNER) == browser && IsWindowVisible(box);
      })) << "no box: the browser " << (IsWindow(browser) ? "took it" : "closed");
      Screenshot(name + "_" + shot);
      EXPECT_TRUE(IsWindowVisible(browser));
      EXPECT_EQ(Utf8(Text(field)), Utf8(before));
      RECT ok{};
      GetWindowRect(GetDlgItem(box, IDOK), &ok);
      EXPECT_TRUE(ok.left >= 0 && ok.top >= 0 && ok.right <= kScreenWidth && ok.bottom <= kScreenHeight)
          << "the box's OK is off the screen";
      ClickOn(GetDlgItem(box, IDOK));
      ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); })) << "the box stayed";
      const std::vector<PelkoMessageBoxRecord> boxes = PelkoMessageBoxHistory();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(Utf8(boxes[0].text), Utf8(folder + u"\n" + why));
      EXPECT_TRUE(IsWindow(browser) && IsWindowVisible(browser)) << "the browser closed with the box";
    };
    ClickOn(GetDlgItem(browser, PELKO_BFF_HOME));
    ASSERT_TRUE(WaitFor([&] { return Text(place) == home; })) << "at " << Utf8(Text(place));
    std::u16string folder = home + u"\\Documents";
    ASSERT_NO_FATAL_FAILURE(goInto(u"Documents", folder));
    for (char16_t letter = u'a'; letter < u'a' + 6; ++letter) {
      const std::u16string step(40, letter);
      folder += u"\\" + step;
      ASSERT_NO_FATAL_FAILURE(goInto(step, folder));
    }
    ASSERT_EQ(Utf8(folder), Utf8(tooLong));
    ASSERT_NO_FATAL_FAILURE(refused(
        tooLong, u"パスが長すぎるため、このフォルダーは選択できません。パスが 259 文字以内のフォルダーを選択してください。",
        "refused_long_path"));
    EXPECT_EQ(Utf8(Text(place)), Utf8(tooLong)) << "the browser moved";

    ClickOn(GetDlgItem(browser, PELKO_BFF_HOME));
    ASSERT_TRUE(WaitFor([&] { return Text(place) == home; }));
    ASSERT_NO_FATAL_FAILURE(goInto(u"folders", home + u"\\folders"));
    const std::u16string unreadable = PelkoUtf8ToUtf16(kNotUtf8);  // as the browser lists it
    POINT at{};
    ASSERT_TRUE(RowOnScreen(browser, unreadable, at)) << "no row in sight for the folder whose name is not UTF-8";
    PointAt(at);
    Xdotool({"click", "1"});
    ASSERT_NO_FATAL_FAILURE(refused(home + u"\\folders\\" + unreadable,
                                    u"フォルダー名に読み取れない文字が含まれているため、このフォルダーは選択できません。",
                                    "refused_unreadable_name"));

    ASSERT_NO_FATAL_FAILURE(goInto(u"start", start));
    ClickOn(GetDlgItem(browser, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(browser); })) << "OK on a good folder left the browser open";
    EXPECT_EQ(Utf8(Text(field)), Utf8(start + u"\\")) << "the good folder was not taken";
  }

  std::u16string start, chosen, tooLong;
};

// A file of the recording under the folder (the player adds the station's folder).
bool RecordingIn(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.file_size() > 0) return true;
  return false;
}

TEST_F(FolderBrowserOnScreen, TheOptionsRecordingFolderIsChosenInTheBrowserAndRecordedInto) {
  NEED_XVFB();
  CMenuWnd* window = screen_test::StartOnAStation(kStationKHz);
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  ASSERT_TRUE(shell_test::PumpUntil([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }, kPatienceMs));
  std::u16string afterOk, afterCancel, afterEscape;
  bool sheetClosed = false;
  AsAPerson([&] {
    ASSERT_TRUE(KeysReach(main)) << "the main window has no keyboard";
    Xdotool({"key", "F2"});
    HWND sheet = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      sheet = GetForegroundWindow();
      return sheet != nullptr && sheet != main && IsWindowVisible(sheet);
    })) << "F2 brought no options";
    HWND page = nullptr;
    for (HWND child = GetWindow(sheet, GW_CHILD); child != nullptr && page == nullptr; child = GetWindow(child, GW_HWNDNEXT))
      if (GetDlgItem(child, IDC_MAIN_REC_BROWSE) != nullptr) page = child;
    ASSERT_NE(page, nullptr) << "no 一般 page";
    HWND field = GetDlgItem(page, IDC_MAIN_REC_FOLDER), button = GetDlgItem(page, IDC_MAIN_REC_BROWSE);
    EXPECT_EQ(Utf8(Text(field)), Utf8(start + u"\\"));
    if (Browse(button, Answer::kCancelButton, "options_cancel")) afterCancel = Text(field);
    if (Browse(button, Answer::kEscape, "options_escape")) afterEscape = Text(field);
    if (Browse(button, Answer::kOkButton, "options_ok")) afterOk = Text(field);
    RefusedThenTaken(button, field, "options");
    // The folder chosen again, for the recording below.
    Browse(button, Answer::kOkButton, "options_ok_again");
    Screenshot("options_after_browse");
    ClickOn(GetDlgItem(sheet, IDOK));
    sheetClosed = WaitFor([&] { return !IsWindow(sheet); });
  });
  EXPECT_EQ(Utf8(afterCancel), Utf8(start + u"\\"));
  EXPECT_EQ(Utf8(afterEscape), Utf8(start + u"\\"));
  EXPECT_EQ(Utf8(afterOk), Utf8(chosen + u"\\"));
  ASSERT_TRUE(sheetClosed) << "OK did not close the options";

  // Ctrl+R and Ctrl+E on the main window record into the folder chosen.
  ASSERT_TRUE(shell_test::PumpUntil([&] { return GetForegroundWindow() == main; }, kPatienceMs));
  bool keys = false;
  AsAPerson([&] { keys = KeysReach(main); });
  ASSERT_TRUE(keys) << "the keyboard did not come back to the main window";
  const std::string folder = PelkoToNativePath(chosen.c_str());
  Xdotool({"key", "ctrl+r"});
  EXPECT_TRUE(shell_test::PumpUntil([&] { return RecordingIn(folder); }, 60000)) << "nothing recorded in " << folder;
  Xdotool({"key", "ctrl+e"});
  shell_test::PumpUntil([] { return false; }, 1000);
  EXPECT_TRUE(RecordingIn(folder));
  EXPECT_FALSE(RecordingIn(PelkoToNativePath(start.c_str())));
}

TEST_F(FolderBrowserOnScreen, TheReservationsFolderIsChosenInTheBrowser) {
  NEED_XVFB();
  CMenuWnd* window = shell_test::StartPlayer(u"", true);
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  ASSERT_TRUE(shell_test::PumpUntil([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }, kPatienceMs));
  HWND reservations = nullptr;
  ASSERT_TRUE(shell_test::PumpUntil(
      [&] { return (reservations = app_test::ChannelPageReservationButton(window)) != nullptr; }, kPatienceMs))
      << "no RES button";
  std::u16string before, afterOk, afterCancel, afterEscape;
  AsAPerson([&] {
    ClickOn(reservations);
    HWND list = nullptr, property = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = ShownDialog(u"予約録画")) != nullptr; })) << "no reservation list";
    ClickOn(GetDlgItem(list, IDC_RESERVED_ADD));
    ASSERT_TRUE(WaitFor([&] { return (property = ShownDialog(u"予約録画 追加")) != nullptr; })) << "no property dialog";
    HWND field = GetDlgItem(property, IDC_RECORD_FOLDER), button = GetDlgItem(property, IDC_RECORD_FOLDER_BROWSE);
    before = Text(field);
    if (Browse(button, Answer::kEscape, "reservation_escape")) afterEscape = Text(field);
    if (Browse(button, Answer::kCancelButton, "reservation_cancel")) afterCancel = Text(field);
    if (Browse(button, Answer::kReturn, "reservation_ok")) afterOk = Text(field);
    RefusedThenTaken(button, field, "reservation");
    Screenshot("reservation_after_browse");
    EXPECT_TRUE(KeysReach(property)) << "the keyboard did not come back to the property dialog";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(property); })) << "the property dialog stayed after Escape";
    EXPECT_TRUE(KeysReach(list)) << "the keyboard did not come back to the reservation list";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(list); })) << "the reservation list stayed after Escape";
  });
  EXPECT_EQ(Utf8(before), Utf8(start + u"\\"));
  EXPECT_EQ(Utf8(afterEscape), Utf8(before));
  EXPECT_EQ(Utf8(afterCancel), Utf8(before));
  EXPECT_EQ(Utf8(afterOk), Utf8(chosen + u"\\"));
}

}  // namespace
