// The main window's recording part against a recording player: the start and
// stop of a recording with its header and name, the status texts, time-shift,
// the reservation tick on the layer's virtual clock (with a regression for
// each way it used to get stuck), the reservation messages and iEPG imports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MenuWndRecording.h"
#include "RecordingHeader.h"
#include "ReservationChecks.h"
#include "base/unicode.h"
#include "kernel/clock.h"
#include "lists_test_support.h"
#include "paths/pathmap.h"
#include "playback_recorders.h"
#include "scratch_folder.h"

using namespace app_test;

namespace {

// Drives the main window's recording part with a player that only logs its calls and a clock the
// tests set, so due times, file names and headers are checked without a tuner. RecordWindow
// overrides the points where the part reaches its player, surface, timers, buttons and dialogs,
// and logs most of them in one CallList in the order they come. Timers are noted but do not run,
// so tests call the handlers and ReservationTick themselves. Nothing writes a recording's file
// either: after a start the test calls WritePackets, and the stop then puts the header into that
// file.
std::string Utf8(const CString& text) { return PelkoUtf16ToUtf8(static_cast<const WCHAR*>(text)); }

SYSTEMTIME Local(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = (WORD)year;
  t.wMonth = (WORD)month;
  t.wDay = (WORD)day;
  t.wHour = (WORD)hour;
  t.wMinute = (WORD)minute;
  t.wSecond = (WORD)second;
  return t;
}

// The layer's wall clock set to a local time, then moved on whole seconds at once.
int64_t g_wallMs = 0;
// Remembers the value it sets, so that Advance counts from there and not from a clock that has run
// on meanwhile.
void SetNow(const SYSTEMTIME& local) {
  g_wallMs = LocalTimeOf(local) * 1000;
  PelkoSetClockEpoch(g_wallMs);
}
// Jumps without waiting: from 21:05:07, Advance(10) gives 21:05:17. SetNow must have run before,
// as the fixture's SetUp sees to.
void Advance(int seconds) {
  g_wallMs += seconds * 1000LL;
  PelkoSetClockEpoch(g_wallMs);
}
// The layer's monotonic clock moved on by about `seconds` (the wall clock with it).
void Pass(int seconds) {
  const double speed = PelkoClockSpeed();
  // At speed 100 a pass of 90 seconds sleeps about 0.9 real seconds. The speed found is put back
  // afterwards.
  PelkoSetClockSpeed(100);
  Sleep(static_cast<DWORD>(seconds) * 1000);
  PelkoSetClockSpeed(speed);
}

// A surface whose OSD texts outlive it.
class KeptSurface : public RecordingSurface {
 public:
  KeptSurface(CallList& calls, std::vector<CString>& kept) : RecordingSurface(calls), m_kept(kept) {}
  // Hands its texts over as it goes, so the vector must outlive the surface.
  ~KeptSurface() override { m_kept.insert(m_kept.end(), osd.begin(), osd.end()); }

 private:
  std::vector<CString>& m_kept;
};

// The recording part with a recording player; the frame's signs and the dialogs logged.
class RecordWindow : public CMenuWndRecording {
 public:
  explicit RecordWindow(const ScratchFolder& folder) {
    App();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"RecordTestWindow";
    RegisterClassW(&wc);
    // A message-only window: never shown, and its messages go to DefWindowProcW, so nothing
    // reaches the recording part by way of the window.
    m_hMainWnd = CreateWindowExW(0, wc.lpszClassName, u"Pelko", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_strDataFolder = PelkoFromNativePath(folder.Native() + "/").c_str();
    // Recordings go below the test's scratch folder, to the place RecFolder() names.
    App().WriteProfileString(u"Settings\\general", u"rec_folder", PelkoFromNativePath(folder.Native("rec")).c_str());
    m_strLastChannelType = u"Video";
  }
  ~RecordWindow() override {
    // Playback must end while this class's members still live: the overrides write to calls, and a
    // surface on its way out writes to keptOsd. Left to the base destructor, both would already be
    // gone.
    StopPlayback(0);
    DestroyWindow(m_hMainWnd);
  }

  // One log shared by the player, the surface and the overrides, so the order between them can be
  // checked. Tests clear it before the step they look at.
  CallList calls;
  // The list has the channels 0 to 2, StationA to StationC.
  int channelCount = 3;
  // Copied into each player as it is made. A change affects only later players; for the one in
  // use, set player->startResult.
  int startResult = 1;
  HRESULT buildResult = S_OK;
  // What runs in the loop of the playback error box, as a person or a timer
  // may change the reservations while it is up.
  std::function<void()> whileErrorBoxUp;
  int errorBoxes = 0;
  // Owned by the base and only borrowed here, so it is valid until playback stops or is tuned
  // anew.
  RecordingPlayer* player = nullptr;
  // Borrowed like the player. Osd() asks Surface() first, because this pointer is not reset when
  // the surface goes.
  RecordingSurface* surface = nullptr;
  std::vector<CString> keptOsd;
  std::vector<std::string> boxes;
  int confirmAnswer = -1;  // -1: the default seam's answer
  // The channel index FindStation answers with; -1 stands for a station outside the region set.
  int stationFound = 1;
  BOOL tunerOpen = TRUE;
  // While empty, the real TimeShiftPath is used; otherwise the ring is placed in this folder,
  // which must end with a slash.
  CString tempFolder;

  // The source filter's part: the file with its free header area and some packets.
  void WritePackets(int count) {
    // Call it after a start, which sets the path and makes the station's folder. An existing file
    // is overwritten.
    std::ofstream out(PelkoToNativePath(m_strRecordingPath), std::ios::binary);
    out << std::string(400, '\0');
    // A sync byte and 187 bytes that hold the packet's number, so moved or lost packets would show
    // in a comparison.
    for (int i = 0; i < count; ++i) out << '\x47' << std::string(187, static_cast<char>(i));
  }
  bool Armed(UINT_PTR id) const { return armed.count(id) > 0; }
  std::vector<std::string> Osd() const {
    std::vector<std::string> texts;
    // Texts of surfaces already gone come before those of the present one, which keeps them in the
    // order shown.
    for (const CString& text : keptOsd) texts.push_back(Utf8(text));
    if (Surface() != nullptr)
      for (const CString& text : surface->osd) texts.push_back(Utf8(text));
    return texts;
  }
  std::string LastOsd() const {
    const std::vector<std::string> texts = Osd();
    return texts.empty() ? std::string() : texts.back();
  }
  // Compares from the start of an entry, so "RecordButton" does not match "EnableRecordButton 0",
  // while a name without its numbers matches whatever they are.
  bool Called(const std::string& prefix) const {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  int Count(const std::string& prefix) const {
    return (int)std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  void AddReservation(int channel, const SYSTEMTIME& start, const SYSTEMTIME& end) {
    CChannelItem item;
    item.kind = u"Video";
    // The letter follows the channel: 1 is StationB, and 7 is StationH, which the three-channel
    // list lacks.
    item.station.Format(u"Station%c", u'A' + channel);
    item.channel = channel;
    item.start = start;
    item.end = end;
    m_reservations.AddTail(item);
    // Sorted and armed after the addition, so that the tick finds the entries in order of their
    // start.
    SortReservations(&m_reservations, FALSE);
    ArmReservationTimer();
  }

 protected:
  std::unique_ptr<CPlaybackPlayer> NewLivePlayer() override {
    auto made = std::make_unique<RecordingPlayer>(calls, true);
    made->startResult = startResult;
    made->buildResult = buildResult;
    // The pointer is kept before ownership passes to the base, so a test can look into the player
    // later.
    player = made.get();
    return made;
  }
  std::unique_ptr<CPlaybackSurface> NewSurface() override {
    auto made = std::make_unique<KeptSurface>(calls, keptOsd);
    surface = made.get();
    return made;
  }
  BOOL IsTunerOpen() override { return tunerOpen; }
  int ChannelCount() override { return channelCount; }
  BOOL LookUpChannel(int index, int* khz, CString* broadcaster, CString* station, int* rate) override {
    // An index past the list leaves the outputs untouched. Otherwise index 1 gives 563143 kHz and
    // StationB, named by the same rule as in AddReservation.
    if (index >= channelCount) return FALSE;
    *khz = 557143 + index * 6000;
    *broadcaster = u"Broadcaster";
    station->Format(u"Station%c", u'A' + index);
    *rate = 416;
    return TRUE;
  }
  // Only notes the id: no real timer starts, and the interval is ignored.
  void ArmTimer(UINT_PTR id, UINT) override {
    calls.push_back("SetTimer " + std::to_string(id));
    armed.insert(id);
  }
  void DisarmTimer(UINT_PTR id) override {
    calls.push_back("KillTimer " + std::to_string(id));
    armed.erase(id);
  }
  void ShowWaitCursor(bool) override {}
  void Repaint() override {}
  CString TimeShiftPath() override {
    return tempFolder.IsEmpty() ? CMenuWndRecording::TimeShiftPath() : tempFolder + u"Pelko.tmp";
  }
  int ConfirmReservation(CChannelItem& item) override {
    calls.push_back("ConfirmReservation " + Utf8(item.station));
    // -1 lets the real check answer; any other value stands for the button a person pressed.
    return confirmAnswer == -1 ? CMenuWndRecording::ConfirmReservation(item) : confirmAnswer;
  }
  INT_PTR ShowReservationList(const CString& kind, int row, BOOL video) override {
    calls.push_back("ShowReservationList " + Utf8(kind) + " " + std::to_string(row) + " " + std::to_string(video));
    // Answers as if the dialog was cancelled, so what follows in the caller does not depend on an
    // OK.
    return IDCANCEL;
  }
  void ShowMessageBox(const CString& text, const CString& caption) override {
    // Text and caption are joined with a bar, so one comparison covers both.
    boxes.push_back(Utf8(text) + "|" + Utf8(caption));
  }
  void ShowPlaybackError(HRESULT, int, const GUID&) override {
    ++errorBoxes;
    // Runs before the call returns, just as a message box lets other work in before its caller
    // goes on.
    if (whileErrorBoxUp) whileErrorBoxUp();
  }
  int FindStation(const CString& station) override {
    calls.push_back("FindStation " + Utf8(station));
    return stationFound;
  }
  void SetRecordButton(UINT bitmap, UINT tip) override {
    calls.push_back("RecordButton " + std::to_string(bitmap) + " " + std::to_string(tip));
  }
  void SetTimeShiftButton(UINT bitmap) override { calls.push_back("TimeShiftButton " + std::to_string(bitmap)); }
  void SetPlayButton(UINT bitmap) override { calls.push_back("PlayButton " + std::to_string(bitmap)); }
  void EnableRecordButton(BOOL on) override { calls.push_back("EnableRecordButton " + std::to_string(on)); }
  void ShowRecordButton(BOOL show) override { calls.push_back("ShowRecordButton " + std::to_string(show)); }
  void TakeFocus() override { calls.push_back("TakeFocus"); }
  void EnableTimeShiftButton(BOOL on) override { calls.push_back("EnableTimeShiftButton " + std::to_string(on)); }
  void SetPanelRecordButton(UINT bitmap) override { calls.push_back("PanelRecord " + std::to_string(bitmap)); }
  void SetPanelTimeShiftButton(UINT bitmap) override { calls.push_back("PanelTimeShift " + std::to_string(bitmap)); }
  void RefreshChannelFileList() override { calls.push_back("RefreshChannelFileList"); }

 private:
  // The ids armed and not yet disarmed; arming one twice still counts once.
  std::set<UINT_PTR> armed;
};

class Recording : public ::testing::Test {
 protected:
  // Every test starts at 21:05:07, so an entry starting at 21:05:00 is due at once and one at
  // 21:06:00 is not.
  void SetUp() override { SetNow(Local(2009, 3, 1, 21, 5, 7)); }
  ScratchFolder folder{"pelko-recording"};
  std::string RecFolder() const { return folder.Native("rec"); }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The UTF-16LE header of a file as iconv reads it, up to its first zero unit.
std::string HeaderText(const std::string& path) {
  std::string bytes = ReadFile(path).substr(0, 400);
  // Starts behind the byte-order mark and goes on in units of two bytes, since every plain letter
  // in UTF-16LE has a single zero byte of its own.
  size_t end = 2;
  while (end + 1 < bytes.size() && (bytes[end] != 0 || bytes[end + 1] != 0)) end += 2;
  ScratchFolder scratch("pelko-header");
  // The mark is passed on as well. iconv keeps it as a character when the byte order is named, so
  // the result begins with EF BB BF.
  scratch.Write("h", bytes.substr(0, end));
  std::string out;
  FILE* pipe = popen(("iconv -f UTF-16LE -t UTF-8 " + scratch.Native("h")).c_str(), "r");
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(Recording, CommandsStartAndStopWithTheHeaderAndThePlayListEntry) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // Drops the calls made by the tuning, so that what follows is the work of the record command.
  window.calls.clear();
  window.OnRecord();
  const std::string path = RecFolder() + "/StationA/StationA_20090301_21_05_07.ksv";
  EXPECT_EQ(Utf8(window.m_strRecordingPath), Utf8(PelkoFromNativePath(path).c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(RecFolder() + "/StationA"));
  EXPECT_TRUE(window.m_bRecordRequested);
  EXPECT_TRUE(window.Armed(kTimerRecordingBlink));
  EXPECT_TRUE(window.Called("RecordButton 0 160"));
  EXPECT_TRUE(window.Called("EnableTimeShiftButton 0"));
  EXPECT_EQ(window.LastOsd(), "録画中");
  // A second record command while recording starts nothing.
  window.OnRecord();
  EXPECT_EQ(window.Count("player.StartRecording"), 1);

  window.WritePackets(10);
  // Kept from before the stop, to show that writing the header leaves the packets as they were.
  const std::string packets = ReadFile(path).substr(400);
  // Gives the header its duration of 10 seconds.
  Advance(10);
  window.calls.clear();
  window.OnRecordStop();
  EXPECT_EQ(HeaderText(path), "\xEF\xBB\xBFstation:StationA\ntitle:\ndate:2009/03/01 21:05:07\nduration:10\n");
  const std::string written = ReadFile(path);
  // Ten packets of 188 bytes. The size is unchanged, because the header goes into the free 400
  // bytes and does not push the packets back.
  ASSERT_EQ(written.size(), 400u + 1880);
  EXPECT_EQ(written.substr(400), packets);
  // The builder gives only the part in use, so the rest of the 400 bytes is checked for zeros
  // separately.
  const std::vector<BYTE> golden = BuildRecordingHeader(u"StationA", u"", Local(2009, 3, 1, 21, 5, 7), 10);
  EXPECT_EQ(written.substr(0, golden.size()), std::string(golden.begin(), golden.end()));
  EXPECT_EQ(written.substr(golden.size(), 400 - golden.size()), std::string(400 - golden.size(), '\0'));
  EXPECT_FALSE(window.m_bRecordRequested);
  EXPECT_FALSE(window.Armed(kTimerRecordingBlink));
  EXPECT_TRUE(window.Called("RecordButton 365 61385"));
  EXPECT_TRUE(window.Called("EnableTimeShiftButton 1"));
  EXPECT_TRUE(window.Called("RefreshChannelFileList"));
  ASSERT_EQ(window.m_playlist.GetCount(), 1);
  EXPECT_EQ(window.LastOsd(), "録画停止");
}

TEST_F(Recording, StartsThatRecordNothing) {
  RecordWindow window(folder);
  window.OnRecord();  // no player
  EXPECT_FALSE(window.m_bRecordRequested);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // Set on the player directly, so only the player's own state can hold the recording back.
  window.player->timeShifting = 1;
  window.OnRecord();
  EXPECT_FALSE(window.Called("player.StartRecording"));
  window.player->timeShifting = 0;
  window.player->startResult = 0;
  window.calls.clear();
  window.OnPanelRecord();
  EXPECT_TRUE(window.Called("player.StartRecording"));
  // The request flag, blinking timer and button must change only after the player has accepted the
  // start.
  EXPECT_FALSE(window.m_bRecordRequested) << "a refused start leaves nothing requested";
  EXPECT_FALSE(window.Armed(kTimerRecordingBlink));
  EXPECT_FALSE(window.Called("RecordButton"));
}

TEST_F(Recording, TwoRecordingsInOneSecondGetTwoFiles) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.OnRecord();
  // Puts the first file on disk, so its name is taken when the second recording looks for one.
  window.WritePackets(1);
  // The panel button is a toggle: this call stops the first recording and the next one starts the
  // second. The clock stands at the same second, so only the suffix _2 tells the files apart.
  window.OnPanelRecord();
  window.OnPanelRecord();
  EXPECT_EQ(Utf8(window.m_strRecordingPath),
            Utf8(PelkoFromNativePath(RecFolder() + "/StationA/StationA_20090301_21_05_07_2.ksv").c_str()));
}

TEST_F(Recording, TheStopOfPlaybackEndsTheRecordingAndKeepsTheReservationTimer) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // Due almost an hour later, so it only has to be waited for; the timer must outlast everything
  // below.
  window.AddReservation(1, Local(2009, 3, 1, 22, 0, 0), Local(2009, 3, 1, 23, 0, 0));
  ASSERT_TRUE(window.Armed(kTimerReservation));
  window.OnRecord();
  window.WritePackets(2);
  const CString path = window.m_strRecordingPath;
  window.StopPlayback(0);
  EXPECT_TRUE(window.Armed(kTimerReservation)) << "a stop of playback leaves the reservation timer running";
  // The stop took the surface with it, so the text is found among those kept from it.
  const std::vector<std::string> osd = window.Osd();
  EXPECT_NE(std::find(osd.begin(), osd.end(), "録画終了"), osd.end());
  // The clock was not moved between start and stop.
  EXPECT_NE(HeaderText(PelkoToNativePath(path)).find("duration:0\n"), std::string::npos);
  window.EndRecording(0, 1);
  EXPECT_TRUE(window.Armed(kTimerReservation)) << "re-armed for the waiting entry";
  window.m_reservations.RemoveAll();
  // With no entry left there is nothing to wait for, and the timer goes off.
  window.EndRecording(0, 1);
  EXPECT_FALSE(window.Armed(kTimerReservation));
}

TEST_F(Recording, AFailedWriteEndsTheRecordingAndTellsTheUser) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.AddReservation(0, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
  window.AddReservation(1, Local(2009, 3, 1, 21, 40, 0), Local(2009, 3, 1, 21, 50, 0));
  // The first entry began at 21:05:00, so this tick starts it; the second waits for 21:40.
  window.ReservationTick();
  ASSERT_TRUE(window.m_bReservedRecording);
  window.WritePackets(5);
  window.OnRecordingWriteFailed();
  EXPECT_TRUE(window.Called("player.StopRecording"));
  EXPECT_EQ(window.LastOsd(), "録画ファイルに書き込めません。録画を終了しました。");
  EXPECT_NE(HeaderText(PelkoToNativePath(window.m_strRecordingPath)).find("station:StationA\n"), std::string::npos);
  // The entry goes although its end at 21:30 is still ahead. If it stayed, it would be due again
  // on the next tick.
  EXPECT_EQ(window.m_reservations.GetCount(), 1) << "its entry gone";
  EXPECT_TRUE(window.Armed(kTimerReservation)) << "the next one watched";
  window.calls.clear();
  window.OnRecordingWriteFailed();  // nothing records any more
  EXPECT_FALSE(window.Called("player.StopRecording"));
}

// A reservation whose station cannot be tuned shows the playback error box;
// whatever the box's loop did to the list, the entry that failed goes, and
// only that one.
TEST_F(Recording, AReservationThatCannotTuneDropsItsOwnEntryAfterTheBox) {
  // One row for each thing that may happen to the list while the box is up. A removal afterwards
  // cannot rely on positions or on what was the head before.
  struct Row {
    int line;
    std::function<void(RecordWindow&)> whileBoxUp;
    std::vector<std::string> left;  // station and start of the entries kept
  };
  // Takes away the very entry that failed. The cleanup must then remove nothing more, or the 21:40
  // entry would be lost.
  auto removeFirst = [](RecordWindow& w) { w.m_reservations.RemoveHead(); };
  // Sorts before the failed entry at 21:05, so the head is now another one and dropping the head
  // would lose the wrong entry.
  auto addEarlier = [](RecordWindow& w) {
    w.AddReservation(2, Local(2009, 3, 1, 21, 4, 0), Local(2009, 3, 1, 21, 20, 0));
  };
  const Row rows[] = {
      {__LINE__, nullptr, {"StationC 21:40"}},
      {__LINE__, removeFirst, {"StationC 21:40"}},
      {__LINE__, addEarlier, {"StationC 21:04", "StationC 21:40"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    RecordWindow window(folder);
    // Lets the building of playback fail in each player made from here on, which brings up the
    // error box.
    window.buildResult = E_FAIL;
    window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
    window.AddReservation(2, Local(2009, 3, 1, 21, 40, 0), Local(2009, 3, 1, 21, 50, 0));
    window.whileErrorBoxUp = [&] { if (row.whileBoxUp) row.whileBoxUp(window); };
    window.ReservationTick();
    EXPECT_EQ(window.errorBoxes, 1);
    EXPECT_FALSE(window.m_bReservedRecording);
    std::vector<std::string> left;
    for (POSITION pos = window.m_reservations.GetHeadPosition(); pos != nullptr;) {
      // GetNext returns the current entry and moves pos on, so the loop ends once pos is null.
      const CChannelItem& entry = window.m_reservations.GetNext(pos);
      char start[16] = {};
      std::snprintf(start, sizeof start, "%02d:%02d", entry.start.wHour, entry.start.wMinute);
      left.push_back(Utf8(entry.station) + " " + start);
    }
    EXPECT_EQ(left, row.left);
    EXPECT_TRUE(window.Armed(kTimerReservation)) << "the next one watched";
  }
}

TEST_F(Recording, ThePanelsLiveButtonRetunesOnlyWhenLiveTelevisionIsNotShownAlready) {
  RecordWindow window(folder);
  // The channel the live button is to tune when nothing plays.
  window.m_nLastChannel = 1;
  window.m_nLayoutKind = 3;
  window.OnPanelLive();  // no player: tuned
  CPlaybackPlayer* tuned = window.Player();
  ASSERT_NE(tuned, nullptr);
  EXPECT_TRUE(window.Called("TakeFocus"));
  window.OnPanelLive();  // live television shown
  // The same player object shows that no new tuning took place.
  EXPECT_EQ(window.Player(), tuned);
  window.OnRecord();
  window.m_nLayoutKind = 0;
  // Tuning again would end the running recording, so the button has to hold back.
  window.OnPanelLive();  // recording: nothing
  EXPECT_EQ(window.Count("player.StopRecording"), 0);
  // The record button hides in full screen when the recording ends.
  window.m_nScreenMode = 3;
  window.OnRecordStop();
  EXPECT_TRUE(window.Called("ShowRecordButton 0"));
}

TEST_F(Recording, BlinkingSignsAndTexts) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.m_nLayoutKind = 0;
  window.OnRecord();
  window.calls.clear();
  window.OnTimer(kTimerRecordingBlink);  // off
  window.OnTimer(kTimerRecordingBlink);  // on
  // The first tick shows the sign as off, the second as on, with the frame's button before the
  // panel's each time.
  const CallList expected = {"RecordButton 402 0", "PanelRecord 365", "RecordButton 459 0", "PanelRecord 458"};
  CallList signs;
  for (const std::string& c : window.calls)
    if (c.rfind("RecordButton", 0) == 0 || c.rfind("PanelRecord", 0) == 0) signs.push_back(c);
  EXPECT_EQ(signs, expected);
  EXPECT_EQ(window.LastOsd(), "録画中");
  window.m_nScreenMode = 2;
  window.calls.clear();
  window.OnTimer(kTimerRecordingBlink);
  EXPECT_FALSE(window.Called("RecordButton")) << "no frame buttons in screen mode 2";
  // The panel's sign keeps blinking even where the frame's buttons are left alone.
  EXPECT_TRUE(window.Called("PanelRecord 365"));
}

TEST_F(Recording, TimeShiftTogglesThroughAFolderOfTheUsersOwn) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  const std::string temp = folder.Native("temp");
  std::filesystem::create_directory(temp);
  // Copied into a string, because setenv may invalidate what getenv returned.
  const std::string saved = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
  // The ring's folder is made below the temporary folder, so this keeps it inside the scratch
  // folder.
  setenv("TMPDIR", temp.c_str(), 1);
  const std::string own = temp + "/pelko-temp-" + std::to_string(geteuid());
  // The second pass also shows that time-shift can be started again after a stop.
  for (int minutes : {1, 120}) {
    window.m_nTimeshiftDuration = minutes;
    window.calls.clear();
    window.ToggleTimeShift();
    // A ring of this player's own, beside those of its other players.
    const std::string ring = own + "/Pelko-" + std::to_string(getpid()) + ".tmp";
    // The duration goes to the player in minutes, just as it is set.
    EXPECT_TRUE(window.Called("player.StartTimeShift " + Utf8(PelkoFromNativePath(ring).c_str()) + " " +
                              std::to_string(minutes)));
    struct stat info{};
    // lstat looks at the entry itself, so a link standing there would not pass for the folder it
    // points to.
    EXPECT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder of the user's own";
    EXPECT_TRUE(window.Called("player.SetVolume -10000"));
    EXPECT_TRUE(window.Called("KillTimer 9923"));
    EXPECT_TRUE(window.Called("EnableRecordButton 0"));
    EXPECT_EQ(window.LastOsd(), "タイムシフト中");
    // Recording and time-shift exclude each other.
    window.OnRecord();
    // The log still holds everything since the toggle, so no start slipped in anywhere in between.
    EXPECT_FALSE(window.Called("player.StartRecording"));
    window.calls.clear();
    window.ToggleTimeShift();
    EXPECT_TRUE(window.Called("player.StopTimeShift"));
    EXPECT_TRUE(window.Called("SetTimer 9923"));
    EXPECT_TRUE(window.Called("EnableRecordButton 1"));
    EXPECT_TRUE(window.Called("TimeShiftButton 363"));
    EXPECT_EQ(window.LastOsd(), "タイムシフト 停止");
  }
  setenv("TMPDIR", saved.c_str(), 1);
  // An unset variable was saved as an empty string, so here it is removed again and not left set
  // to nothing.
  if (saved.empty()) unsetenv("TMPDIR");
  window.OnRecord();
  window.calls.clear();
  window.ToggleTimeShift();
  EXPECT_FALSE(window.Called("player.StartTimeShift")) << "no time-shift while recording";
}

// ---- Reservations on the virtual clock ----

TEST_F(Recording, ReservationOnAnotherChannelTunesRecordsAndEnds) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // The first entry ends in the very second the second one starts, on another channel.
  window.AddReservation(1, Local(2009, 3, 1, 21, 6, 0), Local(2009, 3, 1, 21, 7, 0));
  window.AddReservation(2, Local(2009, 3, 1, 21, 7, 0), Local(2009, 3, 1, 21, 8, 0));
  window.OnRecord();  // the user's own recording on channel 0
  window.WritePackets(1);
  // Drops the user's own start, so the count further down covers only the reserved recording.
  window.calls.clear();
  window.ReservationTick();
  EXPECT_FALSE(window.Called("player.StartRecording")) << "before the start";

  // The start counts as reached in its own second: 21:06:00 is already due.
  SetNow(Local(2009, 3, 1, 21, 6, 0));
  window.ReservationTick();
  EXPECT_EQ(window.m_nLastChannel, 1) << "tuned to the entry's channel";
  EXPECT_EQ(window.Count("player.StartRecording"), 1);
  EXPECT_TRUE(window.m_bReservedRecording);
  // Set because the reservation started this file itself; a recording taken over from the user
  // keeps its name.
  EXPECT_TRUE(window.m_bRenameOnTitle);
  // State 0 marks the entry that is being recorded.
  EXPECT_EQ(window.m_reservations.GetHead().state, 0);
  EXPECT_NE(Utf8(window.m_strRecordingPath).find("StationB_20090301_21_06_00.ksv"), std::string::npos);
  ASSERT_EQ(window.m_playlist.GetCount(), 1) << "the user's recording ended with the tuning";
  window.WritePackets(3);
  const CString first = window.m_strRecordingPath;

  // Back to back: the first ends at its end, the second starts on the next tick.
  SetNow(Local(2009, 3, 1, 21, 7, 0));
  window.calls.clear();
  // The end counts as reached at 21:07:00. This tick only ends the first recording, and the second
  // entry, due in the same second, starts on the next tick.
  window.ReservationTick();
  EXPECT_TRUE(window.Called("player.StopRecording"));
  EXPECT_FALSE(window.m_bReservedRecording);
  EXPECT_EQ(window.m_reservations.GetCount(), 1);
  EXPECT_NE(HeaderText(PelkoToNativePath(first)).find("station:StationB\n"), std::string::npos);
  EXPECT_EQ(window.LastOsd(), "録画終了");
  EXPECT_TRUE(window.Armed(kTimerReservation));
  window.ReservationTick();
  EXPECT_EQ(window.m_nLastChannel, 2);
  EXPECT_TRUE(window.m_bReservedRecording);
  SetNow(Local(2009, 3, 1, 21, 8, 0));
  window.ReservationTick();
  EXPECT_TRUE(window.m_reservations.IsEmpty());
  EXPECT_FALSE(window.Armed(kTimerReservation));
  // The user's own recording and the two reserved ones.
  EXPECT_EQ(window.m_playlist.GetCount(), 3);
}

TEST_F(Recording, ReservationOnTheRecordingChannelTakesTheRecordingOver) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 1, 0));
  window.OnRecord();
  const CString path = window.m_strRecordingPath;
  // Already due at 21:05:07, on the channel the user is recording.
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 6, 0));
  window.calls.clear();
  window.ReservationTick();
  EXPECT_FALSE(window.Called("new CDMBPlayer")) << "no retune";
  EXPECT_FALSE(window.Called("player.StartRecording")) << "one file";
  EXPECT_TRUE(window.m_bReservedRecording);
  // The file was named for the user's recording, so a programme title must not rename it.
  EXPECT_FALSE(window.m_bRenameOnTitle);
  SetNow(Local(2009, 3, 1, 21, 6, 0));
  // Once taken over, the recording ends with the entry, though the user had started it.
  window.ReservationTick();
  EXPECT_TRUE(window.Called("player.StopRecording"));
  EXPECT_TRUE(window.m_reservations.IsEmpty());
  ASSERT_EQ(window.m_playlist.GetCount(), 1);
  // One playlist entry with the path from the first start: the takeover neither split nor replaced
  // the file.
  EXPECT_EQ(window.m_playlist.GetHead().text, path);
}

TEST_F(Recording, ReservationsThatCannotRecordLeaveTheSchedulerFree) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // Tuning fails (the tuner closed); then a station no channel of the list
  // carries (StationH), and a start the filter refuses, each told to the user
  // and kept as not recorded until its end; then a fine one.
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 10, 0));
  window.AddReservation(7, Local(2009, 3, 1, 21, 5, 1), Local(2009, 3, 1, 21, 10, 0));
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 2), Local(2009, 3, 1, 21, 10, 0));
  window.AddReservation(2, Local(2009, 3, 1, 21, 5, 3), Local(2009, 3, 1, 21, 10, 0));
  window.tunerOpen = FALSE;
  window.ReservationTick();
  window.tunerOpen = TRUE;
  EXPECT_EQ(window.m_reservations.GetCount(), 3) << "the untunable entry dropped";
  EXPECT_TRUE(window.boxes.empty());
  window.calls.clear();
  window.ReservationTick();
  ASSERT_EQ(window.m_reservations.GetCount(), 3) << "the entry of a station not listed kept";
  // State 2 marks an entry as not recorded; later ticks pass over it, so it is tried and told only
  // once.
  EXPECT_EQ(window.m_reservations.GetHead().state, 2) << "as not recorded";
  EXPECT_FALSE(window.Called("new CDMBPlayer")) << "nothing tuned in its place";
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0], "予約した放送局がチャンネルリストにありません。録画できませんでした。\r\nStationH 2009年3月1日 21時05分|Pelko");
  // Reaches the player that the next tick makes when it tunes to channel 1.
  window.startResult = 0;
  window.ReservationTick();
  ASSERT_EQ(window.m_reservations.GetCount(), 3) << "the refused entry kept";
  // Index 1, because the StationH entry still stands before it.
  EXPECT_EQ(window.m_reservations.GetAt(window.m_reservations.FindIndex(1)).state, 2) << "as not recorded";
  EXPECT_FALSE(window.m_bRecordRequested);
  EXPECT_FALSE(window.m_bReservedRecording);
  window.startResult = 1;
  window.calls.clear();
  // Passes over the two entries in state 2 and records the fourth, on channel 2.
  window.ReservationTick();
  EXPECT_TRUE(window.m_bReservedRecording);
  EXPECT_EQ(window.m_nLastChannel, 2);
  EXPECT_EQ(window.Count("player.StartRecording"), 1);
  // The recording's end drops its own entry, the two kept ones stay until their end.
  SetNow(Local(2009, 3, 1, 21, 10, 0));
  // All remaining ends are at 21:10:00, so a single tick clears the recorded entry and the two
  // kept ones.
  window.ReservationTick();
  EXPECT_FALSE(window.m_bReservedRecording);
  EXPECT_TRUE(window.m_reservations.IsEmpty());
}

TEST_F(Recording, AnEntryThatEndedUnrecordedDoesNotBlockTheNext) {
  RecordWindow window(folder);
  // Ended at 21:00, five minutes before the test's clock, without ever having been recorded.
  window.AddReservation(0, Local(2009, 3, 1, 20, 0, 0), Local(2009, 3, 1, 21, 0, 0));
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
  // If the ended entry stayed at the head, the due one behind it would never get its turn.
  window.ReservationTick();  // drops the ended one
  window.ReservationTick();
  EXPECT_TRUE(window.m_bReservedRecording);
  EXPECT_EQ(window.m_nLastChannel, 1);
  EXPECT_EQ(window.m_reservations.GetCount(), 1);
}

TEST_F(Recording, DueOnTheTimeShiftingChannelEndsTheTimeShiftAndRecords) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 1, 0));
  // Places the ring in the scratch folder and not in the user's temporary folder.
  window.tempFolder = PelkoFromNativePath(folder.Native() + "/").c_str();
  window.ToggleTimeShift();
  ASSERT_EQ(window.player->timeShifting, 1);
  // The entry's channel is already tuned, so no new player comes to end the time-shift. The tick
  // has to stop it first, because recording is refused while it runs.
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
  window.calls.clear();
  window.ReservationTick();
  EXPECT_TRUE(window.Called("player.StopTimeShift"));
  EXPECT_EQ(window.Count("player.StartRecording"), 1);
  EXPECT_TRUE(window.m_bReservedRecording);
}

TEST_F(Recording, AReservedRecordingWhosePlaybackWentEndsItsEntry) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
  window.AddReservation(2, Local(2009, 3, 1, 21, 40, 0), Local(2009, 3, 1, 21, 50, 0));
  window.ReservationTick();
  ASSERT_TRUE(window.m_bReservedRecording);
  window.StopPlayback(0);  // the tuner pulled out
  EXPECT_FALSE(window.m_bReservedRecording);
  // Removed although it would have run until 21:30; otherwise the next tick would find it due and
  // tune again.
  ASSERT_EQ(window.m_reservations.GetCount(), 1);
  window.calls.clear();
  window.ReservationTick();
  EXPECT_FALSE(window.Called("new CDMBPlayer")) << "the next entry waits for its own start";
  // The later entry is not harmed by the one that broke off: it starts at its own time.
  SetNow(Local(2009, 3, 1, 21, 40, 0));
  window.ReservationTick();
  EXPECT_TRUE(window.m_bReservedRecording);
  EXPECT_EQ(window.m_nLastChannel, 2);
}

TEST_F(Recording, TheBroadcastClockMovesWithTheLayerClockNotWithItsDisplayTimer) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // The broadcast says 21:00:00 while the computer says 21:05:07.
  const SYSTEMTIME broadcast = Local(2009, 3, 1, 21, 0, 0);
  window.SetBroadcastClock(&broadcast);
  // Taken right after the clock was set, as the zero point for the time expected below.
  const ULONGLONG accepted = GetTickCount64();
  // The broadcast time now by the layer's clock (a loaded machine sleeps longer than asked).
  auto broadcastNow = [&] { return LocalTimeOf(broadcast) + (__time64_t)((GetTickCount64() - accepted) / 1000); };
  EXPECT_EQ(window.ReservationClockNow(), LocalTimeOf(broadcast));
  Pass(90);  // no timer 9923 runs here
  // One second of tolerance, as the two clocks are read one after the other and a second may turn
  // over in between.
  EXPECT_NEAR(window.ReservationClockNow(), broadcastNow(), 1);
  // Due at 21:01:30 by the broadcast. The computer's clock is near 21:06:37 by now, past the
  // entry's end, so going by it the entry would be dropped and not recorded.
  window.AddReservation(0, Local(2009, 3, 1, 21, 1, 30), Local(2009, 3, 1, 21, 2, 0));
  window.ReservationTick();
  EXPECT_TRUE(window.m_bReservedRecording) << "due on the broadcast clock";
  window.WritePackets(1);
  const __time64_t started = window.m_tRecordStart;
  EXPECT_NEAR(started, broadcastNow(), 1) << "the start on the broadcast clock";
  // Takes the broadcast clock to 21:02:00, the end of the entry.
  Pass(30);
  window.ReservationTick();
  EXPECT_FALSE(window.m_bReservedRecording);
  const std::string header = HeaderText(PelkoToNativePath(window.m_playlist.GetHead().text));
  struct tm local{};
  _localtime64_s(&local, &started);
  char date[64];
  // Minute and second come from the recorded start, since a loaded machine may start a little
  // after 21:01:30.
  std::snprintf(date, sizeof date, "date:2009/03/01 21:%02d:%02d\nduration:", local.tm_min, local.tm_sec);
  EXPECT_NE(header.find(date), std::string::npos) << header;

  // Time-shift plays old broadcast times: none is taken.
  window.tempFolder = PelkoFromNativePath(folder.Native() + "/").c_str();
  window.ToggleTimeShift();
  const SYSTEMTIME old = Local(2009, 3, 1, 20, 0, 0);
  window.SetBroadcastClock(&old);
  // The 20:00 from the ring must not set the clock back, or reservations would be judged by the
  // time of an old broadcast.
  EXPECT_NEAR(window.ReservationClockNow(), broadcastNow(), 1);
  // The broadcast's time belongs to the playback; without it the computer's clock counts again.
  window.StopPlayback(0);
  EXPECT_EQ(window.ReservationClockNow(), _time64(nullptr)) << "no broadcast clock without playback";
}

TEST_F(Recording, ChangedReservationsKeepTheRunningEntryFirstAndMoveItsEnd) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
  window.ReservationTick();
  ASSERT_TRUE(window.m_bReservedRecording);
  // The dialog adds an entry sorting before the running one and moves the running one's end.
  CChannelItem earlier = window.m_reservations.GetHead();
  // A waiting entry, so the copy does not pass for the one being recorded.
  earlier.state = 1;
  earlier.channel = 2;
  earlier.start = Local(2009, 3, 1, 21, 4, 0);
  earlier.end = Local(2009, 3, 1, 21, 4, 30);
  window.m_reservations.GetHead().end = Local(2009, 3, 1, 21, 40, 0);
  // Put at the head by hand, which leaves the running entry second until the handler restores the
  // order.
  window.m_reservations.AddHead(earlier);
  window.OnReservationsChanged(0, 0);
  // The running entry must lead, whatever its start, because the end of the recording is taken
  // from it.
  EXPECT_EQ(window.m_reservations.GetHead().state, 0);
  EXPECT_EQ(window.m_tDueEnd, LocalTimeOf(Local(2009, 3, 1, 21, 40, 0)));
  SetNow(Local(2009, 3, 1, 21, 30, 0));
  // The old end. A due time kept from before the change would stop the recording here.
  window.ReservationTick();
  EXPECT_TRUE(window.m_bReservedRecording) << "recording to the new end";

  // The list dialog re-arms however it closes.
  window.calls.clear();
  window.OnShowReservations(reinterpret_cast<WPARAM>(u"Video"), 3);
  EXPECT_TRUE(window.Called("ShowReservationList Video 3 1"));
  EXPECT_TRUE(window.Called("SetTimer 8253"));
}

TEST_F(Recording, TheProgrammeTitleRenamesAReservedRecording) {
  RecordWindow window(folder);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.AddReservation(1, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 30, 0));
  window.ReservationTick();
  window.WritePackets(1);
  const CString first = window.m_strRecordingPath;
  // No title given: answered with 0.
  EXPECT_EQ(window.OnSetProgramTitle(0, 0), 0);
  Advance(3);
  EXPECT_EQ(window.OnSetProgramTitle(reinterpret_cast<WPARAM>(u"ニュース"), 0), 1);
  // The file is still being written under its first name, so the rename is only noted and carried
  // out at the stop.
  EXPECT_TRUE(window.m_bRenamePending);
  const CString final = window.m_strFinalPath;
  EXPECT_NE(final, first);
  window.OnRecordStop();
  // The stop moved the file, and the header with the title is in it under the new name.
  EXPECT_FALSE(std::filesystem::exists(PelkoToNativePath(first)));
  EXPECT_NE(HeaderText(PelkoToNativePath(final)).find("title:ニュース\n"), std::string::npos);

  // A rename the file system refuses: the header goes into the first file.
  window.AddReservation(2, Local(2009, 3, 1, 21, 5, 0), Local(2009, 3, 1, 21, 40, 0));
  window.ReservationTick();
  window.WritePackets(1);
  const CString second = window.m_strRecordingPath;
  window.OnSetProgramTitle(reinterpret_cast<WPARAM>(u"天気"), 0);
  // A folder that is not empty stands at the new name, so the rename must fail.
  std::filesystem::create_directories(PelkoToNativePath(window.m_strFinalPath) + "/x");
  window.OnRecordStop();
  EXPECT_NE(HeaderText(PelkoToNativePath(second)).find("title:天気\n"), std::string::npos);
  // The playlist has to name the file that exists, here the one with the first name.
  EXPECT_EQ(window.m_playlist.GetTail().text, second);
}

// ---- New reservations ----

std::string Fixture(const std::string& name) { return std::string(APP_FIXTURES) + "/iepg/" + name; }

TEST_F(Recording, IepgFilesImport) {
  RecordWindow window(folder);
  SetNow(Local(2009, 2, 1, 12, 0, 0));
  // Read-only files import.
  const std::string copy = folder.Native("late_night.tvpi");
  std::filesystem::copy_file(Fixture("late_night.tvpi"), copy);
  // The import must manage without write access to the file.
  chmod(copy.c_str(), 0444);
  EXPECT_EQ(window.ImportIepg(PelkoFromNativePath(copy).c_str()), 1);
  // The lookup gets the station's line with its line break still attached, while the reservation
  // below holds the name without it. EF BF BD is the replacement character U+FFFD.
  EXPECT_TRUE(window.Called("FindStation テレビ\xEF\xBF\xBD東京\n"));
  ASSERT_EQ(window.m_reservations.GetCount(), 1);
  const CChannelItem& item = window.m_reservations.GetHead();
  EXPECT_EQ(Utf8(item.station), "テレビ\xEF\xBF\xBD東京");
  // The index that FindStation answered with.
  EXPECT_EQ(item.channel, 1);
  EXPECT_EQ(item.end.wDay, 2);
  EXPECT_TRUE(window.Armed(kTimerReservation));

  // 10:30–10:10: the property dialog refuses it.
  EXPECT_EQ(window.ImportIepg(PelkoFromNativePath(Fixture("morning_crlf.tvpi")).c_str()), 1);
  EXPECT_EQ(window.m_reservations.GetCount(), 1);
  // Version 2, a missing line, a date off the calendar: no reservation, and one message naming the file.
  for (const char* name : {"version2.tvpi", "seven_lines.tvpi", "february_30.tvpi"}) {
    window.boxes.clear();
    EXPECT_EQ(window.ImportIepg(PelkoFromNativePath(Fixture(name)).c_str()), 1) << name;
    ASSERT_EQ(window.boxes.size(), 1u) << name;
    EXPECT_NE(window.boxes[0].find(name), std::string::npos) << window.boxes[0];
  }
  EXPECT_EQ(window.m_reservations.GetCount(), 1);
  window.boxes.clear();
  // A file that does not exist gives 0, unlike one with contents that are refused.
  EXPECT_EQ(window.ImportIepg(PelkoFromNativePath(folder.Native("none.tvpi")).c_str()), 0);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_NE(window.boxes[0].find("none.tvpi"), std::string::npos) << window.boxes[0];
  window.boxes.clear();

  window.stationFound = -1;
  window.ImportIepg(PelkoFromNativePath(copy).c_str());
  EXPECT_EQ(window.boxes, std::vector<std::string>{"設定された地域にない放送局です。|Pelko"});
  window.stationFound = 1;
  window.boxes.clear();
  // Later than the programme's end, so the same file that was accepted before is now turned down.
  SetNow(Local(2009, 3, 2, 1, 0, 0));
  window.ImportIepg(PelkoFromNativePath(copy).c_str());
  EXPECT_EQ(window.boxes, std::vector<std::string>{"録画時間か過ぎました。|"});
}

TEST_F(Recording, AddedReservationsTakeThePlayersStation) {
  RecordWindow window(folder);
  window.OnAddReservation(reinterpret_cast<WPARAM>(new CChannelItem()), 0);  // no player: deleted
  EXPECT_TRUE(window.m_reservations.IsEmpty());
  // The item below names no station; the handler has to take StationC and index 2 from the channel
  // playing.
  ASSERT_TRUE(window.PlayChannel(u"Video", 2, 0));
  auto* item = new CChannelItem();
  item->kind = u"Video";
  item->start = Local(2009, 3, 1, 22, 0, 0);
  item->end = Local(2009, 3, 1, 23, 0, 0);
  window.confirmAnswer = IDOK;
  EXPECT_EQ(window.OnAddReservation(reinterpret_cast<WPARAM>(item), 0), 1);
  ASSERT_EQ(window.m_reservations.GetCount(), 1);
  EXPECT_EQ(Utf8(window.m_reservations.GetHead().station), "StationC");
  EXPECT_EQ(window.m_reservations.GetHead().channel, 2);
  // A cancelled confirmation leaves the list with its one entry.
  window.confirmAnswer = IDCANCEL;
  window.OnAddReservation(reinterpret_cast<WPARAM>(new CChannelItem(*item)), 0);
  EXPECT_EQ(window.m_reservations.GetCount(), 1);
}

}  // namespace
