// The real main window on the simulated tuner and the headless display with
// recorded players: files dropped on it or chosen in the file dialog fill
// its play list and play, and the viewer's commands (volume, picture, rate,
// shape, screen modes, on top, tray, options) reach the player and the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BaseVideoPlayer.h"
#include "DlgErrorBox.h"
#include "DlgUpdate.h"
#include "FullControl.h"
#include "MenuWnd.h"
#include "OpenFileAnswer.h"
#include "QuarnApp.h"
#include "SkinButton.h"
#include "SkinScrollStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"
#include "SystemTray.h"
#include "base/unicode.h"
#include "commdlg/open_file_name.h"
#include "dialogs_scan_ids.h"
#include "device/tuner_control.h"
#include "kernel/clock.h"
#include "display/framebuffer.h"
#include "display/taskbar_tabs.h"
#include "first_start_support.h"
#include "paths/pathmap.h"
#include "playback_recorders.h"
#include "shell/notify_icon.h"
#include "test_support.h"
#include "user/input_injection.h"
#include "user/messagebox.h"

namespace fs = std::filesystem;
using app_test::RecordingPlayer;
using app_test::RecordingSurface;
using foundation_test::WinPathOf;

namespace {

std::string U8(const CString& text) { return PelkoUtf16ToUtf8(text.GetString()); }

class ViewingMenuWnd : public app_test::RecordedPlayersMenuWnd {
 public:
  std::string Source() { return Current() != nullptr ? U8(Current()->sourceName) : std::string(); }
  // The calls since the last look that begin with prefix.
  std::vector<std::string> Take(const std::string& prefix) {
    std::vector<std::string> taken;
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) taken.push_back(call);
    calls.clear();
    return taken;
  }
  HWND VolumeSlider() const { return m_pVolumeSlider->GetSafeHwnd(); }
  HWND SeekSlider() const { return m_pSeekSlider->GetSafeHwnd(); }
  using CMenuWnd::FrameButton;
};

class ViewingApp : public CQuarnApp {
 protected:
  CMenuWnd* NewMainWindow() override { return new ViewingMenuWnd; }
};
ViewingApp theApp;

using app_test::PumpUntil;

void Settle() { app_test::PumpFor(30); }

void WriteRegistryInt(const WCHAR* section, const WCHAR* name, DWORD value) {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(u"Software\\Pelko\\") + section;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Every value an earlier test's window saved goes: each test starts from the defaults.
void DeleteKeyTree(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    std::vector<std::u16string> children;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
      DWORD chars = 256;
      if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      children.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::u16string& child : children) DeleteKeyTree(root, path + u"\\" + child);
  }
  RegDeleteKeyW(root, path.c_str());
}

struct ScreenSaverState {
  BOOL saver = FALSE, powerOff = FALSE, lowPower = FALSE;
  bool operator==(const ScreenSaverState&) const = default;
};

ScreenSaverState ReadScreenSaver() {
  ScreenSaverState s;
  SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &s.saver, 0);
  SystemParametersInfoW(SPI_GETPOWEROFFACTIVE, 0, &s.powerOff, 0);
  SystemParametersInfoW(SPI_GETLOWPOWERACTIVE, 0, &s.lowPower, 0);
  return s;
}

// Chooses a button of the option sheet once it shows, from another thread.
std::thread PressOnOptionSheet(UINT button) {
  return std::thread([button] {
    for (int tries = 0; tries < 2000; ++tries) {
      if (HWND sheet = FindWindowW(u"OptionWindow_Pelko", nullptr)) {
        PostMessageW(sheet, WM_COMMAND, button, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

class ViewingWindow : public testing::Test {
 protected:
  void SetUp() override {
    PelkoTunerSetPresence(true, false);
    DeleteKeyTree(HKEY_CURRENT_USER, u"Software\\Pelko");
    // Channels are there: no scan question at the start.
    WriteRegistryInt(u"Settings\\general", u"region", 31);
    WriteRegistryInt(u"Settings\\general", u"tray", 0);
    // The play list's cursor as the main window keeps it, without the docked page's refreshes.
    WriteRegistryInt(u"Settings\\general", u"ShowChannel", 0);
    m_window = static_cast<ViewingMenuWnd*>(app_test::StartMainWindow(theApp));
    ASSERT_NE(m_window, nullptr);
    m_hwnd = m_window->m_hWnd;
    app_test::KeepPlaylistInHome(m_window);
    Settle();
    PelkoClearMessageBoxHistory();
    m_window->calls.clear();
  }
  void TearDown() override {
    PelkoSetOpenFilePolicy(nullptr);
    app_test::CloseMainWindow(theApp);
  }
  // A file of the tree with some bytes (an empty file is refused as a medium).
  void File(const std::string& name, const std::string& bytes = "x") {
    fs::create_directories(fs::path(m_folder.Native(name)).parent_path());
    m_folder.Write(name, bytes);
  }
  CString Win(const std::string& name) const { return WinPathOf(m_folder.Native(name)); }
  // The play list relative to the tree, with the current entry marked by "*".
  std::vector<std::string> Playlist() const {
    const CString root = Win("");
    std::vector<std::string> names;
    int index = 0;
    for (POSITION pos = m_window->m_playlist.GetHeadPosition(); pos != nullptr; ++index) {
      CString path = m_window->m_playlist.GetNext(pos).text;
      if (path.Left(root.GetLength()) == root) path = path.Mid(root.GetLength());
      path.Replace(u"\\", u"/");
      names.push_back((index == m_window->m_nPlaylistIndex ? "*" : "") + U8(path));
    }
    return names;
  }
  std::string Playing() const {
    const CString root = Win("");
    if (m_window->Current() == nullptr) return "";
    CString path = m_window->Current()->sourceName;
    if (path.Left(root.GetLength()) == root) path = path.Mid(root.GetLength());
    path.Replace(u"\\", u"/");
    return U8(path);
  }
  void Drop(const std::vector<std::string>& names) {
    std::vector<std::string> native;
    for (const std::string& name : names) native.push_back(m_folder.Native(name));
    std::vector<const char*> paths;
    for (const std::string& path : native) paths.push_back(path.c_str());
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    ASSERT_TRUE(PelkoInjectDrop(paths.data(), (int)paths.size(), window.left + 100, window.top + 100));
    Settle();
  }
  std::string LastOsd() {
    RecordingSurface* surface = m_window->CurrentSurface();
    if (surface == nullptr) return "";
    for (auto it = surface->osd.rbegin(); it != surface->osd.rend(); ++it)
      if (!it->IsEmpty()) return U8(*it);
    return "";
  }
  void Command(UINT id) {
    SendMessageW(m_hwnd, WM_COMMAND, id, 0);
    Settle();
  }
  void PlayFirstChannel() {
    Command(ID_CHANNEL_FIRST);
    ASSERT_NE(m_window->Current(), nullptr);
    m_window->calls.clear();
  }
  void PlayAFile() {
    File("movie.ksv");
    ASSERT_TRUE(m_window->AddPathToPlaylist(Win("movie.ksv"), TRUE));
    ASSERT_TRUE(m_window->PlayPlaylistCurrent());
    // The start's picture shape arrives as a posted message.
    Settle();
    m_window->calls.clear();
  }

  ViewingMenuWnd* m_window = nullptr;
  HWND m_hwnd = nullptr;
  ScratchFolder m_folder{"pelko-viewing"};
};

using Names = std::vector<std::string>;

// ---- Play lists ----

TEST(OpenFileAnswer, OneFileOrAFolderWithNames) {
  struct Row {
    std::u16string buffer;  // NUL-separated, as the dialog fills it
    Names paths;
    int line;
  } rows[] = {
      {std::u16string(u"C:\\Videos\\a.ksv\0", 16), {"C:\\Videos\\a.ksv"}, __LINE__},
      {std::u16string(u"C:\\Videos\0b.ksv\0a.mp2\0", 23), {"C:\\Videos\\b.ksv", "C:\\Videos\\a.mp2"}, __LINE__},
      // A root folder keeps a single backslash after the drive.
      {std::u16string(u"C:\\\0a.ksv\0b.ksv\0", 17), {"C:\\a.ksv", "C:\\b.ksv"}, __LINE__},
  };
  for (Row& row : rows) {
    row.buffer.push_back(0);
    CStringList paths;
    PathsOfOpenFileAnswer(row.buffer.c_str(), paths);
    Names got;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) got.push_back(U8(paths.GetNext(pos)));
    EXPECT_EQ(got, row.paths) << "row at line " << row.line;
  }
}

TEST_F(ViewingWindow, ADroppedTreeFillsTheListByLevelAndPlaysTheFirstDroppedFile) {
  File("z.ksv");
  File("dir/b.mp2");
  File("dir/a.ksv");
  File("dir/notes.txt");
  File("dir/sub/c.ksv");
  File("list.m3u", "#EXTM3U\r\ndir/a.ksv\r\nelse.mp2\r\n");
  Drop({"z.ksv", "dir", "list.m3u", "dir/notes.txt"});
  // The list's entries are taken as they are written.
  EXPECT_EQ(Playlist(), (Names{"dir/a.ksv", "dir/b.mp2", "dir/sub/c.ksv", "dir/a.ksv", "else.mp2", "*z.ksv"}));
  EXPECT_EQ(Playing(), "z.ksv");
  EXPECT_EQ(U8(m_window->m_strPrevFile), U8(Win("z.ksv")));

  // At the end, next plays only with repeat; previous steps back.
  EXPECT_FALSE(m_window->PlayPlaylistNext());
  m_window->m_bRepeat = TRUE;
  EXPECT_TRUE(m_window->PlayPlaylistNext());
  EXPECT_EQ(Playing(), "dir/a.ksv");
  EXPECT_FALSE(m_window->PlayPlaylistPrev());
  m_window->m_bRepeat = FALSE;
  EXPECT_TRUE(m_window->PlayPlaylistNext());
  EXPECT_TRUE(m_window->PlayPlaylistPrev());
  EXPECT_EQ(Playing(), "dir/a.ksv");

  // A dropped folder plays its first file; a drop of nothing playable leaves the list empty and nothing plays.
  Drop({"dir"});
  EXPECT_EQ(Playlist(), (Names{"*dir/a.ksv", "dir/b.mp2", "dir/sub/c.ksv"}));
  EXPECT_EQ(Playing(), "dir/a.ksv");
  Command(ID_STOP);
  Drop({"dir/notes.txt"});
  EXPECT_TRUE(Playlist().empty());
  EXPECT_EQ(m_window->Current(), nullptr);
}

TEST_F(ViewingWindow, TheFileDialogReplacesTheListOrLeavesItOnCancel) {
  File("one.ksv");
  File("two.mp2");
  File("three.ksv");
  File("list.m3u", "one.ksv\r\nmissing.ksv\r\n");
  WriteRegistryInt(u"Settings\\general", u"filter_index", 1);
  m_window->m_strPrevFile = Win("two.mp2");
  std::vector<PelkoOpenFileRecord> asked;
  PelkoOpenFileAnswer answer;
  PelkoSetOpenFilePolicy([&](const PelkoOpenFileRecord& record) {
    asked.push_back(record);
    return answer;
  });

  answer = {true, {Win("two.mp2").GetString()}, 2};
  Command(ID_OPEN_FILES);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].flags, 0x81A04u);
  EXPECT_EQ(asked[0].maxFile, 8192u);
  EXPECT_EQ(asked[0].filterIndex, 1u);
  EXPECT_EQ(PelkoUtf16ToUtf8(asked[0].defaultExtension), "*.wmv");
  EXPECT_EQ(PelkoUtf16ToUtf8(asked[0].initialFolder), U8(Win("")));
  ASSERT_EQ(asked[0].filters.size(), 1u);
  EXPECT_EQ(PelkoUtf16ToUtf8(asked[0].filters[0].second), "*.ksv;*.mp2;");
  EXPECT_EQ(Playlist(), (Names{"*two.mp2"}));
  EXPECT_EQ(Playing(), "two.mp2");
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\general", u"filter_index", 0), 2u);

  // Several in one folder: in name order, the first chosen plays.
  answer = {true, {Win("three.ksv").GetString(), Win("one.ksv").GetString()}, 0};
  Command(ID_OPEN_FILES);
  EXPECT_EQ(Playlist(), (Names{"one.ksv", "*three.ksv"}));
  EXPECT_EQ(Playing(), "three.ksv");

  // Cancel keeps the list, what plays and the filter.
  answer = {false, {}, 3};
  SendMessageW(m_hwnd, WM_OPEN_FILES, 0, 0);
  Settle();
  EXPECT_EQ(Playlist(), (Names{"one.ksv", "*three.ksv"}));
  EXPECT_EQ(Playing(), "three.ksv");
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\general", u"filter_index", 0), 2u);

  // A play list is expanded in its place; its first entry plays.
  answer = {true, {Win("list.m3u").GetString()}, 0};
  SendMessageW(m_hwnd, WM_OPEN_FILES_ALT, 0, 0);
  Settle();
  EXPECT_EQ(Playlist(), (Names{"*one.ksv", "missing.ksv"}));
  EXPECT_EQ(Playing(), "one.ksv");
}

TEST_F(ViewingWindow, OpenPathRecordsCommandLinePathsAndThePlayListPagesFile) {
  File("a.ksv");
  File("b.ksv");
  // The path sits at byte 8 of the record on every build.
  static_assert(offsetof(OpenPathRecord, path) == 8);
  const CString a = Win("a.ksv");
  OpenPathRecord record{0, 0, a};
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPEN_PATH, 0, reinterpret_cast<LPARAM>(&record)), 1);
  EXPECT_EQ(Playlist(), (Names{"a.ksv"}));
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPEN_PATH, 0, 0), 0);
  record.path = nullptr;
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPEN_PATH, 0, reinterpret_cast<LPARAM>(&record)), 0);
  EXPECT_EQ(m_window->Current(), nullptr);

  m_window->OpenCommandLinePath(Win("b.ksv"));
  Settle();
  EXPECT_EQ(Playlist(), (Names{"*b.ksv"}));
  EXPECT_EQ(Playing(), "b.ksv");
  // A path of this system, as the command line gives it, plays as well.
  const CString native = PelkoUtf8ToUtf16(m_folder.Native("b.ksv")).c_str();
  m_window->OpenCommandLinePath(native);
  Settle();
  ASSERT_NE(m_window->Current(), nullptr);
  EXPECT_EQ(m_window->Current()->sourceName, native);

  const CString other = Win("a.ksv");
  EXPECT_EQ(SendMessageW(m_hwnd, WM_PLAY_FILE, reinterpret_cast<WPARAM>(other.GetString()), 0), 1);
  EXPECT_EQ(Playing(), "a.ksv");
  EXPECT_EQ(m_window->m_nPlaylistIndex, 0);
  const CString empty = Win("empty.ksv");
  File("empty.ksv", "");
  // An empty file is refused with the playback error box, a message box where
  // no person sees the screen; its OK goes back.
  PelkoClearMessageBoxHistory();
  EXPECT_EQ(SendMessageW(m_hwnd, WM_PLAY_FILE, reinterpret_cast<WPARAM>(empty.GetString()), 0), 0);
  ASSERT_EQ(PelkoMessageBoxHistory().size(), 1u);
  EXPECT_EQ(PelkoMessageBoxHistory()[0].caption, u"再生エラー");
  const std::u16string told = PelkoMessageBoxHistory()[0].text;
  EXPECT_EQ(told, std::u16string(CDlgErrorBox::BuildMessage(S_OK, CDlgErrorBox::kModeEmptyFile, empty)));
  EXPECT_NE(told.find(empty.GetString()), std::u16string::npos) << "the box names the file";
  // A file player stops on the page's request; live television does not.
  ASSERT_TRUE(m_window->PlayPlaylistCurrent());
  EXPECT_EQ(SendMessageW(m_hwnd, WM_STOP_FILE_PLAYBACK, 0, 0), 1);
  EXPECT_EQ(m_window->Current(), nullptr);
  PlayFirstChannel();
  EXPECT_EQ(SendMessageW(m_hwnd, WM_STOP_FILE_PLAYBACK, 0, 0), 1);
  EXPECT_NE(m_window->Current(), nullptr);
}

// ---- Sound, picture, rate ----

TEST_F(ViewingWindow, TheVolumeReachesThePlayerUnlessPausedAndMuteSilences) {
  PlayAFile();
  for (auto [level, sound] : {std::pair{50, 0}, {25, -2500}, {1, -4900}, {0, -10000}}) {
    SendMessageW(m_hwnd, WM_SET_VOLUME, level, 0);
    EXPECT_EQ(m_window->Take("player.SetVolume"), (Names{"player.SetVolume " + std::to_string(sound)}))
        << "level " << level;
  }
  EXPECT_EQ(LastOsd(), " ボリューム : 0 % ");
  Command(ID_VOLUME_UP);
  Command(ID_VOLUME_UP);
  EXPECT_EQ(m_window->m_nVolume, 2);
  EXPECT_EQ(LastOsd(), " ボリューム : 4 % ");

  // Paused: the level moves, the sound waits until the player runs again.
  m_window->Current()->state = kPlayerPaused;
  m_window->calls.clear();
  Command(ID_VOLUME_UP);
  EXPECT_EQ(m_window->m_nVolume, 3);
  EXPECT_TRUE(m_window->Take("player.SetVolume").empty());
  Command(ID_PLAY_PAUSE);
  EXPECT_EQ(m_window->Take("player.SetVolume"), (Names{"player.SetVolume -4700", "player.SetVolume -4700"}));

  // Mute silences whatever the level; the level comes back with it.
  Command(ID_MUTE);
  EXPECT_EQ(m_window->Take("player.SetVolume"), (Names{"player.SetVolume -10000"}));
  EXPECT_EQ(LastOsd(), " ミュート ");
  Command(ID_PANEL_MUTE);
  EXPECT_FALSE(m_window->m_bMute);
  EXPECT_EQ(m_window->Take("player.SetVolume"), (Names{"player.SetVolume -4700"}));
}

TEST_F(ViewingWindow, PictureStepsAreStoredClampedAndShown) {
  PlayAFile();
  WriteRegistryInt(u"Settings\\video", u"brightness", 128);
  WriteRegistryInt(u"Settings\\video", u"contrast", 127);
  Command(ID_BRIGHTNESS_UP);
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\video", u"brightness", 0), 129u);
  EXPECT_EQ(m_window->m_nBrightness, 129);
  EXPECT_EQ(LastOsd(), " 輝度 : 50 % ");
  Command(ID_CONTRAST_UP);
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\video", u"contrast", 0), 127u);
  EXPECT_EQ(LastOsd(), " コントラスト : 100 % ");
  Command(ID_SATURATION_DOWN);
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\video", u"saturation", 0), 63u);
  m_window->calls.clear();
  Command(ID_PICTURE_RESET);
  EXPECT_EQ(m_window->Take("player.Set"),
            (Names{"player.SetBrightness", "player.SetSaturation", "player.SetContrast"}));
  EXPECT_EQ(LastOsd(), " 基本映像値で ");
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\video", u"brightness", 0), 128u);
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\video", u"saturation", 0), 64u);
  // The video page's values are taken over without a message.
  WriteRegistryInt(u"Settings\\video", u"brightness", 200);
  EXPECT_EQ(SendMessageW(m_hwnd, WM_VIDEO_ADJUST_CHANGED, 0, 0), 1);
  EXPECT_EQ(m_window->m_nBrightness, 200);
  EXPECT_EQ(LastOsd(), " 基本映像値で ");
}

TEST_F(ViewingWindow, RateStepsForFilesAndTheirRefusalOnLiveTelevision) {
  PlayAFile();
  m_window->m_dPlayRate = 1.8f;
  Command(ID_SPEED_UP);
  Command(ID_SPEED_UP);
  EXPECT_EQ(m_window->Take("player.SetRate"), (Names{"player.SetRate 20", "player.SetRate 20"}));
  EXPECT_EQ(LastOsd(), " 2.0 倍速再生 ");
  EXPECT_EQ(m_window->m_nPlayStateCode, kStatePlaying);
  struct Row {
    UINT id;
    int rateTimesTen;
    int status;
    int line;
  };
  for (const Row& row : {Row{ID_REVERSE_HALF, -5, 8, __LINE__}, Row{ID_REVERSE_1X, -10, 12, __LINE__},
                         Row{ID_REVERSE_2X, -20, 9, __LINE__}, Row{ID_REVERSE_4X, -40, 10, __LINE__},
                         Row{ID_REVERSE_8X, -80, 11, __LINE__}}) {
    Command(row.id);
    EXPECT_EQ(m_window->Take("player.SetRate"), (Names{"player.SetRate " + std::to_string(row.rateTimesTen)}))
        << "row at line " << row.line;
    EXPECT_EQ(m_window->m_nPlayStateCode, row.status) << "row at line " << row.line;
  }
  Command(ID_SPEED_NORMAL);
  EXPECT_EQ(m_window->Take("player.SetRate"), (Names{"player.SetRate 10"}));
  EXPECT_EQ(LastOsd(), " 1 倍速再生 ");
  m_window->m_dPlayRate = 0.4f;
  Command(ID_SPEED_DOWN);
  Command(ID_SPEED_DOWN);
  EXPECT_EQ(m_window->Take("player.SetRate"), (Names{"player.SetRate 2", "player.SetRate 2"}));

  // Live television plays at 1.0 only.
  PlayFirstChannel();
  m_window->m_dPlayRate = 1.2f;
  EXPECT_FALSE(m_window->ApplyFileRate(2, 1));
  EXPECT_TRUE(m_window->Take("player.SetRate").empty());
  m_window->m_dPlayRate = 1.0;
  EXPECT_TRUE(m_window->ApplyFileRate(2, 1));
}

TEST_F(ViewingWindow, SeekingJumpsStepsAndTheSliderAndTheEndOfAShortMedium) {
  PlayAFile();
  m_window->Current()->duration = 600LL * 10000000;
  struct Row {
    UINT id;
    std::string call;
    int line;
  };
  for (const Row& row : {Row{ID_SEEK_TO_MIDDLE, "player.SetPosition 3000000000", __LINE__},
                         Row{ID_SEEK_TO_END, "player.SetPosition 5970000000", __LINE__},
                         Row{ID_SEEK_TO_START, "player.SetPosition 0", __LINE__},
                         Row{ID_SEEK_FORWARD_CUSTOM, "player.SeekRelative 10", __LINE__},
                         Row{ID_SEEK_BACK_MIDDLE, "player.SeekRelative -60", __LINE__}}) {
    Command(row.id);
    const Names calls = m_window->Take("player.S");
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), row.call) != calls.end()) << "row at line " << row.line;
  }
  SendMessageW(m_hwnd, WM_SEEK_SLIDER, 50, 0);
  EXPECT_EQ(m_window->Current()->position, 150LL * 10000000);
  // Live television played from the time-shift ring: the slider spans the ring's length, not the duration.
  PlayFirstChannel();
  m_window->m_nTimeshiftDuration = 2;
  m_window->Current()->duration = 600LL * 10000000;
  Command(ID_TIMESHIFT);
  SendMessageW(m_hwnd, WM_SEEK_SLIDER, 100, 0);
  EXPECT_EQ(m_window->Current()->position, 60LL * 10000000);
  Command(ID_TIMESHIFT);
  PlayAFile();
  // Shorter than 3 s: the end is the start.
  m_window->Current()->duration = 2LL * 10000000;
  Command(ID_SEEK_TO_END);
  EXPECT_EQ(m_window->Current()->position, 0);
  Command(ID_STEP_FRAME);
  EXPECT_EQ(m_window->m_nPlayStateCode, kStatePaused);
}

// A drag on the frame's sliders, and on the full-screen panel's volume, ends
// where the thumb was let go: the press and the moves come faster than the quarter-second
// telling, and the release tells the last position.
TEST_F(ViewingWindow, ASliderLetGoAppliesWhereItsThumbWasLeft) {
  PlayAFile();
  m_window->Current()->duration = 600LL * 10000000;
  m_window->SetMediaLength(m_window->Current()->duration);
  auto dragAndCheck = [&](HWND slider, bool volume) {
    ASSERT_TRUE(IsWindowVisible(slider));
    ASSERT_TRUE(IsWindowEnabled(slider));
    RECT client{};
    GetClientRect(slider, &client);
    const int y = client.bottom / 2;
    // Sent, not posted: no timer can come between the press, the move and the release.
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right / 4, y));
    const int pressed = (int)SendMessageW(slider, TBM_GETPOS, 0, 0);
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right * 3 / 4, y));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(client.right * 3 / 4, y));
    const int left = (int)SendMessageW(slider, TBM_GETPOS, 0, 0);
    ASSERT_GT(left, pressed);
    Settle();
    if (volume) {
      EXPECT_EQ(m_window->m_nVolume, left);
    } else {
      const int range = (int)SendMessageW(slider, TBM_GETRANGEMAX, 0, 0);
      EXPECT_EQ(m_window->Current()->position, m_window->Current()->duration * left / range);
    }
  };
  {
    SCOPED_TRACE("the frame's volume slider");
    dragAndCheck(m_window->VolumeSlider(), true);
  }
  {
    SCOPED_TRACE("the frame's seek slider");
    dragAndCheck(m_window->SeekSlider(), false);
  }
  Command(ID_FULL_SCREEN);
  ASSERT_EQ(m_window->m_nScreenMode, 2);
  m_window->ShowControlPanel(1);
  Settle();
  CFullControl* panel = m_window->m_pFullControl.get();
  ASSERT_NE(panel, nullptr);
  {
    SCOPED_TRACE("the panel's volume slider");
    dragAndCheck(panel->Control(kVolumeSlider)->m_hWnd, true);
  }
  Command(ID_ESCAPE_FULL_SCREEN);
}

// ---- Shape ----

// A start names what plays on the message line; the picture's shape, which
// the start hands on, does not take the line from it.
TEST_F(ViewingWindow, AStartNamesWhatPlaysOnTheMessageLine) {
  PlayAFile();
  EXPECT_EQ(LastOsd(), "movie.ksv");
  PlayFirstChannel();
  Settle();
  EXPECT_EQ(LastOsd(), "局0");
}

TEST_F(ViewingWindow, ForcedRatiosAndTheDecodersAspectShapeThePicture) {
  PlayAFile();  // the recorder's picture is 320 x 180
  struct Row {
    int x, y;
    int width, height;
    std::string osd;
    int line;
  };
  for (const Row& row : {Row{4, 3, 240, 180, " 4 : 3画面モード ", __LINE__},
                         Row{16, 9, 320, 180, " 16 : 9画面モード ", __LINE__},
                         Row{400, 300, 240, 180, " 400 X 300  使用者画面モード ", __LINE__},
                         Row{0, 0, 320, 180, "普通割合", __LINE__}}) {
    SendMessageW(m_hwnd, WM_SET_SCREEN_RATIO, row.x, row.y);
    EXPECT_EQ(m_window->DisplayWidth(), row.width) << "row at line " << row.line;
    EXPECT_EQ(m_window->DisplayHeight(), row.height) << "row at line " << row.line;
    EXPECT_EQ(m_window->CurrentSurface()->displayWidth, row.width) << "row at line " << row.line;
    EXPECT_EQ(LastOsd(), row.osd) << "row at line " << row.line;
  }
  // No size from the renderer: 320 x 240.
  m_window->Current()->videoWidth = m_window->Current()->videoHeight = 0;
  SendMessageW(m_hwnd, WM_SET_SCREEN_RATIO, 0, 0);
  EXPECT_EQ(m_window->DisplayHeight(), 240);
  EXPECT_EQ(m_window->m_nNativeWidth, 320);
  m_window->Current()->videoWidth = 320;
  m_window->Current()->videoHeight = 180;

  // The ratio commands force a shape the decoder's reports leave alone.
  Command(ID_RATIO_4_3);
  EXPECT_EQ(m_window->m_nScreenRatio, 1);
  EXPECT_EQ(SendMessageW(m_hwnd, WM_VIDEO_SIZE_CHANGED, MAKELONG(180, 320), MAKELONG(9, 16)), 0);
  EXPECT_EQ(m_window->DisplayWidth(), 240);
  Command(ID_RATIO_NORMAL);
  struct AspectRow {
    int w, h, ax, ay;
    int offset;  // the first input offset
    int width, height;
    int line;
  };
  for (const AspectRow& row : {AspectRow{320, 180, 16, 9, 0, 320, 180, __LINE__},
                               AspectRow{320, 180, 4, 3, 0, 240, 180, __LINE__},
                               AspectRow{320, 180, 0, 0, 0, 320, 180, __LINE__},
                               AspectRow{320, 180, 16, 9, 8, 305, 180, __LINE__}}) {
    m_window->m_nOffsets[0] = row.offset;
    EXPECT_EQ(SendMessageW(m_hwnd, WM_VIDEO_SIZE_CHANGED, MAKELONG(row.h, row.w), MAKELONG(row.ay, row.ax)), 1);
    EXPECT_EQ(m_window->DisplayWidth(), row.width) << "row at line " << row.line;
    EXPECT_EQ(m_window->DisplayHeight(), row.height) << "row at line " << row.line;
  }
  m_window->m_nOffsets[0] = 0;
}

// Offsets changed while a picture plays shape it as soon as the settings are
// loaded again, not at the decoder's next size report; a forced shape stays.
TEST_F(ViewingWindow, NewPictureOffsetsShapeThePlayingPictureAtOnce) {
  PlayAFile();  // the recorder's picture is 320 x 180
  ASSERT_EQ(SendMessageW(m_hwnd, WM_VIDEO_SIZE_CHANGED, MAKELONG(180, 320), MAKELONG(9, 16)), 1);
  ASSERT_EQ(m_window->VideoRect().Width(), 320);
  struct Row {
    int ratio;  // the stored shape; 1 forces 4:3
    int inLeft, outLeft;
    int width;
    SIZE picture;  // at least 320 wide in the window
    int line;
  };
  for (const Row& row : {Row{0, 8, 20, 325, {325, 180}, __LINE__}, Row{0, 0, 0, 320, {320, 180}, __LINE__},
                         Row{1, 8, 20, 240, {320, 240}, __LINE__}}) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    if (row.ratio == 1) Command(ID_RATIO_4_3);
    WriteRegistryInt(u"Settings\\video", u"screen_ratio", row.ratio);
    WriteRegistryInt(u"Settings\\filter", u"offset_in_left", row.inLeft);
    WriteRegistryInt(u"Settings\\filter", u"offset_out_left", row.outLeft);
    EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1);
    Settle();
    EXPECT_EQ(m_window->DisplayWidth(), row.width);
    EXPECT_EQ(m_window->DisplayHeight(), 180);
    EXPECT_EQ(m_window->CurrentSurface()->displayWidth, row.width);
    EXPECT_EQ(m_window->VideoRect().Width(), row.picture.cx) << "the window takes the picture's new shape";
    EXPECT_EQ(m_window->VideoRect().Height(), row.picture.cy);
  }
  // The decoder's report under the forced shape is the one the natural shape takes up.
  EXPECT_EQ(SendMessageW(m_hwnd, WM_VIDEO_SIZE_CHANGED, MAKELONG(180, 320), MAKELONG(3, 4)), 0);
  WriteRegistryInt(u"Settings\\video", u"screen_ratio", 0);
  Command(ID_RATIO_NORMAL);
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1);
  Settle();
  ASSERT_EQ(m_window->DisplayWidth(), 249);

  // Offsets that keep the shape leave the window as the user sized it.
  RECT sized{};
  GetWindowRect(m_hwnd, &sized);
  sized.right += 100;
  sized.bottom += 60;
  MoveWindow(m_hwnd, sized.left, sized.top, sized.right - sized.left, sized.bottom - sized.top, TRUE);
  Settle();
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1);
  Settle();
  RECT after{};
  GetWindowRect(m_hwnd, &after);
  EXPECT_TRUE(EqualRect(&after, &sized));
  EXPECT_EQ(m_window->DisplayWidth(), 249);

  // The next start's picture waits for its own report.
  Command(ID_STOP);
  PlayAFile();
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1);
  Settle();
  EXPECT_EQ(m_window->DisplayWidth(), 320);
}

// OK on the option sheet with the other drawer chosen: the drawer that had the
// message line lets go of it and the next message goes to the chosen one;
// without a connected decoder the surface draws and takes the style.
TEST_F(ViewingWindow, TheOsdDrawerChosenOnTheOptionSheetTakesTheLine) {
  PlayAFile();
  RecordingPlayer* player = m_window->Current();
  RecordingSurface* surface = m_window->CurrentSurface();
  const CString volume = u" ボリューム : 80 % ";  // the last message the settings show
  auto okWithDrawOnImage = [&](DWORD onImage) {
    app_test::RunInNextMessageLoop([onImage] {
      WriteRegistryInt(u"Settings\\osd", u"draw_on_image", onImage);
      PostMessageW(FindWindowW(u"OptionWindow_Pelko", nullptr), WM_COMMAND, IDOK, 0);
    });
    Command(ID_OPTIONS);
    EXPECT_FALSE(m_window->m_bOptionsOpen);
  };

  m_window->ShowOsdText(0, u"一時の行");
  ASSERT_EQ(surface->osd.back(), CString(u"一時の行"));
  okWithDrawOnImage(1);
  EXPECT_TRUE(m_window->m_osd.drawOnImage);
  EXPECT_TRUE(surface->osd.back().IsEmpty()) << "the surface's line went";
  ASSERT_FALSE(player->imageOsd.empty());
  EXPECT_EQ(player->imageOsd.back(), volume);

  m_window->ShowOsdText(0, u"一時の行");
  ASSERT_EQ(player->imageOsd.back(), CString(u"一時の行"));
  okWithDrawOnImage(0);
  EXPECT_FALSE(m_window->m_osd.drawOnImage);
  EXPECT_TRUE(player->imageOsd.back().IsEmpty()) << "the decoder's line went";
  EXPECT_EQ(surface->osd.back(), volume);

  // A page's Apply asks for the decoder while none is connected: the surface
  // keeps the line and takes the new style.
  player->decoderConnected = 0;
  WriteRegistryInt(u"Settings\\osd", u"draw_on_image", 1);
  m_window->calls.clear();
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1);
  EXPECT_FALSE(m_window->m_osd.drawOnImage);
  const std::vector<std::string>& calls = m_window->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "surface.SetOSDStyle"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "player.SetOSDStyle"), calls.end());
  EXPECT_EQ(surface->osd.back(), volume);
}

// The start lays the picture out in the idle 320 x 240 shape before the
// picture's own shape arrives; a window that already has the size of the
// picture's shape (from the last one shown) must still take that shape.
TEST_F(ViewingWindow, APictureTakesItsShapeInAWindowThatAlreadyHasItsSize) {
  PlayAFile();
  EXPECT_EQ(m_window->VideoRect().Width(), 320);
  EXPECT_EQ(m_window->VideoRect().Height(), 180);
  RECT first{};
  GetWindowRect(m_hwnd, &first);
  Command(ID_STOP);
  PlayAFile();
  RECT second{};
  GetWindowRect(m_hwnd, &second);
  EXPECT_EQ(second.bottom - second.top, first.bottom - first.top);
  EXPECT_EQ(m_window->VideoRect().Width(), 320) << "not pillarboxed";
  EXPECT_EQ(m_window->VideoRect().Height(), 180);
}

// ---- Window ----

TEST_F(ViewingWindow, ScreenModesFullScreenOnlyWithAPictureEscAndMaximise) {
  m_window->hasVideo = 0;
  PlayAFile();
  m_window->ToggleFullScreen();
  EXPECT_EQ(m_window->m_nScreenMode, 0);
  Command(ID_STOP);
  m_window->hasVideo = 1;
  PlayAFile();
  Command(ID_FULL_SCREEN);
  EXPECT_EQ(m_window->m_nScreenMode, 2);
  EXPECT_EQ(LastOsd(), " 画面全体化 ");
  Command(ID_ESCAPE_FULL_SCREEN);
  EXPECT_EQ(m_window->m_nScreenMode, 0);
  EXPECT_EQ(LastOsd(), " 前の画面 ");
  Command(ID_MAXIMIZE);
  EXPECT_EQ(m_window->m_nScreenMode, 1);
  EXPECT_EQ(LastOsd(), "画面最大化");
  SendMessageW(m_hwnd, WM_TOGGLE_FULL_SCREEN, 0, 0);
  EXPECT_EQ(m_window->m_nScreenMode, 2);
  SendMessageW(m_hwnd, WM_TOGGLE_FULL_SCREEN, 0, 0);
  EXPECT_EQ(m_window->m_nScreenMode, 1) << "back to the mode before full screen";
  Command(ID_PANEL_MAXIMIZE);
  EXPECT_EQ(m_window->m_nScreenMode, 0);
  Command(ID_VIEW_DOUBLE_SIZE);
  EXPECT_EQ(LastOsd(), "拡大200%");
  RECT client{};
  GetClientRect(m_hwnd, &client);
  EXPECT_EQ(m_window->VideoRect().Width(), 640);
  Command(ID_VIEW_NORMAL_SIZE);
  EXPECT_EQ(m_window->VideoRect().Width(), 320);
  EXPECT_EQ(m_window->VideoRect().Height(), 180);
}

// The framebuffer's pixels of a rectangle of the window's client area.
std::vector<DWORD> Pixels(HWND window, const RECT& rect) {
  std::vector<DWORD> pixels;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x, y, &argb);
      pixels.push_back(argb);
    }
  return pixels;
}

RECT ChildRect(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The volume knob stands out of the wedge-shaped track, over the frame's own
// picture: after a drag the frame shows the knob only where it was let go.
TEST_F(ViewingWindow, AVolumeDragLeavesNoKnobBehind) {
  PlayAFile();
  const HWND slider = m_window->VolumeSlider();
  ASSERT_TRUE(IsWindowVisible(slider));
  RECT client{};
  GetClientRect(slider, &client);
  const int y = client.bottom / 2;
  SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right * 3 / 4, y));
  SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right / 4, y));
  SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 4, y));
  Settle();
  UpdateWindow(m_hwnd);
  // The bar above the slider too: the knob is taller than the wedge's thin end.
  RECT around = ChildRect(m_hwnd, slider);
  InflateRect(&around, 4, 4);
  const std::vector<DWORD> dragged = Pixels(m_hwnd, around);
  app_test::KeepWindowPicture(m_hwnd, "volume_after_drag.png");
  InvalidateRect(m_hwnd, nullptr, TRUE);
  InvalidateRect(slider, nullptr, TRUE);
  Settle();
  UpdateWindow(m_hwnd);
  app_test::KeepWindowPicture(m_hwnd, "volume_painted_again.png");
  EXPECT_TRUE(Pixels(m_hwnd, around) == dragged) << "the frame painted again shows the slider as the drag left it";
}

// The settings loaded again while a player shows full screen or maximised
// keep that mode: the window keeps its place, the frame controls stay as the
// mode has them, and Esc brings back the normal window with its controls.
TEST_F(ViewingWindow, TheScreenModeOutlivesTheOptionSheetItsPagesAndAChannelScan) {
  PlayFirstChannel();
  const RECT normal = [&] { RECT r{}; GetWindowRect(m_hwnd, &r); return r; }();
  const HWND volume = m_window->VolumeSlider();
  ASSERT_TRUE(IsWindowVisible(volume));
  const RECT volumeAt = ChildRect(m_hwnd, volume);
  const std::vector<DWORD> volumeShown = Pixels(m_hwnd, volumeAt);
  app_test::KeepWindowPicture(m_hwnd, "screen_mode_before.png");

  const std::function<void()> paths[] = {
      [&] {
        std::thread ok = PressOnOptionSheet(IDOK);
        Command(ID_OPTIONS);
        ok.join();
      },
      [&] { EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1); },
      [&] {
        // Cancelled from inside the scan dialog's own message loop.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
          if (HWND scan = FindWindowW(kScanWindowClass, nullptr)) PostMessageW(scan, WM_COMMAND, IDCANCEL, 0);
        });
        Command(ID_CHANNEL_SCAN);
        KillTimer(nullptr, timer);
      },
  };
  const char* const pathNames[] = {"OK on the option sheet", "a page's Apply", "a channel scan"};
  struct Mode {
    UINT command;
    int screenMode;
  };
  for (const Mode mode : {Mode{ID_FULL_SCREEN, 2}, Mode{ID_MAXIMIZE, 1}}) {
    for (size_t p = 0; p < std::size(paths); ++p) {
      SCOPED_TRACE(testing::Message() << "screen mode " << mode.screenMode << ", " << pathNames[p]);
      Command(mode.command);
      ASSERT_EQ(m_window->m_nScreenMode, mode.screenMode);
      RECT inMode{};
      GetWindowRect(m_hwnd, &inMode);
      paths[p]();
      Settle();
      EXPECT_EQ(m_window->m_nScreenMode, mode.screenMode);
      RECT after{};
      GetWindowRect(m_hwnd, &after);
      EXPECT_TRUE(EqualRect(&after, &inMode));
      EXPECT_EQ(IsWindowVisible(volume) != FALSE, mode.screenMode < 2) << "the frame controls as the mode has them";
      if (p == 0 && mode.screenMode == 2) app_test::KeepWindowPicture(m_hwnd, "screen_mode_full_after_options.png");

      Command(ID_ESCAPE_FULL_SCREEN);
      EXPECT_EQ(m_window->m_nScreenMode, 0);
      GetWindowRect(m_hwnd, &after);
      EXPECT_TRUE(EqualRect(&after, &normal)) << "back at " << normal.left << "," << normal.top << " "
                                              << normal.right - normal.left << "x" << normal.bottom - normal.top;
      EXPECT_TRUE(IsWindowVisible(volume));
      EXPECT_TRUE(Pixels(m_hwnd, volumeAt) == volumeShown) << "the volume slider is painted where it was";
    }
  }
  app_test::KeepWindowPicture(m_hwnd, "screen_mode_after_esc.png");

  // The compact kind: a player without a picture keeps the bar.
  Command(ID_STOP);
  m_window->hasVideo = 0;
  PlayFirstChannel();
  Command(ID_TOGGLE_SKIN_LAYOUT);
  ASSERT_EQ(m_window->m_nLayoutKind, kLayoutCompact);
  RECT bar{};
  GetWindowRect(m_hwnd, &bar);
  for (size_t p = 0; p < std::size(paths); ++p) {
    SCOPED_TRACE(testing::Message() << "compact kind, " << pathNames[p]);
    paths[p]();
    Settle();
    EXPECT_EQ(m_window->m_nLayoutKind, kLayoutCompact);
    EXPECT_EQ(m_window->m_nScreenMode, 0);
    RECT after{};
    GetWindowRect(m_hwnd, &after);
    EXPECT_TRUE(EqualRect(&after, &bar));
  }
  app_test::KeepWindowPicture(m_hwnd, "screen_mode_compact_after_scan.png");
}

// The compact bar has no capture or channel-list button, and OK on the option
// sheet does not bring them back: the bar looks as it did.
TEST_F(ViewingWindow, TheCompactBarKeepsItsControlsAfterTheOptionSheet) {
  m_window->hasVideo = 0;
  PlayFirstChannel();
  Command(ID_TOGGLE_SKIN_LAYOUT);
  ASSERT_EQ(m_window->m_nLayoutKind, kLayoutCompact);
  const HWND capture = m_window->FrameButton(kCaptureButton)->GetSafeHwnd();
  const HWND channelList = m_window->FrameButton(kChannelListButton)->GetSafeHwnd();
  ASSERT_FALSE(IsWindowVisible(capture));
  ASSERT_FALSE(IsWindowVisible(channelList));
  RECT client{};
  GetClientRect(m_hwnd, &client);
  const std::vector<DWORD> bar = Pixels(m_hwnd, client);
  app_test::KeepWindowPicture(m_hwnd, "compact_before_options.png");

  std::thread ok = PressOnOptionSheet(IDOK);
  Command(ID_OPTIONS);
  ok.join();
  Settle();
  ASSERT_EQ(m_window->m_nLayoutKind, kLayoutCompact);
  app_test::KeepWindowPicture(m_hwnd, "compact_after_options.png");
  EXPECT_FALSE(IsWindowVisible(capture));
  EXPECT_FALSE(IsWindowVisible(channelList));
  EXPECT_TRUE(Pixels(m_hwnd, client) == bar) << "the bar as it was";
}

TEST_F(ViewingWindow, OnTopStatesExcludeEachOtherAndSurviveTheOptionSheet) {
  auto topmost = [&] { return (GetWindowLongW(m_hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  Command(ID_ALWAYS_ON_TOP);
  EXPECT_TRUE(topmost());
  Command(ID_ON_TOP_WHILE_PLAYING);
  EXPECT_FALSE(topmost());
  EXPECT_FALSE(m_window->m_bAlwaysTop);
  EXPECT_TRUE(m_window->m_bPlayTop);
  Command(ID_ALWAYS_ON_TOP);
  EXPECT_TRUE(topmost());
  EXPECT_FALSE(m_window->m_bPlayTop);

  // OK on the option sheet applies the settings again: always on top stays.
  std::thread ok = PressOnOptionSheet(IDOK);
  Command(ID_OPTIONS);
  ok.join();
  EXPECT_FALSE(m_window->m_bOptionsOpen);
  EXPECT_TRUE(m_window->m_bAlwaysTop);
  EXPECT_TRUE(topmost());
  // The sheet's own Apply does the same.
  EXPECT_EQ(SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0), 1);
  EXPECT_TRUE(topmost());
}

// An updater's information file in the program folder brings up the update
// prompt; put off for a week, the next check within the week asks nothing.
TEST_F(ViewingWindow, TheUpdateQuestionPutOffForAWeekIsNotAskedAgainWithinIt) {
  const std::string ini = PelkoToNativePath(m_window->m_strProgramFolder + u"Pelko.ini");
  int prompts = 0;
  CString message;
  auto answerNoForAWeek = [&] {
    HWND prompt = FindWindowW(u"#32770", u"アップデート");
    if (prompt == nullptr) return;
    ++prompts;
    WCHAR text[512] = {};
    GetDlgItemTextW(prompt, IDC_UPDATE_MESSAGE, text, 512);
    message = text;
    app_test::KeepWindowPicture(prompt, "update_prompt_over_window.png");
    SendMessageW(GetDlgItem(prompt, IDC_UPDATE_NOT_FOR_A_WEEK), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(prompt, IDCANCEL), BM_CLICK, 0, 0);
  };
  for (int check = 0; check < 2; ++check) {
    SCOPED_TRACE(testing::Message() << "check " << check + 1);
    std::ofstream(ini) << "[Pelko]\nversion=9.0.0.0\n";
    app_test::RunInNextMessageLoop(answerNoForAWeek);
    EXPECT_EQ(SendMessageW(m_hwnd, WM_CHECK_UPDATE, 1, 0), 1);
    Settle();
    EXPECT_EQ(prompts, 1) << "asked at the first check only";
    EXPECT_FALSE(fs::exists(ini));
  }
  EXPECT_NE(message.Find(u"9.0.0.0"), -1) << U8(message);
  EXPECT_EQ(theApp.GetProfileInt(u"Settings\\update", u"b_update_term", 0), 1u);
  EXPECT_EQ(theApp.GetProfileString(u"Settings\\update", u"update_date"), CDlgUpdate::DateAWeekAfter(_time64(nullptr)));
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());
}

TEST_F(ViewingWindow, TheTrayTakesTheTaskBarButtonAndAClickBringsTheWindowBack) {
  auto trayIcons = [] { return PelkoTrayIcons().size(); };
  const size_t before = trayIcons();
  EXPECT_TRUE(PelkoHasTaskbarTab(m_hwnd));
  Command(ID_TRAY_ICON_ONLY);
  ASSERT_NE(m_window->Tray(), nullptr);
  EXPECT_EQ(trayIcons(), before + 1);
  EXPECT_FALSE(PelkoHasTaskbarTab(m_hwnd));
  // The control panel is a top-level window too: it must not bring a button of its own.
  ASSERT_NE(m_window->m_pFullControl, nullptr);
  const HWND panel = m_window->m_pFullControl->m_hWnd;
  EXPECT_NE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_TRUE(IsWindowVisible(m_hwnd));
  // The timer takes it away once more.
  PumpUntil([] { return false; }, 200);
  EXPECT_FALSE(PelkoHasTaskbarTab(m_hwnd));

  // With the tray setting, hiding goes to the tray; the icon's click restores.
  WriteRegistryInt(u"Settings\\general", u"tray", 1);
  PlayAFile();
  m_window->Current()->state = kPlayerRunning;
  Command(ID_HIDE_TO_TRAY);
  EXPECT_EQ(m_window->Current()->state, kPlayerPaused);
  EXPECT_FALSE(IsWindowVisible(m_hwnd));
  EXPECT_TRUE(m_window->m_bHiddenToTray);
  EXPECT_FALSE(IsWindowVisible(panel));
  EXPECT_TRUE(IsIconic(panel));
  ASSERT_TRUE(PelkoClickTrayIcon(m_window->Tray()->m_hWnd, 131, WM_LBUTTONUP));
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(m_hwnd) != FALSE; }));
  EXPECT_FALSE(m_window->m_bHiddenToTray);

  // Back in the task bar: the icon goes.
  m_window->ShowInTaskbar();
  EXPECT_EQ(m_window->Tray(), nullptr);
  EXPECT_EQ(trayIcons(), before);
  EXPECT_TRUE(PelkoHasTaskbarTab(m_hwnd));
  EXPECT_EQ(GetWindowLongW(m_hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(ViewingWindow, TheScreenSaverComesBackAsItWasAfterPauseTimeShiftAndStop) {
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0);
  SystemParametersInfoW(SPI_SETPOWEROFFACTIVE, 1, nullptr, 0);
  SystemParametersInfoW(SPI_SETLOWPOWERACTIVE, 0, nullptr, 0);
  const ScreenSaverState before = ReadScreenSaver();
  const ScreenSaverState suspended{FALSE, FALSE, FALSE};

  PlayAFile();
  EXPECT_EQ(ReadScreenSaver(), suspended);
  m_window->Current()->state = kPlayerRunning;
  Command(ID_PLAY_PAUSE);
  EXPECT_EQ(ReadScreenSaver(), before);
  Command(ID_PLAY_PAUSE);
  EXPECT_EQ(ReadScreenSaver(), suspended);
  Command(ID_STOP);
  EXPECT_EQ(ReadScreenSaver(), before);

  // Time-shift: start, pause, resume, back to live, stop.
  PlayFirstChannel();
  m_window->Current()->state = kPlayerRunning;
  for (UINT id : {ID_TIMESHIFT, ID_PLAY_PAUSE, ID_PLAY_PAUSE, ID_TIMESHIFT}) Command(id);
  EXPECT_EQ(ReadScreenSaver(), suspended);
  Command(ID_STOP);
  EXPECT_EQ(ReadScreenSaver(), before);
}

TEST_F(ViewingWindow, ATunerPulledOutIsToldThenTheWindowCloses) {
  SendMessageW(m_hwnd, WM_TUNER_REMOVED, 0, 0);
  ASSERT_EQ(PelkoMessageBoxHistory().size(), 1u);
  EXPECT_EQ(PelkoUtf16ToUtf8(PelkoMessageBoxHistory()[0].text),
            "Pelkoチューナーを見つけることができません。\r\nプレーヤーを終了します。");
  EXPECT_TRUE(IsWindow(m_hwnd));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(m_hwnd); }));
}

TEST_F(ViewingWindow, CaptionsAndDualMonoReachTheSurfaceAndThePlayer) {
  PlayAFile();
  const BOOL was = m_window->m_bShowCaption;
  Command(ID_CAPTION);
  EXPECT_NE(m_window->m_bShowCaption, was);
  EXPECT_EQ(m_window->CurrentSurface()->captionsOn, m_window->m_bShowCaption ? 1 : 0);
  EXPECT_EQ(m_window->CurrentSurface()->captionMode, 2);
  Command(ID_DUAL_MONO_SUB);
  EXPECT_EQ(m_window->Current()->dualMonoMode, 2);
  EXPECT_EQ(m_window->GetCommandState().dualMonoMode, 2);
  Command(ID_FLIP_INPUT);
  EXPECT_EQ(LastOsd(), " 画面入力上下反転 : ON ");
  Command(ID_REPEAT);
  EXPECT_EQ(LastOsd(), " 繰り返し再生 : ON ");
}

TEST_F(ViewingWindow, TheDecodersPropertyPagesOpenOverTheWindowWithAPlayer) {
  EXPECT_EQ(SendMessageW(m_hwnd, WM_SHOW_SOURCE_PROPERTIES, 0, 0), 1);
  EXPECT_EQ(SendMessageW(m_hwnd, WM_SHOW_FILTER_PROPERTIES, 0, 0), 1);
  PlayAFile();
  EXPECT_EQ(SendMessageW(m_hwnd, WM_SHOW_SOURCE_PROPERTIES, 0, 0), 1);
  EXPECT_EQ(m_window->Take("player.ShowV"), (Names{"player.ShowVideoDecoderProperties"}));
  EXPECT_EQ(m_window->Current()->propertiesOwner, m_hwnd);
  EXPECT_EQ(SendMessageW(m_hwnd, WM_SHOW_FILTER_PROPERTIES, 0, 0), 1);
  EXPECT_EQ(m_window->Take("player.ShowA"), (Names{"player.ShowAudioDecoderProperties"}));
}

// ---- The station-and-title text ----

std::string Texts(CSkinScrollStatic* label) {
  CString first, second;
  label->GetTexts(first, second);
  return U8(first) + "|" + U8(second);
}

void SendTitle(HWND window, const CString& title) {
  EXPECT_EQ(SendMessageW(window, WM_SET_PROGRAM_TITLE, reinterpret_cast<WPARAM>(title.GetString()), 0), 1);
}

TEST_F(ViewingWindow, TheStationAndTitleFollowTheChannelItsProgrammesAFileAndTheStop) {
  CSkinScrollStatic* frame = m_window->StationTitleLabel();
  CSkinScrollStatic* noPicture = m_window->NoPictureLabel();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(noPicture, nullptr);
  ASSERT_NE(m_window->m_pFullControl, nullptr);
  auto* panel = dynamic_cast<CSkinScrollStatic*>(m_window->m_pFullControl->Control(kStationTitleText));
  ASSERT_NE(panel, nullptr);

  m_window->hasVideo = 0;  // radio: the no-picture text shows over the picture area
  PlayFirstChannel();
  EXPECT_EQ(Texts(frame), "局0|");
  EXPECT_EQ(Texts(panel), "局0|");
  EXPECT_EQ(Texts(noPicture), "局0|");
  EXPECT_TRUE(IsWindowVisible(noPicture->m_hWnd));
  SendTitle(m_hwnd, u"ニュース7");
  for (CSkinScrollStatic* label : {frame, panel, noPicture}) EXPECT_EQ(Texts(label), "局0|ニュース7");
  // A recording's header and file name take the station the frame shows.
  EXPECT_EQ(U8(m_window->ShownStation()), "局0");

  // Time-shift empties the no-picture text and a new programme leaves it empty.
  Command(ID_TIMESHIFT);
  EXPECT_EQ(Texts(noPicture), "|");
  SendTitle(m_hwnd, u"天気");
  EXPECT_EQ(Texts(frame), "局0|天気");
  EXPECT_EQ(Texts(noPicture), "|");
  Command(ID_TIMESHIFT);

  // A file shows its name alone, whatever programme comes; the next file its own.
  m_window->hasVideo = 1;
  File("a.ksv");
  File("b.ksv");
  Drop({"a.ksv", "b.ksv"});
  EXPECT_EQ(Texts(frame), "a.ksv|");
  EXPECT_EQ(Texts(panel), "a.ksv|");
  SendTitle(m_hwnd, u"天気");
  EXPECT_EQ(Texts(frame), "a.ksv|");
  EXPECT_TRUE(m_window->PlayPlaylistNext());
  EXPECT_EQ(Texts(frame), "b.ksv|");

  // Stopped: nothing is named.
  Command(ID_STOP);
  for (CSkinScrollStatic* label : {frame, panel, noPicture}) EXPECT_EQ(Texts(label), "|");
}


TEST_F(ViewingWindow, ARecordingsHeaderNamesTheStationTheFrameShows) {
  PlayFirstChannel();
  m_window->SetStationTitleTexts(u"局0・東京", u"ニュース7");
  Command(ID_RECORD);
  const std::string path = PelkoToNativePath(m_window->m_strRecordingPath);
  ASSERT_FALSE(path.empty());
  {  // the source filter's part: the file with its free header area
    std::ofstream file(path, std::ios::binary);
    file << std::string(400 + 188, '\0');
  }
  Command(ID_RECORD_STOP);
  std::ifstream file(path, std::ios::binary);
  std::string bytes(400, '\0');
  file.read(bytes.data(), 400);
  const std::u16string header(reinterpret_cast<const char16_t*>(bytes.data()), 200);
  EXPECT_NE(header.find(u"station:局0・東京\n"), std::u16string::npos) << PelkoUtf16ToUtf8(header.c_str());
}

// The label's place in its parent's client area.
CRect PlaceOf(CWnd* label) {
  CRect place;
  label->GetWindowRect(&place);
  MapWindowPoints(nullptr, label->GetParent()->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

size_t Count(const std::vector<COLORREF>& pixels, COLORREF colour) {
  return size_t(std::count(pixels.begin(), pixels.end(), colour));
}

// The window's pixel at a client point as a COLORREF.
COLORREF ClientPixel(HWND window, int x, int y) {
  DWORD argb = 0;
  if (!PelkoFramebufferPixel(window, x, y, &argb)) return CLR_INVALID;
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// The pixels of the label's place on the window, row by row.
std::vector<COLORREF> PixelsUnder(HWND window, const CRect& place) {
  UpdateWindow(window);
  std::vector<COLORREF> pixels;
  for (int y = place.top; y < place.bottom; ++y)
    for (int x = place.left; x < place.right; ++x) pixels.push_back(ClientPixel(window, x, y));
  return pixels;
}

// How far the picture in the place moved left from before to after: the
// smallest shift that lines every column up again, -1 for none.
int ShiftLeft(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, const CRect& place) {
  const int W = place.Width(), H = place.Height();
  for (int d = 1; d < W; ++d) {
    bool same = true;
    for (int y = 0; y < H && same; ++y)
      for (int x = 0; x + d < W && same; ++x) same = after[size_t(y) * W + x] == before[size_t(y) * W + x + d];
    if (same) return d;
  }
  return -1;
}

// The leftmost column of the place holding a pixel of the colour, -1 without one.
int LeftmostColumn(const std::vector<COLORREF>& pixels, const CRect& place, COLORREF colour) {
  int left = -1;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] == colour) {
      const int x = int(i % place.Width());
      if (left < 0 || x < left) left = x;
    }
  return left;
}

TEST_F(ViewingWindow, TheStationAndTitleLieOnTheBarAndALongTitleRunsAfterTwoSeconds) {
  constexpr COLORREF kStation = RGB(0xB7, 0xB7, 0xB7), kTitle = RGB(0x9D, 0xCE, 0x51);
  // The text sits right of the play button, which live television hides while it plays.
  PlayFirstChannel();
  Command(ID_VIEW_DOUBLE_SIZE);
  CSkinScrollStatic* frame = m_window->StationTitleLabel();
  EXPECT_FALSE(IsWindowVisible(frame->m_hWnd));
  // A file shows it, once the window is wider than the bar's two end pieces.
  PlayAFile();
  Command(ID_VIEW_NORMAL_SIZE);
  EXPECT_FALSE(IsWindowVisible(frame->m_hWnd));
  // The pointer coming in names the file only where the text does not.
  auto namedOnEntry = [&] {
    m_window->CurrentSurface()->osd.clear();
    SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0);  // the name is due again
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    return LastOsd() == "movie.ksv";
  };
  EXPECT_TRUE(namedOnEntry());
  Command(ID_VIEW_DOUBLE_SIZE);
  ASSERT_TRUE(IsWindowVisible(frame->m_hWnd));
  EXPECT_FALSE(namedOnEntry());
  CRect place;
  GetWindowRect(frame->m_hWnd, &place);
  MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&place), 2);
  CRect client;
  GetClientRect(m_hwnd, &client);
  EXPECT_EQ(place, CRect(339, client.Height() - 31, client.Width() - 20, client.Height() - 19));

  // Without texts the label is the bar itself.
  frame->ShowWindow(SW_HIDE);
  InvalidateRect(m_hwnd, nullptr, FALSE);
  Settle();
  const std::vector<COLORREF> bar = PixelsUnder(m_hwnd, place);
  frame->ShowWindow(SW_SHOW);
  m_window->SetStationTitleTexts(CString(), CString());
  Settle();
  EXPECT_EQ(PixelsUnder(m_hwnd, place), bar) << "the label lies on the bar painted under it";
  m_window->SetStationTitleTexts(u"局0", u"ニュース7");
  Settle();
  const std::vector<COLORREF> named = PixelsUnder(m_hwnd, place);
  const std::string shot = (fs::temp_directory_path() / "station-title.png").string();
  EXPECT_TRUE(PelkoSaveWindowImage(m_hwnd, PelkoUtf8ToUtf16(shot).c_str()));
  // The station in grey, then the title in green, on the bar as it was painted.
  const int station = LeftmostColumn(named, place, kStation), title = LeftmostColumn(named, place, kTitle);
  EXPECT_GE(station, 0);
  EXPECT_LE(station, 2);
  EXPECT_GT(title, station + 10);
  int rightmostChanged = -1;
  for (size_t i = 0; i < bar.size(); ++i)
    if (bar[i] != named[i]) rightmostChanged = std::max(rightmostChanged, int(i % place.Width()));
  EXPECT_GT(rightmostChanged, title);
  EXPECT_LT(rightmostChanged, place.Width() / 2) << "the bar shows through right of the texts";

  // A title too long for the room waits two seconds, then runs left two pixels a tick.
  PelkoSetClockSpeed(4);
  m_window->SetStationTitleTexts(u"局0", u"とても長い番組の題名がここに続いてなかなか終わらないのでこの幅には収まらない");
  Settle();
  const std::vector<COLORREF> first = PixelsUnder(m_hwnd, place);
  PumpUntil([] { return false; }, 100);  // 0.4 s on the window's clock
  EXPECT_EQ(PixelsUnder(m_hwnd, place), first) << "still within the two seconds";
  PumpUntil([] { return false; }, 700);
  const int moved = ShiftLeft(first, PixelsUnder(m_hwnd, place), place);
  PelkoSetClockSpeed(1);
  EXPECT_GE(moved, 4);
  EXPECT_EQ(moved % 2, 0);

}


TEST_F(ViewingWindow, RadiosNoPictureTextAndThePanelsCopyShowOnTheirGrounds) {
  constexpr COLORREF kStation = RGB(0xB7, 0xB7, 0xB7), kTitle = RGB(0x9D, 0xCE, 0x51);
  // Radio: the station and programme over the black picture area, both in green.
  m_window->hasVideo = 0;
  PlayFirstChannel();
  SendTitle(m_hwnd, u"ニュース7");
  Settle();
  CSkinScrollStatic* noPicture = m_window->NoPictureLabel();
  ASSERT_TRUE(IsWindowVisible(noPicture->m_hWnd));
  const CRect place = PlaceOf(noPicture);
  CRect client;
  GetClientRect(m_hwnd, &client);
  EXPECT_EQ(place.left, 13);
  EXPECT_EQ(place.bottom, client.Height() - 62);
  EXPECT_EQ(place.Height(), 20);
  const std::vector<COLORREF> radio = PixelsUnder(m_hwnd, place);
  EXPECT_GT(Count(radio, kTitle), 20u);
  EXPECT_EQ(radio.back(), RGB(0, 0, 0)) << "black right of the texts";
  const std::string radioShot = (fs::temp_directory_path() / "no-picture-text.png").string();
  EXPECT_TRUE(PelkoSaveWindowImage(m_hwnd, PelkoUtf8ToUtf16(radioShot).c_str()));
  // Radio goes down to the compact bar, which keeps the text above its seek slider.
  Command(ID_TOGGLE_SKIN_LAYOUT);
  ASSERT_EQ(m_window->m_nLayoutKind, kLayoutCompact);
  // The bar's right piece takes 302 pixels: a wider bar than the window was gives the text room.
  SetWindowPos(m_hwnd, nullptr, 0, 0, 600, 32, SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  CSkinScrollStatic* frame = m_window->StationTitleLabel();
  ASSERT_TRUE(IsWindowVisible(frame->m_hWnd));
  GetClientRect(m_hwnd, &client);
  const CRect compact = PlaceOf(frame);
  EXPECT_EQ(compact, CRect(45, 5, client.Width() - 306, 17));
  EXPECT_GT(Count(PixelsUnder(m_hwnd, compact), kTitle), 10u);
  const std::string compactShot = (fs::temp_directory_path() / "station-title-compact.png").string();
  EXPECT_TRUE(PelkoSaveWindowImage(m_hwnd, PelkoUtf8ToUtf16(compactShot).c_str()));
  Command(ID_TOGGLE_SKIN_LAYOUT);
  Command(ID_STOP);
  EXPECT_FALSE(IsWindowVisible(noPicture->m_hWnd));

  // Full screen: the panel names the file on its own bar.
  m_window->hasVideo = 1;
  PlayAFile();
  Command(ID_FULL_SCREEN);
  ASSERT_EQ(m_window->m_nScreenMode, 2);
  m_window->ShowControlPanel(1);
  Settle();
  CFullControl* panel = m_window->m_pFullControl.get();
  CWnd* label = panel->Control(kStationTitleText);
  ASSERT_TRUE(IsWindowVisible(label->m_hWnd));
  const CRect panelPlace = PlaceOf(label);
  const std::vector<COLORREF> named = PixelsUnder(panel->m_hWnd, panelPlace);
  EXPECT_GT(Count(named, kStation), 3u);
  EXPECT_EQ(Count(named, kTitle), 0u) << "a file has no programme title";
  const std::string panelShot = (fs::temp_directory_path() / "panel-station-title.png").string();
  EXPECT_TRUE(PelkoSaveWindowImage(panel->m_hWnd, PelkoUtf8ToUtf16(panelShot).c_str()));
  Command(ID_ESCAPE_FULL_SCREEN);
}

}  // namespace
