// Recording through the real engine, source filter and simulated tuner: ten
// seconds of virtual time recorded by the record commands give a file with
// the header, the broadcast's packets unbroken after it, H.264 and AAC that
// ffprobe finds, and it plays; a full disk (a file-size limit in a child of
// this program) and a tuner pulled out mid-recording leave a readable file
// and a scheduler that goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChannelLookup.h"
#include "Darv_1Seg.h"
#include "EnginePlayer.h"
#include "EngineSurface.h"
#include "MenuWndRecording.h"
#include "ReservationChecks.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "device/ts_loop.h"
#include "user/messagebox.h"
#include "engine_test_support.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"
#include "paths/temp_folder.h"
#include "scratch_folder.h"

namespace {

// Records, time-shifts and reserves on a real playback window fed by the simulated tuner, then
// judges the result by the bytes on disk and by what ffprobe finds in them. The fixture opens the
// tuner and points the recording folder at a scratch folder; a test then makes a LiveRecordWindow,
// plays the station's channel and sends commands as window messages. Timers and posted graph
// events reach the window through the message loop in PumpUntil, so a test that waits must wait
// there. One static pointer leads the window procedure to its object, so one window lives at a
// time. The full-disk test runs this same program again as a child.
constexpr DWORD kPatienceMs = 20000;
// Bytes in one MPEG transport stream packet. After its 400-byte header a recording must be a whole
// number of these.
constexpr int kPacket = 188;
// Environment variable with the child's file-size limit in bytes. DiskFullChild skips itself when
// it is not set.
constexpr const char* kDiskFullChild = "PELKO_RECORDING_DISK_LIMIT";
constexpr const char* kDiskFullFolder = "PELKO_RECORDING_DISK_FOLDER";

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp(u"Pelko") { SetRegistryKey(u""); }
};

// Made on the first call and never deleted, so no destructor of it runs among those of other
// statics when the program exits.
TestApp& App() {
  static TestApp& app = *new TestApp();
  return app;
}

std::string Utf8(const CString& text) { return PelkoUtf16ToUtf8(static_cast<const WCHAR*>(text)); }

// The recording part on the real engine; commands come as WM_COMMAND.
class LiveRecordWindow : public CMenuWndRecording {
 public:
  LiveRecordWindow() {
    // Called only so that the application object exists before the window does.
    App();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LiveRecordWindow::Proc;
    wc.lpszClassName = u"Pelko_1Seg";
    RegisterClassW(&wc);
    s_window = this;
    // Messages sent during creation arrive before m_hMainWnd is assigned, so Proc hands them to
    // DefWindowProcW. A later window registers the class again; that fails without harm, because
    // the first registration still stands.
    m_hMainWnd = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
    m_strLastChannelType = u"Video";
  }
  ~LiveRecordWindow() override {
    // Playback stops first, while its window still exists and while calls still reach this class's
    // overrides; in the base destructor they no longer would.
    StopPlayback(0);
    DestroyWindow(m_hMainWnd);
    s_window = nullptr;
  }
  // Dispatches messages until done() holds or ms have passed on the layer's clock, so the real
  // wait shrinks with the clock speed: 10000 at speed 2.0 takes about five seconds. Tests that
  // just want time to pass give a predicate that stays false and ignore the result.
  bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (done()) return true;
      Sleep(10);
    }
    // One last look, so that a condition that came true during the final Sleep still counts.
    return done();
  }
  // SendMessageW returns after the handler has run, so a test may check the window's state on the
  // next line.
  void Command(UINT id) { SendMessageW(m_hMainWnd, WM_COMMAND, id, 0); }

  int completions = 0;
  int writeFailures = 0;

 protected:
  void RecomputeVideoLayout(int) override {
    // The cast gives null when there is no surface or it is of another kind, and then nothing is
    // laid out. The video takes a 16:9 area of the window: 320 by 180.
    if (auto* surface = dynamic_cast<CEngineSurface*>(Surface())) {
      surface->Object().SetWindowRect(RECT{0, 0, 320, 240});
      surface->Object().SetVideoRect(RECT{0, 0, 320, 180});
    }
  }
  void OnPlaybackComplete() override {
    ++completions;
    CMenuWndRecording::OnPlaybackComplete();
  }
  void OnRecordingWriteFailed() override {
    ++writeFailures;
    CMenuWndRecording::OnRecordingWriteFailed();
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // s_window is set before the window exists and cleared after it is destroyed; the handle check
    // keeps messages outside that span away from the object.
    if (s_window != nullptr && window == s_window->m_hMainWnd) {
      switch (message) {
        case WM_GRAPH_NOTIFY: return s_window->OnGraphNotify(wParam, lParam);
        case WM_TIMER: s_window->OnTimer(wParam); return 0;
        case WM_COMMAND:
          if (LOWORD(wParam) == ID_RECORD) s_window->OnRecord();
          if (LOWORD(wParam) == ID_RECORD_STOP) s_window->OnRecordStop();
          return 0;
        default: break;
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Not owned; set by the constructor and cleared by the destructor.
  static LiveRecordWindow* s_window;
};

LiveRecordWindow* LiveRecordWindow::s_window = nullptr;

// Runs the command in a shell and returns its standard output. The status is the raw one from
// pclose, where 0 means a normal exit with code 0. When the pipe cannot be opened the status is
// left untouched, so callers should preset it to a failure.
std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int result = pclose(pipe);
  if (status != nullptr) *status = result;
  return out;
}

// A file that cannot be opened reads as empty, so callers assert the size before they cut off the
// header.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The packet identifier is 13 bits: the low five of the second byte, then the third byte. Bytes
// 0x5F 0xFF give 0x1FFF, the null packet.
int Pid(const BYTE* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
// The content of these tables changes with the time of day, so UnbrokenRun neither anchors on them
// nor compares more than their headers.
bool IsTimeTable(int pid) { return pid == 0x14 || pid == 0x12 || pid == 0x27; }

// How many of the recorded packets, from the first, are one unbroken run of
// the endless broadcast (tables that tell the time compared by their headers).
size_t UnbrokenRun(const std::string& packets) {
  PelkoTsLoop loop;
  if (!loop.Load(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", 0)) return 0;
  const size_t count = packets.size() / kPacket;
  const auto* bytes = reinterpret_cast<const BYTE*>(packets.data());
  // The anchor is the first packet with content that can be looked up: null packets look alike and
  // time tables differ from the loop's copy. A recording with nothing else counts as no run.
  size_t anchor = 0;
  while (anchor < count && (Pid(bytes + anchor * kPacket) == 0x1FFF || IsTimeTable(Pid(bytes + anchor * kPacket))))
    ++anchor;
  if (anchor == count) return 0;
  // The recording lies in the past, so the packet on air now, plus a small margin, bounds the
  // search.
  const int64_t onAir = static_cast<int64_t>(loop.PacketAt(PelkoNowNs()));
  size_t best = 0;
  // Broadcast packet n is tried as the anchor, which puts the recording's first packet at n -
  // anchor. With anchor 3 and n 1000 that is packet 997; starting at n = anchor keeps it from
  // going below zero.
  for (int64_t n = static_cast<int64_t>(anchor); n <= onAir + 270; ++n) {
    BYTE p[kPacket];
    loop.Packet(static_cast<uint64_t>(n), p);
    if (std::memcmp(p, bytes + anchor * kPacket, kPacket) != 0) continue;
    size_t matched = 0;
    for (; matched < count; ++matched) {
      loop.Packet(static_cast<uint64_t>(n - static_cast<int64_t>(anchor) + static_cast<int64_t>(matched)), p);
      // Even for a time table the four header bytes include the identifier and continuity counter,
      // so a packet lost there still breaks the run.
      if (std::memcmp(p, bytes + matched * kPacket, IsTimeTable(Pid(p)) ? 4 : kPacket) != 0) break;
    }
    // The anchor's bytes may occur at several places in the loop, so the longest run of all
    // candidates is kept.
    best = std::max(best, matched);
    if (best == count) break;
  }
  return best;
}

// The header the format gives, written independently: UTF-16LE through iconv, zeros to 400.
std::string GoldenHeader(const std::string& station, const std::string& title, __time64_t start, long long duration) {
  struct tm local{};
  const time_t at = static_cast<time_t>(start);
  localtime_r(&at, &local);
  char text[512];
  std::snprintf(text, sizeof text, "station:%s\ntitle:%s\ndate:%04d/%02d/%02d %02d:%02d:%02d\nduration:%lld\n",
                station.c_str(), title.c_str(), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, duration);
  ScratchFolder scratch("pelko-golden");
  scratch.Write("text", text);
  // iconv writes no byte-order mark when the byte order is named in the encoding, so FF FE is put
  // in front by hand.
  std::string utf16 = "\xFF\xFE" + RunCommand("iconv -f UTF-8 -t UTF-16LE " + scratch.Native("text"));
  utf16.resize(400, '\0');
  return utf16;
}

class RecordingLive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
    LiveEnvironment::OpenTuner();
    App().WriteProfileInt(u"Settings\\general", u"region", 31);
    // Must be set before a recording starts, or its file would land outside the scratch folder.
    App().WriteProfileString(u"Settings\\general", u"rec_folder", PelkoFromNativePath(folder.Native("rec")).c_str());
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave the clock running fast; this keeps that from
    // the next test.
    PelkoSetClockSpeed(1.0);
    LiveEnvironment::CloseTuner();
  }
  // Finds the channel list index of the simulated station by its frequency, or -1. The index
  // depends on the list, so tests look it up and do not assume it.
  static int StationIndex() {
    for (int index = 0; index < GetChannelCount(); ++index) {
      int khz = 0, rate = 0;
      CString broadcaster, station;
      if (GetChannelInfo(index, &khz, &broadcaster, &station, &rate) && khz == kStationKHz) return index;
    }
    return -1;
  }
  static CString StationName(int index) {
    int khz = 0, rate = 0;
    CString broadcaster, station;
    GetChannelInfo(index, &khz, &broadcaster, &station, &rate);
    return station;
  }
  // A new fixture object is made for each test, and with it a new folder.
  ScratchFolder folder{"pelko-recording-live"};
};

TEST_F(RecordingLive, TenSecondsOfVirtualTimeRecordedByTheCommands) {
  const int index = StationIndex();
  ASSERT_GE(index, 0);
  const CString station = StationName(index);
  PelkoSetClockEpoch(1235909107000LL);  // 2009/03/01 21:05:07 in Tokyo
  LiveRecordWindow window;
  ASSERT_TRUE(window.PlayChannel(u"Video", index, 0));
  ASSERT_TRUE(window.PumpUntil([] { return false; }, 1500) || true);
  // The broadcast follows the same clock, so ten seconds of programme are recorded in about five
  // real ones.
  PelkoSetClockSpeed(2.0);
  SYSTEMTIME named{};
  // Read right before the command, since the file name carries the second in which the recording
  // starts.
  GetLocalTime(&named);
  window.Command(ID_RECORD);
  ASSERT_TRUE(window.m_bRecordRequested);
  const std::string path = PelkoToNativePath(window.m_strRecordingPath);
  char expectedName[64];
  std::snprintf(expectedName, sizeof expectedName, "_%04d%02d%02d_%02d_%02d_%02d.ksv", named.wYear, named.wMonth,
                named.wDay, named.wHour, named.wMinute, named.wSecond);
  const std::string stationName = Utf8(station);
  EXPECT_EQ(path, folder.Native("rec/" + stationName + "/" + stationName + expectedName));
  const __time64_t start = window.m_tRecordStart;
  window.PumpUntil([] { return false; }, 10000);
  window.Command(ID_RECORD_STOP);
  PelkoSetClockSpeed(1.0);
  EXPECT_FALSE(window.m_bRecordRequested);

  const std::string file = ReadFile(path);
  // An ASSERT, because the size arithmetic and substr(400) below need a file longer than its
  // header.
  ASSERT_GT(file.size(), 400u + 1000 * kPacket);
  EXPECT_EQ(file.substr(0, 400), GoldenHeader(stationName, "", start, 10));
  EXPECT_EQ((file.size() - 400) % kPacket, 0u);
  EXPECT_EQ(UnbrokenRun(file.substr(400)), (file.size() - 400) / kPacket) << "the broadcast's packets, unbroken";

  // ffprobe must skip the 400 header bytes and be told the format to read the packets that follow.
  const std::string probe = RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries "
                                       "stream=codec_name -show_entries format=duration -of default=nw=1 " + path);
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
  const size_t at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  // The 9 steps over "duration=". A value that is not a number reads as 0 and fails the lower
  // bound.
  const double seconds = std::atof(probe.c_str() + at + 9);
  EXPECT_GT(seconds, 8.5) << probe;
  EXPECT_LT(seconds, 11.5) << probe;

  ASSERT_TRUE(window.PlayFile(window.m_strRecordingPath, 0));
  // The clock runs at normal speed again, so the ten seconds fit into the twenty allowed.
  EXPECT_TRUE(window.PumpUntil([&] { return window.completions == 1; }, kPatienceMs)) << "played to its end";
}

TEST_F(RecordingLive, ATunerPulledOutMidRecordingLeavesAReadableFileAndTheSchedulerFree) {
  const int index = StationIndex();
  ASSERT_GE(index, 0);
  LiveRecordWindow window;
  ASSERT_TRUE(window.PlayChannel(u"Video", index, 0));
  window.Command(ID_RECORD);
  const std::string path = PelkoToNativePath(window.m_strRecordingPath);
  window.PumpUntil([] { return false; }, 2500);
  PelkoTunerSetPresence(false, false);
  window.PumpUntil([] { return false; }, 500);
  window.StopPlayback(0);  // as the main window does when the tuner goes
  // Read only after the stop, because the header is written when the recording ends.
  const std::string file = ReadFile(path);
  ASSERT_GT(file.size(), 400u + 50 * kPacket);
  EXPECT_EQ((file.size() - 400) % kPacket, 0u);
  // The byte-order mark and "stat" in UTF-16LE. The length is given because the zero bytes would
  // end a plain C string.
  EXPECT_EQ(file.substr(0, 10), std::string("\xFF\xFEs\0t\0a\0t\0", 10));
  EXPECT_NE(RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries stream=codec_name -of "
                       "default=nw=1 " + path).find("codec_name=h264"), std::string::npos);

  // Back in, the next reservation records.
  PelkoTunerSetPresence(true, false);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  CChannelItem item;
  item.kind = u"Video";
  item.channel = index;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  item.start = now;
  item.end = now;
  item.end.wHour = (WORD)((now.wHour + 1) % 24);
  // Only the hour is moved, not the date, so an end past midnight would lie before the start. At
  // 23:30 the end becomes 23:59:59 of the same day.
  if (item.end.wHour == 0) item.start.wHour = item.end.wHour = now.wHour, item.end.wMinute = 59, item.end.wSecond = 59;
  window.m_reservations.AddTail(item);
  // Nothing calls the tick directly here: the timer armed now must fire in PumpUntil and start the
  // recording.
  window.ArmReservationTimer();
  EXPECT_TRUE(window.PumpUntil([&] { return window.m_bReservedRecording != FALSE; }, 5000));
}

TEST_F(RecordingLive, TimeShiftPausesResumesWhenFullAndGoesBackLive) {
  const int index = StationIndex();
  ASSERT_GE(index, 0);
  LiveRecordWindow window;
  ASSERT_TRUE(window.PlayChannel(u"Video", index, 0));
  window.PumpUntil([] { return false; }, 1000);
  // One minute, so that the ring can be filled within the test.
  window.m_nTimeshiftDuration = 1;
  window.ToggleTimeShift();
  CPlaybackPlayer* player = window.Player();
  ASSERT_EQ(player->IsTimeShifting(), 1);
  EXPECT_EQ(player->State(), kPlayerPaused);
  // The process id in the name gives each running player its own ring.
  const std::string ring = PelkoPrivateTempFolder() + "/Pelko-" + std::to_string(getpid()) + ".tmp";
  EXPECT_TRUE(std::filesystem::exists(ring)) << ring;
  window.Command(ID_RECORD);
  EXPECT_EQ(player->IsRecording(), 0) << "no recording during time-shift";

  // Resumed from the ring, paused again: a one-minute ring fills and the graph runs on by itself.
  window.TogglePlayPause();
  EXPECT_EQ(player->State(), kPlayerRunning);
  window.PumpUntil([] { return false; }, 1000);
  window.TogglePlayPause();
  EXPECT_EQ(player->State(), kPlayerPaused);
  // At eight times the speed the one-minute ring fills in about 7.5 real seconds; the limit of
  // 120000 is then 15.
  PelkoSetClockSpeed(8.0);
  EXPECT_TRUE(window.PumpUntil([&] { return player->State() == kPlayerRunning; }, 120000)) << "EC_TIMESHIFT_FULL resumed";
  PelkoSetClockSpeed(1.0);
  EXPECT_EQ(player->IsTimeShifting(), 1);

  window.ToggleTimeShift();
  EXPECT_EQ(player->IsTimeShifting(), 0);
  EXPECT_EQ(player->State(), kPlayerRunning) << "live again";
  EXPECT_FALSE(std::filesystem::exists(ring)) << "the ring deleted";
  window.Command(ID_RECORD);
  EXPECT_EQ(player->IsRecording(), 1);
  window.Command(ID_RECORD_STOP);
}

// Another process holding the lock of the ring's file, until it is killed.
class RingHolder {
 public:
  // Returns once the child has reported whether it holds the lock, so no wait is needed
  // afterwards. It takes a second process because POSIX record locks do not conflict within the
  // process that owns them.
  explicit RingHolder(const std::string& ring) {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // Only calls a forked child of a threaded process may make.
      const int fd = open(ring.c_str(), O_RDWR | O_CREAT, 0600);
      struct flock whole {};
      // Start and length stay zero from the initialiser, which locks the file to its end however
      // far it grows.
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      const char held = fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &held, 1);
      // The lock lasts as long as this process, and the child must not return into the test's
      // code.
      for (;;) pause();
    }
    // With the parent's write end closed, the read below ends with 0 bytes if the child dies
    // before it reports.
    close(ready[1]);
    char held = 'n';
    m_holding = m_pid > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
  }
  ~RingHolder() {
    // A failed fork leaves -1, and kill with -1 would signal every process it may reach.
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    // Waiting makes sure that the child, and with it the lock, is gone before the caller goes on.
    waitpid(m_pid, nullptr, 0);
  }
  bool Holding() const { return m_holding; }

 private:
  pid_t m_pid = -1;
  bool m_holding = false;
};

// Time-shift whose ring cannot be taken tells why in a box, once the switch
// is over, and live television goes on as it was.
TEST_F(RecordingLive, TimeShiftThatCannotTakeItsRingTellsWhyAndLiveGoesOn) {
  const int index = StationIndex();
  ASSERT_GE(index, 0);
  LiveRecordWindow window;
  ASSERT_TRUE(window.PlayChannel(u"Video", index, 0));
  window.PumpUntil([] { return false; }, 1000);
  CPlaybackPlayer* player = window.Player();
  ASSERT_EQ(player->State(), kPlayerRunning);
  const std::string ring = PelkoPrivateTempFolder() + "/Pelko-" + std::to_string(getpid()) + ".tmp";
  const std::u16string ringPath = PelkoFromNativePath(ring);
  struct Row {
    int line;
    bool heldByAnotherProcess;  // else a folder stands at the ring's path
    const char* cause;
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, true, "- 共有違反。 他のアプリケーションで使用中なのか確認してください。"},
      {ROW, false, "- ファイルを作成する権限がないです。"},
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    std::unique_ptr<RingHolder> holder;
    if (row.heldByAnotherProcess) {
      holder = std::make_unique<RingHolder>(ring);
      ASSERT_TRUE(holder->Holding());
    } else {
      // A folder at the ring's path cannot be opened as a file for writing.
      ASSERT_TRUE(std::filesystem::create_directory(ring));
    }
    std::vector<PelkoMessageBoxRecord> boxes;
    // Starts as true, so the check below fails unless the policy really ran and saw the change
    // finished.
    bool changingUnderBox = true;
    PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
      boxes.push_back(box);
      changingUnderBox = window.PlaybackChanging();
      return PelkoDefaultMessageBoxAnswer(box.type);
    });
    window.ToggleTimeShift();
    // Taken back at once, because the policy refers to locals of this loop pass.
    PelkoSetMessageBoxPolicy(nullptr);
    EXPECT_EQ(player->IsTimeShifting(), 0);
    ASSERT_EQ(boxes.size(), 1u) << "the refusal is told once";
    const std::string text = Utf8(boxes[0].text.c_str());
    EXPECT_EQ(text.rfind("タイムシフト用のファイルを作成できません。タイムシフトできませんでした。", 0), 0u) << text;
    EXPECT_NE(text.find(Utf8(ringPath.c_str())), std::string::npos) << text;
    EXPECT_NE(text.find(row.cause), std::string::npos) << text;
    EXPECT_EQ(boxes[0].owner, window.m_hMainWnd);
    EXPECT_FALSE(changingUnderBox) << "the box came inside the playback change";
    // The same player object means that live television was not torn down and built again.
    EXPECT_EQ(player, window.Player());
    EXPECT_EQ(player->State(), kPlayerRunning) << "live television goes on";
    // The holder goes before its file is removed. The same remove call also takes away the empty
    // folder of the other row.
    holder.reset();
    std::filesystem::remove(ring);
  }
  // With the ring free again, time-shift starts.
  window.ToggleTimeShift();
  EXPECT_EQ(player->IsTimeShifting(), 1);
  window.ToggleTimeShift();
  EXPECT_EQ(player->IsTimeShifting(), 0);
}

// The child's part of the full disk: plays, then limits the size of every
// file it writes and records until the graph tells of the failed write.
TEST_F(RecordingLive, DiskFullChild) {
  const char* limit = std::getenv(kDiskFullChild);
  if (limit == nullptr) GTEST_SKIP() << "run by AFullDiskEndsTheRecordingWithItsHeaderAndTellsTheUser";
  const int index = StationIndex();
  ASSERT_GE(index, 0);
  // Recorded into the parent's folder: this one's goes with the child.
  App().WriteProfileString(u"Settings\\general", u"rec_folder", PelkoFromNativePath(std::getenv(kDiskFullFolder)).c_str());
  LiveRecordWindow window;
  ASSERT_TRUE(window.PlayChannel(u"Video", index, 0));
  // By default this signal kills a process that writes past its limit; ignored, the write fails
  // with an error that the recording can report.
  signal(SIGXFSZ, SIG_IGN);
  // Lowered only after playback has started, and for this process alone. The output to the parent
  // goes through a pipe, which the limit does not touch.
  rlimit size{static_cast<rlim_t>(std::atol(limit)), RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
  window.Command(ID_RECORD);
  // The parent finds the path by this line, so its form must match the search there.
  std::printf("RECORDING %s\n", PelkoToNativePath(window.m_strRecordingPath).c_str());
  ASSERT_TRUE(window.PumpUntil([&] { return window.writeFailures > 0; }, kPatienceMs));
  EXPECT_FALSE(window.m_bRecordRequested) << "the recording ended";
  EXPECT_EQ(window.m_playlist.GetCount(), 1);

  // The scheduler goes on: a reservation due now records.
  CChannelItem item;
  item.kind = u"Video";
  item.channel = index;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  item.start = now;
  item.end = now;
  item.end.wHour = (WORD)((now.wHour + 1) % 24);
  if (item.end.wHour == 0) item.end.wHour = now.wHour, item.end.wMinute = 59, item.end.wSecond = 59;
  window.m_reservations.AddTail(item);
  window.ArmReservationTimer();
  // The limit counts per file, so the new recording has room to start.
  EXPECT_TRUE(window.PumpUntil([&] { return window.m_bReservedRecording != FALSE; }, 5000));
}

TEST_F(RecordingLive, AFullDiskEndsTheRecordingWithItsHeaderAndTellsTheUser) {
  char self[4096] = {};
  // readlink adds no terminating zero; the zeroed buffer and the byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  int status = -1;
  // 400 + 75200 + 77 = 75677 bytes. The 77 put the limit in the middle of a packet, so the check
  // for whole packets below means something: at most 75600 bytes can remain.
  const long limit = 400 + 400 * kPacket + 77;
  const std::string out = RunCommand(std::string(kDiskFullChild) + "=" + std::to_string(limit) + " " +
                                         kDiskFullFolder + "=" + folder.Native("rec") + " " + self +
                                         " --gtest_filter=RecordingLive.DiskFullChild 2>&1",
                                     &status);
  ASSERT_EQ(status, 0) << out;
  // A skipped child also exits with 0, but then reports no passed test.
  ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  const size_t at = out.find("RECORDING ");
  ASSERT_NE(at, std::string::npos);
  const std::string path = out.substr(at + 10, out.find('\n', at) - at - 10);
  const std::string file = ReadFile(path);
  ASSERT_GT(file.size(), 400u + 100 * kPacket);
  EXPECT_LE(file.size(), static_cast<size_t>(limit));
  EXPECT_EQ((file.size() - 400) % kPacket, 0u) << "ends on a packet boundary";
  EXPECT_EQ(file.substr(0, 10), std::string("\xFF\xFEs\0t\0a\0t\0", 10)) << "with its header";
  EXPECT_NE(RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries stream=codec_name -of "
                       "default=nw=1 " + path).find("codec_name=h264"), std::string::npos);
}

}  // namespace
