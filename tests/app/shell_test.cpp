// The main window's life on the simulated tuner: creation, the tuner pulled
// out and plugged back, the lists written on closing, the command line, the
// copy-data hand-over, and the application's own services.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "AboutDlg.h"
#include "Darv_1Seg.h"
#include "SkinResources.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "dialogs_scan_ids.h"
#include "first_start_support.h"
#include "display/framebuffer.h"
#include "kernel/clock.h"
#include "shell_test_support.h"
#include "test_support.h"

using namespace shell_test;
using foundation_test::ReadBytes;

namespace {

// The macro is expanded where it is used, so each table row carries its own source line and a
// failure can name the row.
#define ROW __LINE__

// The expected boxes are written as caption, colon and text. They are compared as whole strings,
// so a change of wording or line break in the program has to be repeated here.
const char kTunerMissing[] = "Pelko: Pelko 受信機をオープンすることができません。";
const char kTunerRemoved[] = "Pelko: Pelkoチューナーを見つけることができません。\r\nプレーヤーを終了します。";
const char kAskScan[] = "Pelko: スキャンチャンネルがないです, 今 チャンネルをスキャンなさいますか?";

// The boxes shown besides the scan question a start without channels asks first.
std::vector<std::string> BoxesBesidesTheScanQuestion() {
  // Taking the boxes also empties the record, so a second call returns only what was shown since
  // the first.
  std::vector<std::string> boxes = TakeMessageBoxes();
  // Only an exact match is removed. Any other box stays in the result, so callers that expect an
  // empty list notice it.
  std::erase(boxes, std::string(kAskScan));
  return boxes;
}

// Turns a path as the program holds it into one the test can open: backslashes become slashes and
// a drive prefix is dropped, so "C:\home\a.ksr" becomes "/home/a.ksr". Replacing byte by byte is
// sound in UTF-8, where the bytes of a multi-byte character never equal a backslash.
std::string Native(const CString& windowsPath) {
  std::string path = PelkoUtf16ToUtf8((const WCHAR*)windowsPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() > 1 && path[1] == ':') path = path.substr(2);
  return path;
}

// All reservations lie on 5 January 2009, the day to which the list test sets the clock; callers
// choose only the times. A reservation that crosses midnight cannot be made with this helper.
CChannelItem Reservation(const WCHAR* station, int channel, int startHour, int startMinute, int endHour, int endMinute) {
  CChannelItem item;
  item.kind = u"Video";
  item.station = station;
  item.channel = channel;
  item.SetStart(2009, 1, 5, startHour, startMinute);
  item.SetEnd(2009, 1, 5, endHour, endMinute);
  return item;
}

// What was moved aside from a path unread.
std::vector<std::filesystem::path> MovedAside(const std::string& path) {
  std::vector<std::filesystem::path> found;
  // For "Pelko.ksr" this gives "Pelko.ksr.unread-", and whatever follows the prefix is ignored.
  // The folder must exist, since the directory iterator throws otherwise.
  const std::string prefix = std::filesystem::path(path).filename().string() + ".unread-";
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

std::string Fixture(const char* name) { return ReadBytes(std::string(APP_FIXTURES) + "/" + name); }

// Gives each test a tuner that is plugged in and an empty record of boxes, and closes a window the
// test left open.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The first argument says whether the tuner is there, the second whether the windows are told
    // of the change. Here it is put in place silently.
    PelkoTunerSetPresence(true, false);
    // Drops boxes left over from an earlier test, which would otherwise be counted in this one.
    TakeMessageBoxes();
  }
  void TearDown() override {
    // A failed assertion returns from the test before its own ClosePlayer, and the next test must
    // not start with that window still open. Tests that have closed the player already leave no
    // handle and skip this.
    if (App().GetMainWndHandle() != nullptr) ClosePlayer();
    PelkoTunerSetPresence(true, false);
  }
};

TEST_F(MainWindow, OpensTheTunerInAPopupOfItsClassAndClosesCleanly) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  // Kept apart from the object, because the checks after closing need the handle when the window
  // object may no longer be used.
  const HWND hwnd = window->m_hWnd;
  EXPECT_EQ(FindWindowW(u"Pelko_1Seg", nullptr), hwnd);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  const DWORD style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
  // The mask compares only the three expected bits; other style bits may be set as well.
  EXPECT_EQ((DWORD)GetWindowLongW(hwnd, GWL_STYLE) & style, style);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  // A 320 x 240 picture inside the skin: borders 3 + 3 and the 15-pixel
  // channel-list strip, title bar 23 and control bar 62.
  EXPECT_EQ(rect.right - rect.left, 320 + 21);
  EXPECT_EQ(rect.bottom - rect.top, 240 + 85);
  WCHAR title[16] = {};
  GetWindowTextW(hwnd, title, 16);
  EXPECT_EQ(CString(title), CString(u"Pelko"));
  // The tuner is opened by the start itself; the test never opens it.
  EXPECT_TRUE(DMB_isOpened(0));
  EXPECT_EQ(App().m_bMainWndReady, 1);

  ClosePlayer();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(FindWindowW(u"Pelko_1Seg", nullptr), nullptr);
  EXPECT_FALSE(DMB_isOpened(0));
  EXPECT_EQ(App().GetMainWndHandle(), nullptr);
  EXPECT_TRUE(BoxesBesidesTheScanQuestion().empty());
}

TEST_F(MainWindow, WithoutTheTunerTellsTheUserAndLeavesNoWindow) {
  PelkoTunerSetPresence(false, false);
  EXPECT_EQ(StartPlayer(), nullptr);
  EXPECT_EQ(FindWindowW(u"Pelko_1Seg", nullptr), nullptr);
  // The unfiltered record is used here, so the test also shows that a start without a tuner ends
  // before the scan question is asked.
  EXPECT_EQ(TakeMessageBoxes(), std::vector<std::string>{kTunerMissing});
  // Nothing of the failed start stays registered: a later window hears of the tuner again.
  PelkoTunerSetPresence(true, false);
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  // This time the windows are told, and the new window has to react by closing.
  ASSERT_TRUE(PelkoTunerSetPresence(false, true));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  // The window has closed by itself, so there is none left for ClosePlayer, and the test ends the
  // application directly.
  App().ExitInstance();
}

TEST_F(MainWindow, TunerPulledOutClosesItAndTellsTheUserOnce) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  // The removal is announced; the assertion stops the test here if that fails, since the wait
  // below would then be pointless.
  ASSERT_TRUE(PelkoTunerSetPresence(false, true));
  // The tuner closes, the user is told, and the told player closes.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_FALSE(DMB_isOpened(0));
  // Comparing with a list of one entry also catches a second notice for the same removal.
  EXPECT_EQ(BoxesBesidesTheScanQuestion(), std::vector<std::string>{kTunerRemoved});
  App().ExitInstance();
}

TEST_F(MainWindow, TunerPluggedBackIsOpenedWithoutAWord) {
  PelkoSetClockSpeed(20);  // the settling second after the open
  ASSERT_NE(StartPlayer(), nullptr);
  // Gone while nobody looked: the tuner is closed without a notice.
  PelkoTunerSetPresence(false, false);
  // Closed by the test, because the window was not told of the removal. The check below can then
  // become true only if the program opens the tuner again.
  DMB_CloseDevice(nullptr, 0);
  ASSERT_TRUE(PelkoTunerSetPresence(true, true));
  EXPECT_TRUE(PumpUntil([] { return DMB_isOpened(0) != FALSE; }));
  PelkoSetClockSpeed(1);
  EXPECT_TRUE(BoxesBesidesTheScanQuestion().empty());
  EXPECT_NE(App().GetMainWndHandle(), nullptr);
}

TEST_F(MainWindow, RemovalNoticeWhileTheTunerIsThereChangesNothing) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  // A volume, not the tuner: Windows sends the same removal message for other devices, so the
  // program has to look whether its tuner is still there before it closes.
  DEV_BROADCAST_HDR other{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_VOLUME, 0};
  window->SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&other));
  // The condition never becomes true, so messages are handled for the full 100 milliseconds. A
  // wrongly posted close would take effect in that time and fail the checks below.
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(DMB_isOpened(0));
  EXPECT_TRUE(IsWindow(window->m_hWnd));
  EXPECT_TRUE(BoxesBesidesTheScanQuestion().empty());
}

TEST_F(MainWindow, ClosingDuringAScanCancelsTheScanFirst) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  // A stand-in of the scan dialog that notes whether the tuner was still open when it was cancelled.
  static int cancelsWithTunerOpen;
  // A static keeps its value when the test is repeated in one process, so it is reset here.
  cancelsWithTunerOpen = 0;
  WNDCLASSW scanClass{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"Pelko_1Seg_Search", &scanClass));
  static WNDPROC dialogProc;
  // The original procedure is kept so that the replacement can pass each message on and the dialog
  // still behaves as usual.
  dialogProc = scanClass.lpfnWndProc;
  HWND scan = CreateWindowExW(0, u"Pelko_1Seg_Search", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(scan, nullptr);
  // The plus sign turns the lambda into a function pointer, which the cast to LONG_PTR needs.
  SetWindowLongPtrW(scan, GWLP_WNDPROC, (LONG_PTR) + [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Counts a cancel only while the tuner is open. If the tuner were closed first the count would
    // stay 0, and a second cancel would make it 2.
    if (message == WM_COMMAND && wParam == IDCANCEL && DMB_isOpened(0)) ++cancelsWithTunerOpen;
    return CallWindowProcW(dialogProc, hwnd, message, wParam, lParam);
  });
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(cancelsWithTunerOpen, 1) << "the scan is cancelled, and has ended, before the tuner closes";
  DestroyWindow(scan);
  App().ExitInstance();
  PumpUntil([] { return false; }, 0);
}

TEST_F(MainWindow, WritesTheListsOnClosingAndReadsThemBack) {
  // The fixtures' reservations lie ahead of this clock.
  PelkoSetClockEpoch(1231110000000LL);  // 2009-01-05 08:00 JST
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  window->m_reservations.RemoveAll();
  window->m_reservations.AddTail(Reservation(u"ＮＨＫ総合・東京", 0, 9, 0, 9, 30));
  // An equals sign and a space inside a station name must not disturb the list file.
  window->m_reservations.AddTail(Reservation(u"A=B テレビ", 12, 10, 5, 11, 0));
  window->ClearPlaylist();
  // Japanese text, spaces, three file extensions and a second drive letter are covered by these
  // three paths.
  for (const WCHAR* path : {u"C:\\録画\\ＮＨＫ総合_20090105_09_00_00.ksv", u"C:\\My Music\\song one.mp2", u"D:\\video clip.mpg"})
    window->AddPlaylistPath(path);
  window->m_nVolume = 17;
  // Both paths are taken before the player closes, while the window object can still be asked. The
  // reservations belong to the data folder and the play list to the program folder.
  const std::string reservations = Native(window->m_strDataFolder + u"Pelko.ksr");
  const std::string playlist = Native(window->m_strProgramFolder + u"Pelko.ksp");
  ClosePlayer();

  // Compared byte for byte, so encoding, line ends and order are part of the expected format.
  EXPECT_EQ(ReadBytes(reservations), Fixture("reservations.ksr"));
  EXPECT_EQ(ReadBytes(playlist), Fixture("playlist.ksp"));

  window = StartPlayer();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->m_reservations.GetCount(), 2);
  EXPECT_EQ(window->m_playlist.GetCount(), 3);
  EXPECT_EQ(window->m_nVolume, 17);
  ClosePlayer();
  // Returns the clock to the real time in milliseconds, so that later tests do not run in 2009.
  PelkoSetClockEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count());
  // Removed so that the next start does not load these three entries.
  std::filesystem::remove(playlist);
}

TEST_F(MainWindow, DataFolderIsPelkoInTheDocumentsFolder) {
  const std::string documents = std::getenv("XDG_DOCUMENTS_DIR");
  // The documents folder is given once without and once with a slash at its end; both must lead to
  // the same data folder with a single slash between the names.
  struct Row {
    int line;
    std::string documentsDir;
  } rows[] = {{ROW, documents}, {ROW, documents + "/"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    setenv("XDG_DOCUMENTS_DIR", row.documentsDir.c_str(), 1);
    CMenuWnd* window = StartPlayer();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Native(window->m_strDataFolder), documents + "/Pelko/");
    EXPECT_TRUE(std::filesystem::is_directory(documents + "/Pelko"));
    ClosePlayer();
  }
  // The variable belongs to the whole process, so later tests depend on the old value being
  // restored.
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
}

TEST_F(MainWindow, CarriesOutTheCommandLine) {
  // The field play tells whether a play command is posted; imports and opens are the paths the
  // test application notes. The rows show that the switch is case-sensitive, that a path after
  // /INSTANT is opened without the command being posted, and that quotes are stripped while spaces
  // inside them stay.
  struct Row {
    int line;
    const WCHAR* commandLine;
    bool play;
    std::vector<CString> imports;
    std::vector<CString> opens;
  } rows[] = {
      {ROW, u"", false, {}, {}},
      {ROW, u"/INSTANT", true, {}, {}},
      {ROW, u"/instant", false, {}, {}},
      {ROW, u"/INSTANT x", false, {}, {u"x"}},
      {ROW, u"/iEPG f", false, {u"f"}, {}},
      {ROW, u"/iEPG \"C:\\番組 表.tvpid\"", false, {u"C:\\番組 表.tvpid"}, {}},
      {ROW, u"\"C:\\My Videos\\a.ksv\"", false, {}, {u"C:\\My Videos\\a.ksv"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    CMenuWnd* window = StartPlayer(row.commandLine);
    ASSERT_NE(window, nullptr);
    MSG msg{};
    // The command is taken from the queue before any message loop runs, so the test sees the
    // request without playback being started.
    const bool posted = PeekMessageW(&msg, window->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE) && msg.wParam == ID_PLAY;
    EXPECT_EQ(posted, row.play);
    EXPECT_EQ(App().imports, row.imports);
    EXPECT_EQ(App().opens, row.opens);
    ClosePlayer();
  }
}

// Linux paths begin with the switches' sign: one that names a file or folder is a path.
TEST_F(MainWindow, TakesAnAbsolutePathOfThisSystemAsAPath) {
  ScratchFolder folder;
  // The files must exist, because only a name that is found on disk is taken as a path rather than
  // as a switch.
  folder.Write("rec.ksv", "");
  folder.Write("x.tvpi", "");
  const CString recording = PelkoUtf8ToUtf16(folder.Native("rec.ksv")).c_str();
  const CString iepg = PelkoUtf8ToUtf16(folder.Native("x.tvpi")).c_str();
  // The folder itself, given without a file name.
  const CString here = PelkoUtf8ToUtf16(folder.Native()).c_str();
  struct Row {
    int line;
    CString commandLine;
    std::vector<CString> imports;
    std::vector<CString> opens;
  } rows[] = {
      {ROW, recording, {}, {recording}},
      {ROW, here, {}, {here}},
      {ROW, u"/iEPG " + iepg, {iepg}, {}},
      {ROW, u"/INSTANT " + recording, {}, {recording}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ASSERT_NE(StartPlayer(row.commandLine), nullptr);
    EXPECT_EQ(App().imports, row.imports);
    EXPECT_EQ(App().opens, row.opens);
    ClosePlayer();
  }
}

// Reservations kept in a fifo nobody writes, or in a link to an endless
// device, a play list and an iEPG file of either kind: each is left unread
// with one message, and the window goes on.
TEST_F(MainWindow, FifosAndEndlessDevicesAreLeftUnreadWithOneMessageEach) {
  ScratchFolder folder;
  const std::string reservations = std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko/Pelko.ksr";
  // This test may be the first to run, before any start has made the data folder.
  std::filesystem::create_directories(std::filesystem::path(reservations).parent_path());
  for (const char* kind : {"fifo", "zero"}) {
    SCOPED_TRACE(kind);
    // Puts a fifo or a link to /dev/zero at the path, removing what the previous round left there.
    // An assertion that fails in here returns only from the lambda, not from the test.
    const auto make = [&](const std::string& path, bool fifo) {
      std::filesystem::remove(path);
      if (fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      } else {
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
      }
    };
    const bool fifo = std::string(kind) == "fifo";
    make(reservations, fifo);
    make(folder.Native("list.m3u"), fifo);
    // Two links to the one device would be one list, read (and named) once.
    make(folder.Native("list.pls"), !fifo);
    make(folder.Native("x.tvpi"), fifo);
    // Opening a fifo for reading normally waits for a writer, and /dev/zero never reaches an end.
    // That the start returns at all is therefore part of what is tested.
    CMenuWnd* window = StartPlayer();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> boxes = BoxesBesidesTheScanQuestion();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Pelko.ksr"), std::string::npos);
    EXPECT_TRUE(window->m_reservations.IsEmpty());

    // The qualified name calls CMenuWnd's own function and passes by any override in the test
    // window, so the file is really looked at and not just noted.
    window->CMenuWnd::OpenCommandLinePath(PelkoUtf8ToUtf16(folder.Native("list.m3u")).c_str());
    boxes = BoxesBesidesTheScanQuestion();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("list.m3u"), std::string::npos);
    CStringList lists;
    lists.AddTail(PelkoUtf8ToUtf16(folder.Native("list.m3u")).c_str());
    lists.AddTail(PelkoUtf8ToUtf16(folder.Native("list.pls")).c_str());
    window->AddPathsToPlaylist(lists, -1);
    boxes = BoxesBesidesTheScanQuestion();
    ASSERT_EQ(boxes.size(), 1u) << "both lists named in one message";
    EXPECT_NE(boxes[0].find("list.m3u"), std::string::npos);
    EXPECT_NE(boxes[0].find("list.pls"), std::string::npos);

    // Called with the qualified name for the same reason as the play list above.
    window->CMenuWnd::ImportIepgFile(PelkoUtf8ToUtf16(folder.Native("x.tvpi")).c_str());
    boxes = BoxesBesidesTheScanQuestion();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("x.tvpi"), std::string::npos);
    EXPECT_TRUE(window->m_reservations.IsEmpty());
    EXPECT_TRUE(IsWindow(window->m_hWnd));
    ClosePlayer();
    // Exactly one file is set aside in each round. It is removed at once so that the next round
    // counts from none again.
    EXPECT_EQ(MovedAside(reservations).size(), 1u);
    for (const std::filesystem::path& aside : MovedAside(reservations)) std::filesystem::remove(aside);
  }
  std::filesystem::remove(reservations);
}

// Settings cut off inside a line are damage: the user hears of it at the
// start, as of a damaged list file, and the file as found is kept.
TEST_F(MainWindow, SettingsCutOffInsideALineAreToldAtTheStart) {
  // Starting and closing once makes sure that a settings file with values exists to be cut.
  ASSERT_NE(StartPlayer(), nullptr);
  ClosePlayer();
  const std::string hive = std::string(std::getenv("XDG_CONFIG_HOME")) + "/pelko/user.reg";
  std::string text = ReadBytes(hive);
  const size_t value = text.rfind("=dword:");
  ASSERT_NE(value, std::string::npos);
  // The search text has seven characters, so nine keeps two of the digits after it:
  // "=dword:00000028" ends as "=dword:00".
  text.resize(value + 9);
  {
    // The stream is a temporary that closes at the end of the statement, so the whole text is in
    // the file before the rename puts it in place of the settings.
    std::ofstream(hive + ".cut", std::ios::binary) << text;
  }
  std::filesystem::rename(hive + ".cut", hive);

  ASSERT_NE(StartPlayer(), nullptr);
  const std::vector<std::string> boxes = BoxesBesidesTheScanQuestion();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("user.reg"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("user.reg.damaged-"), std::string::npos) << "names the kept file: " << boxes[0];
  ClosePlayer();
  // Removes the kept copies so that they do not pile up in the folder the other tests share.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(hive).parent_path()))
    if (entry.path().filename().string().rfind("user.reg.damaged-", 0) == 0) std::filesystem::remove(entry.path());
}

TEST_F(MainWindow, TakesOnlyWellFormedCopyData) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  const WCHAR name[] = u"番組.tvpid";
  // The size includes the closing NUL: eight characters and the NUL make 18 bytes. One byte less
  // is 17, which cannot be whole UTF-16 units.
  const DWORD whole = sizeof name;
  const WCHAR unterminated[] = {u'a', u'b', u'c', u'd'};
  // The number 0x400 hands over a file to import. The last row gives an even size, so it has to be
  // refused for its length, and before the text is read, because only 18 bytes really exist.
  struct Row {
    int line;
    ULONG_PTR number;
    const void* data;
    DWORD bytes;
    bool taken;
  } rows[] = {
      {ROW, 0x400, name, whole, true},
      {ROW, 0x400, name, whole - 1, false},              // odd
      {ROW, 0x400, unterminated, sizeof unterminated, false},  // no NUL inside
      {ROW, 0x400, name, 0, false},
      {ROW, 0x400, nullptr, whole, false},
      {ROW, 0x400, name, 0x7FFFFFFE, false},  // beyond any path
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // Cleared for each row, since all rows use the same window and the same record.
    App().imports.clear();
    COPYDATASTRUCT data{row.number, row.bytes, const_cast<void*>(row.data)};
    window->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    // The import, with its dialog, runs after the request has returned.
    EXPECT_TRUE(App().imports.empty());
    // An accepted request ends the wait as soon as the import arrives, within two seconds. A
    // refused one is given 100 milliseconds in which nothing may happen.
    PumpUntil([] { return !App().imports.empty(); }, row.taken ? 2000 : 100);
    EXPECT_EQ(App().imports.size(), row.taken ? 1u : 0u);
    if (row.taken) {
      EXPECT_EQ(App().imports[0], CString(name));
    }
  }
}

TEST_F(MainWindow, OpensAPathHandedOverOnlyTwoSecondsAfterTheLast) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  const WCHAR path[] = u"C:\\a.ksv";
  // With the number 0 the text is a path to open, not a file to import.
  COPYDATASTRUCT data{0, sizeof path, const_cast<WCHAR*>(path)};
  // The last opening is set to this moment, so the first request comes too soon and is dropped.
  App().m_dwLastOpenTick = GetTickCount();
  window->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  // Now the last opening lies 2001 milliseconds back, just past the limit, without the test having
  // to wait. The subtraction is unsigned and also holds when the tick count has wrapped.
  App().m_dwLastOpenTick = GetTickCount() - 2001;
  window->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  // Opened after the request has returned (it may come inside a stop), once.
  EXPECT_TRUE(App().opens.empty());
  PumpUntil([] { return !App().opens.empty(); }, 2000);
  // One entry only: the request that came too soon must not be carried out later either.
  EXPECT_EQ(App().opens, std::vector<CString>{path});
}

TEST(Application, OffersTheProgramsServices) {
  CString text;
  // Starting from -1 shows whether each number was really written, since 0 is one of the expected
  // values.
  int a = -1, b = -1, c = -1, d = -1;
  // This test program has no version block.
  EXPECT_EQ(App().GetVersionNumbers(text, &a, &b, &c, &d), CString(u"2, 1, 4, 0"));
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{2, 1, 4, 0}));
  EXPECT_EQ(CQuarnApp::GetProgramFolder().Right(1), CString(u"\\"));

  WCHAR filter[MAX_PATH] = {};
  CQuarnApp::GetOpenFileFilter(filter);
  EXPECT_EQ(CString(filter), CString(u"再生可能なすべてのメディアファイル(*.ksv)"));
  // The filter holds pairs of strings separated by NULs, so the pattern begins one character after
  // the end of the description.
  EXPECT_EQ(CString(filter + wcslen(filter) + 1), CString(u"*.ksv;*.mp2;"));

  PelkoTunerSetPresence(true, false);
  ASSERT_NE(StartPlayer(), nullptr);
  WCHAR skinIni[MAX_PATH] = {};
  App().GetSkinIniPath(skinIni);
  // The part after the last backslash, which is the file name alone.
  const CString name = CString(skinIni).Mid(CString(skinIni).ReverseFind(u'\\') + 1);
  EXPECT_EQ(name.Left(3), CString(u"sk_"));
  DWORD size = 0;
  const void* resource = LockResourceData(311, u"INI", &size);
  ASSERT_NE(resource, nullptr);
  // The skin file on disk must be an exact copy of the program's INI resource 311.
  EXPECT_EQ(ReadBytes(Native(skinIni)), std::string(static_cast<const char*>(resource), size));
  EXPECT_NE(App().m_hCaptionFont, nullptr) << "DARVOLT ISDB-T installed while running";
  EXPECT_EQ(CString(g_szDefaultFontFace), CString(u"MS PGothic"));

  // The font thread lists the installed faces, the mapped Windows ones among them.
  ASSERT_TRUE(PumpUntil([] { return App().m_fonts.MapIfReady() != nullptr; }));
  void* record = nullptr;
  EXPECT_TRUE(App().m_fonts.MapIfReady()->Lookup(u"MS PGothic", record));

  ClosePlayer();
  // The skin file lasts only as long as the player runs; closing deletes it.
  EXPECT_FALSE(std::filesystem::exists(Native(skinIni)));
  EXPECT_EQ(App().m_hCaptionFont, nullptr);
  EXPECT_EQ(App().m_fonts.MapIfReady(), nullptr) << "the font map emptied at exit";
}

TEST(Application, ExitRightAfterTheStartWaitsForTheFontThread) {
  PelkoTunerSetPresence(true, false);
  // Closed before the thread can have listed much: exit empties the map only
  // after the thread has ended (run under ThreadSanitizer to see a race).
  for (int round = 0; round < 3; ++round) {
    // Nothing is pumped or waited for between the start and the close, so the font thread gets as
    // little time as possible.
    ASSERT_NE(StartPlayer(), nullptr);
    ClosePlayer();
    EXPECT_EQ(App().m_fonts.MapIfReady(), nullptr);
  }
}

TEST(Application, AboutBoxShowsTheVersionLine) {
  PelkoTunerSetPresence(true, false);
  ASSERT_NE(StartPlayer(), nullptr);
  // Read and closed from inside the box's own message loop.
  static std::u16string shown;
  static bool saved;
  shown.clear();
  saved = false;
  // The box runs its own message loop until it is closed, so the timer has to be set before it
  // opens. A tick that finds no box returns and the next one tries again 50 milliseconds later.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    // By its caption: the full-screen panel is a dialog window too.
    HWND box = FindWindowW(u"#32770", u"Pelkoのバージョン情報");
    if (box == nullptr) return;
    WCHAR text[128] = {};
    GetDlgItemTextW(box, 1063, text, 128);
    shown = text;
    const std::string picture = (std::filesystem::temp_directory_path() / "about_box.png").string();
    saved = PelkoSaveWindowImage(box, PelkoUtf8ToUtf16(picture).c_str()) != FALSE;
    // Posted rather than sent, so the callback returns before the box handles the OK and closes.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), IDOK);
  KillTimer(nullptr, timer);
  // The four version numbers 2, 1, 4 and 0 appear in pairs, as version 2.1 and build 4.0.
  EXPECT_EQ(shown, std::u16string(u"Version 2.1 (Build 4.0)"));
  EXPECT_TRUE(saved);
  ClosePlayer();
}

// One start of the program: what is stored beforehand, what the user does and what must be stored
// afterwards.
struct NoticeRow {
  int line;
  const char16_t* version;  // HKLM's DirectX release; none when null
  int askDirectX;           // stored before the start
  bool tick;                // the user ticks "do not show again"
  bool shown;
  // The stored ask_directx after the notice: 1 once the user has ticked the box, which keeps the
  // notice away at later starts, and otherwise still the earlier value.
  int askDirectXAfter;
};

TEST(Application, TheDirectXNoticeShowsBelowDirectX8UntilTheUserTicksItsBox) {
  const NoticeRow rows[] = {
      {ROW, nullptr, 0, true, true, 1},
      {ROW, u"4.07.02.0095", 0, false, true, 0},  // 7.2: shown, and again next time
      {ROW, u"4.08.00.0400", 0, false, false, 0},
      {ROW, u"4.09.00.0904", 0, false, false, 0},
      {ROW, nullptr, 1, false, false, 1},
  };
  PelkoTunerSetPresence(true, false);
  static bool tick;
  static std::u16string shown;
  for (const NoticeRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Removes the version left by the previous row, so that a row without a version really finds
    // none.
    RegDeleteValueW(key, u"Version");
    // The byte count passed below includes the closing NUL: twelve characters give (12 + 1) * 2 =
    // 26 bytes.
    if (row.version != nullptr)
      RegSetValueExW(key, u"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(row.version),
                     (DWORD)((std::char_traits<char16_t>::length(row.version) + 1) * 2));
    RegCloseKey(key);
    App().WriteProfileInt(u"Settings\\general", u"ask_directx", row.askDirectX);
    tick = row.tick;
    shown.clear();
    // Read and answered from inside the notice's own message loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND box = nullptr;
      // Other dialogs share this window class, so the search goes on from the last one found until
      // it meets a visible one with the check box. When none is left the handle is null and the
      // next tick tries again.
      while ((box = FindWindowExW(nullptr, box, u"#32770", nullptr)) != nullptr)
        if (IsWindowVisible(box) && GetDlgItem(box, IDC_CHECK_MESSAGE_CHECK) != nullptr) break;
      if (box == nullptr) return;
      WCHAR text[256] = {};
      GetDlgItemTextW(box, IDC_CHECK_MESSAGE_TEXT, text, 256);
      shown = text;
      // The box is ticked before OK is posted, so its state is there to be read when the notice
      // closes.
      if (tick) CheckDlgButton(box, IDC_CHECK_MESSAGE_CHECK, BST_CHECKED);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    // The application is started step by step here instead of through StartPlayer. The answer to
    // the scan question has to be arranged first, because the question comes up inside
    // InitInstance.
    App().m_lpCmdLine = const_cast<LPTSTR>(u"");
    app_test::DeclineTheScanQuestion(kScanQuestionText);
    const BOOL started = App().InitInstance();
    // Stopped before the assertion, so that a failed start does not leave the timer running into
    // later tests.
    KillTimer(nullptr, timer);
    ASSERT_TRUE(started);
    EXPECT_EQ(!shown.empty(), row.shown);
    if (row.shown) {
      // A search limited to position 0 checks that the notice begins with this sentence; more text
      // may follow.
      EXPECT_EQ(PelkoUtf16ToUtf8(shown).rfind("最適の性能をするためには DirectX 8.0 またはその後バージョンが必要です。", 0), 0u);
    }
    // The default 7 is neither of the two valid answers, so a missing value cannot pass for a
    // stored one.
    EXPECT_EQ((int)App().GetProfileInt(u"Settings\\general", u"ask_directx", 7), row.askDirectXAfter);
    ClosePlayer();
  }
  // Back to the value for "ask", so that the last row does not affect tests that run afterwards.
  App().WriteProfileInt(u"Settings\\general", u"ask_directx", 0);
}

}  // namespace
