// The player end to end, as a user meets it: a first start without settings
// asks for a channel scan, Yes runs it in the scan dialog; Ctrl+1 shows the
// station's picture as ffmpeg decodes it, and the present programme's title;
// Ctrl+M shows its captions when the broadcast says, and its tone sounds;
// Ctrl+R, ten seconds and Ctrl+E leave a recording ffprobe reads, its header
// naming station and programme; time-shift holds the picture and Space goes
// on from it, a minute of the broadcast picture by picture at its pace;
// Ctrl+S a snapshot; F4 closes the channel and Ctrl+O plays the
// recording to its end, its name on the control bar; Alt+X closes the
// player; a second start comes back with the channels, the last channel, the
// volume, the captions, the channel pane, the play list and the window's
// place, and records the reservation the record manager left in its list,
// then one the user makes in the reservation dialogs.
// Shorter runs meet faults from outside: a close while the playback error box
// is up, a recording file that cannot be made, a full disk while recording, a
// play list named at start, a play list with an entry that cannot play, the
// first one included, or with a byte-order mark, a file named at start that
// cannot play; and an on-screen message is seen over the moving picture.
// Keys pass the program's own pump: injected on the headless display, typed
// by xdotool on the SDL display (the "_screen" build), where every step's
// screen is also held against the window's framebuffer.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ChannelLookup.h"
#include "DlgChannel.h"
#include "EnginePlayer.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "QuarnApp.h"
#include "SkinScrollStatic.h"
#include "base/unicode.h"
#include "broadcast_checks.h"
#include "commdlg/open_file_name.h"
#include "device/tuner_control.h"
#include "dialogs_channel_ids.h"
#include "dialogs_scan_ids.h"
#include "display/framebuffer.h"
#include "dshow/renderhooks.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"
#include "paths/temp_folder.h"
#include "user/input_injection.h"
#include "user/messagebox.h"
#ifdef E2E_ON_SCREEN
#include "screen_capture.h"
#include "sdl_test_support.h"
#endif

namespace {

using namespace broadcast_checks;

constexpr int kPatienceMs = 30000;
constexpr int kPacket = 188;
constexpr int kHeaderBytes = 400;
constexpr int kPicturesPerSecond = 15;
// How late the window may paint or clear a caption: its caption timer's
// period, and the pump's delays, doubled on the fast clock.
constexpr int64_t kCaptionLateMs = 800;
// How far the broadcast may be past the picture shown beyond what is measured
// (how late that picture was drawn and how long it has been held).
constexpr int64_t kPictureLateMs = 300;
constexpr int kJudgedCaptionMoments = 3;
constexpr int kJudgedClearMoments = 1;
constexpr int kCaptionInk = 40;  // pixels in a caption colour that make a painted strip
// The picture's top rows, where the decoder draws an on-screen message into
// it: pictures are told apart below them.
constexpr int kMessageRows = 32;
const std::string kBroadcast = std::string(SAMPLE_BROADCAST) + "/uhf27.ts";
const std::string kTruth = std::string(SAMPLE_BROADCAST) + "/uhf27.truth";

CQuarnApp theApp;

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
  return app_test::PumpUntil(condition, timeoutMs);
}
using app_test::LocalTimeIn;
using app_test::PumpFor;
using app_test::SecondsAfter;

// Virtual time passes faster for a while, as the run waits on it.
struct FastClock {
  explicit FastClock(double speed) { PelkoSetClockSpeed(speed); }
  ~FastClock() { PelkoSetClockSpeed(1.0); }
};

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Home() { return std::getenv("HOME"); }

std::u16string TimeText(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return PelkoUtf8ToUtf16(text);
}

struct Reservation {
  std::u16string station;
  int channel;
  SYSTEMTIME start, end;
};

// The reservation list as the record manager leaves it for the player:
// UTF-16LE with its mark, LF line ends, entries numbered from 0.
void WriteReservationList(const std::string& path, const std::vector<Reservation>& entries) {
  std::u16string text = u"Version=1.1\nEntries=" + PelkoUtf8ToUtf16(std::to_string(entries.size())) + u"\n";
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::u16string n = PelkoUtf8ToUtf16(std::to_string(k));
    text += u"SName" + n + u"=" + entries[k].station + u"\n";
    text += u"CH" + n + u"=" + PelkoUtf8ToUtf16(std::to_string(entries[k].channel)) + u"\n";
    text += u"Start" + n + u"=" + TimeText(entries[k].start) + u"\n";
    text += u"End" + n + u"=" + TimeText(entries[k].end) + u"\n";
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (char16_t c : text) out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
}

// Where a drawn picture stands in the sample broadcast's loop of pictures.
class PictureClock {
 public:
  explicit PictureClock(const std::vector<size_t>& sequence) : m_count(static_cast<int>(sequence.size())) {
    for (int i = 0; i < m_count; ++i) m_index.emplace(sequence[i], i);
  }
  // The picture's number in the loop, -1 for a picture the broadcast does not have.
  int IndexOf(size_t hash) const {
    const auto found = m_index.find(hash);
    return found == m_index.end() ? -1 : found->second;
  }
  // Pictures from a forward to b, over the loop's end.
  int Ahead(int a, int b) const { return m_count == 0 ? 0 : ((b - a) % m_count + m_count) % m_count; }

 private:
  int m_count;
  std::unordered_map<size_t, int> m_index;
};

// Time-shifted playback held against the broadcast's own picture counter,
// from the picture held at the pause on. Each picture is the one after the
// picture before, or that one again; pictures between are missing unless
// the renderer may have dropped them as late (a loaded machine): it drops a
// picture that comes more than 100 ms after its time, and they came before
// the picture after them was drawn. After a paused picture they can only
// have been due once the pause was over.
// The air moves on one picture every 1/15 s, so a picture due u pictures
// after the held one is as far behind the air as its due time less u / 15 s,
// give or take the constant of the broadcast's start. That due time is the
// graph's reference clock's: a machine too loaded to keep the sound fed holds
// that clock, which delays the whole stream alike and is no fault of pace.
struct ShiftedPlayback {
  int played = 0;             // pictures from the held one to the last drawn
  int timed = 0;              // pictures with a due time after the pause
  int64_t firstDelayNs = 0;   // behind the air, the first picture due after the pause
  int64_t leastDelayNs = 0, mostDelayNs = 0;
  std::string wrong;          // pictures out of the broadcast's order
};

ShiftedPlayback FollowShiftedPlayback(const PictureClock& pictures, const std::vector<DrawnFrames::Picture>& drawn,
                                      size_t heldAt) {
  constexpr int64_t kPictureNs = 1000000000LL / kPicturesPerSecond;
  constexpr int64_t kDropLateNs = 100000000;
  ShiftedPlayback playback;
  if (heldAt >= drawn.size()) return playback;
  int last = pictures.IndexOf(drawn[heldAt].hash);
  int64_t lastDueNs = -1, lastDrawnNs = drawn[heldAt].drawnNs;  // of the last picture drawn
  for (size_t k = heldAt + 1; k < drawn.size(); ++k) {
    const DrawnFrames::Picture& picture = drawn[k];
    const int index = pictures.IndexOf(picture.hash);
    if (index < 0 || last < 0) {
      if (playback.wrong.size() < 300) playback.wrong += " [a picture the broadcast does not have]";
      last = index < 0 ? last : index;
      continue;
    }
    const int ahead = pictures.Ahead(last, index);
    const int64_t firstMissingDueNs = picture.dueNs - int64_t(ahead - 1) * kPictureNs;
    const bool mayHaveDropped = picture.dueNs >= 0 && picture.drawnNs >= picture.dueNs - kPictureNs + kDropLateNs &&
                                (lastDueNs >= 0 || firstMissingDueNs >= lastDrawnNs);
    if (ahead > 1 && !mayHaveDropped && playback.wrong.size() < 300)
      playback.wrong += " [" + std::to_string(last) + " then " + std::to_string(index) + "]";
    playback.played += ahead;
    last = index;
    lastDueNs = picture.dueNs;
    lastDrawnNs = picture.drawnNs;
    if (picture.dueNs < 0) continue;
    const int64_t delay = picture.clockDueNs - int64_t(playback.played) * kPictureNs;
    if (playback.timed++ == 0) playback.firstDelayNs = playback.leastDelayNs = playback.mostDelayNs = delay;
    playback.leastDelayNs = std::min(playback.leastDelayNs, delay);
    playback.mostDelayNs = std::max(playback.mostDelayNs, delay);
  }
  return playback;
}

// The title of the programme on air now. The simulated tuner repeats the
// programmes the broadcast's EIT carries (its present and following ones)
// back to back from the first one's start, at today's time (JST).
std::u16string PresentTitle(const std::map<std::string, std::string>& truth) {
  auto seconds = [](const std::string& text) {
    std::tm t{};
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return static_cast<long long>(timegm(&t));
  };
  struct Programme {
    long long start, length;
    std::string title;
  };
  std::vector<Programme> programmes;
  for (int i = 0; i < 2 && truth.count("eit." + std::to_string(i) + ".start") != 0; ++i) {
    const std::string key = "eit." + std::to_string(i) + ".";
    programmes.push_back({seconds(truth.at(key + "start")), std::stoll(truth.at(key + "duration_seconds")),
                          truth.at(key + "title")});
  }
  if (programmes.empty()) return {};
  for (size_t i = 0; i < programmes.size(); ++i)  // an unknown length lasts until the next one
    if (programmes[i].length < 0)
      programmes[i].length = i + 1 < programmes.size() ? programmes[i + 1].start - programmes[i].start : 3600;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const long long utc = static_cast<long long>(((ULONGLONG)now.dwHighDateTime << 32 | now.dwLowDateTime) / 10000000ULL) -
                        11644473600LL;
  const long long anchor = programmes.front().start;
  const long long cycle = programmes.back().start + programmes.back().length - anchor;
  const long long within = ((utc + 9 * 3600 - anchor) % cycle + cycle) % cycle;
  size_t present = 0;
  while (present + 1 < programmes.size() && programmes[present + 1].start - anchor <= within) ++present;
  return PelkoUtf8ToUtf16(programmes[present].title);
}

// The text of a recording's header: UTF-16LE after its mark, up to the first NUL.
std::u16string HeaderText(const std::string& file) {
  std::u16string text;
  for (size_t i = 2; i + 1 < std::min<size_t>(file.size(), kHeaderBytes); i += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(file[i]) |
                                                static_cast<unsigned char>(file[i + 1]) << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// The caption strip held against the generator's truth, moment by moment.
// A moment is timed by the picture then shown (its place in the broadcast's
// loop), so a slow machine judges the same moments as a fast one, only later.
// The window shows a due statement on its 500 ms caption timer and clears it
// its display time later, and the picture that tells the time may lag: by
// as long as it was drawn late and has been held since. A moment near a start
// or an end is not judged, which leaves no gap between statements to judge
// (the live captions test checks the clearing), except after a statement that
// only clears: the strip is empty there.
class CaptionWatch {
 public:
  CaptionWatch(const PictureClock& pictures, const std::string& truthPath) : m_pictures(pictures) {
    m_statements = ReadCaptionStatements(truthPath, &m_loopMs);
  }
  bool HasStatements() const { return !m_statements.empty(); }

  // Pumps, looking at the strip every 40 ms, until the pictures have gone
  // on by streamMs of the broadcast and at least `judged` moments with a
  // statement shown and `judgedClears` after a clear could be judged in all,
  // or patienceMs has passed.
  void Watch(CMenuWnd* window, DrawnFrames& frames, int64_t streamMs, int judged, int judgedClears, int patienceMs) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    int64_t passed = 0;
    int last = -1;
    auto shownSince = Clock::now();
    // How much longer than asked this thread's pumps took of late: the
    // window's caption timer runs on it, and fires that much later.
    std::deque<std::pair<Clock::time_point, int64_t>> overruns;
    const auto end = Clock::now() + std::chrono::milliseconds(patienceMs);
    while ((passed < streamMs || m_judged < judged || m_judgedClears < judgedClears) && Clock::now() < end) {
      const auto pumped = Clock::now();
      PumpFor(40);
      overruns.emplace_back(Clock::now(), std::max<int64_t>(0, ms(Clock::now() - pumped) - 40));
      while (overruns.front().first < overruns.back().first - std::chrono::seconds(2)) overruns.pop_front();
      int64_t overrunMs = 0;
      for (const auto& [at, overrun] : overruns) overrunMs = std::max(overrunMs, overrun);
      const std::vector<size_t> hashes = frames.Hashes();
      const int picture = hashes.empty() ? -1 : m_pictures.IndexOf(hashes.back());
      const CaptionStripSample strip = LookAtCaptionStrip(window);
      if (picture < 0) continue;  // a picture the broadcast does not have (an on-screen message in it)
      const int ahead = last < 0 ? 0 : m_pictures.Ahead(last, picture);
      if (ahead <= 5 * kPicturesPerSecond) passed += int64_t(ahead) * 1000 / kPicturesPerSecond;
      const auto now = Clock::now();
      if (picture != last) shownSince = now;
      last = picture;
      Judge(int64_t(picture) * 1000 / kPicturesPerSecond, strip, kCaptionLateMs + overrunMs,
            kPictureLateMs + frames.LastLateMs() + ms(now - shownSince));
    }
  }
  int Judged() const { return m_judged; }
  int JudgedClears() const { return m_judgedClears; }
  const std::string& Wrong() const { return m_wrong; }
  int64_t StreamWatched() const { return m_latest - m_watchedFrom; }

 private:
  // lateMs: how late the window may paint or clear a caption; lagMs: how far
  // the broadcast may be past the picture that tells t.
  void Judge(int64_t t, const CaptionStripSample& strip, int64_t lateMs, int64_t lagMs) {
    if (m_watchedFrom < 0) m_watchedFrom = m_latest = t;
    while (m_loopMs > 0 && t + m_loops * m_loopMs < m_latest - m_loopMs / 2) ++m_loops;  // the loop began again
    m_latest = t + m_loops * m_loopMs;
    const CaptionStatement* showing = nullptr;
    bool cleared = false;
    bool unsure = false;
    const size_t n = m_statements.size();
    for (size_t i = 0; i < n; ++i) {
      const CaptionStatement& statement = m_statements[i];
      for (const int64_t at : {t, t + m_loopMs}) {
        const int64_t from = statement.fromMs;
        if (statement.clears) {
          // Empty from the clear until the next statement shows.
          const int64_t next = m_statements[(i + 1) % n].fromMs + (i + 1 == n ? m_loopMs : 0);
          if (at >= from + lateMs && at < next - lagMs) cleared = true;
          unsure = unsure || (at >= from - lagMs && at < from + lateMs);
          continue;
        }
        const int64_t to = from + statement.shownMs;
        if (at >= from + lateMs && at < to - lagMs) showing = &statement;
        unsure = unsure || (at >= from - lagMs && at < from + lateMs) ||
                 (at >= to - lagMs && at < to + lateMs);
        // A statement released before the captions were on stays unshown.
        if (at >= from && at < to && m_latest - (at - from) < m_watchedFrom) unsure = true;
      }
    }
    if (unsure) return;
    if (cleared && showing == nullptr) {
      ++m_judgedClears;
      if ((strip.inked != 0 || !strip.text.empty()) && m_wrong.size() < 400)
        m_wrong += " [" + std::to_string(t) + " ms: " + std::to_string(strip.inked) + " px after a clear]";
      return;
    }
    if (showing == nullptr) return;
    ++m_judged;
    bool right = strip.inked >= kCaptionInk;
    for (const std::string& colour : showing->colours) {
      const auto painted = strip.colours.find(colour);
      right = right && painted != strip.colours.end() && painted->second > 10;
    }
    if (!right && m_wrong.size() < 400) m_wrong += " [" + std::to_string(t) + " ms: " + std::to_string(strip.inked) + " px]";
  }

  const PictureClock& m_pictures;
  std::vector<CaptionStatement> m_statements;
  int64_t m_loopMs = 0;
  int64_t m_watchedFrom = -1, m_latest = -1;  // picture times on a line that goes on over the loop's end
  int m_loops = 0;
  int m_judged = 0;
  int m_judgedClears = 0;  // moments after a statement that only clears
  std::string m_wrong;
};

#ifdef E2E_ON_SCREEN
constexpr int kScreenWidth = 800, kScreenHeight = 600;  // the size sdl_test_support starts Xvfb with

// The X window showing that window: a visible one with its title and its place.
std::string XWindowOf(HWND window) {
  WCHAR title[128] = {};
  GetWindowTextW(window, title, 128);
  RECT at{};
  GetWindowRect(window, &at);
  const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name",
                                    "^" + PelkoUtf16ToUtf8(title) + "$", "getwindowgeometry", "%@"});
  // "Window <id>\n  Position: x,y (screen: 0)\n  Geometry: wxh\n" for each.
  std::string id;
  for (size_t pos = 0; (pos = found.out.find("Window ", pos)) != std::string::npos;) {
    const std::string candidate = found.out.substr(pos + 7, found.out.find('\n', pos) - pos - 7);
    int x = -1, y = -1, w = -1, h = -1;
    const size_t position = found.out.find("Position:", pos), geometry = found.out.find("Geometry:", pos);
    if (position == std::string::npos || geometry == std::string::npos) break;
    std::sscanf(found.out.c_str() + position, "Position: %d,%d", &x, &y);
    std::sscanf(found.out.c_str() + geometry, "Geometry: %dx%d", &w, &h);
    if (id.empty() || (x == at.left && y == at.top && w == at.right - at.left && h == at.bottom - at.top)) id = candidate;
    pos = geometry;
  }
  return id;
}

// The window gets the keyboard, as a click on it would give it.
void FocusOnScreen(HWND window) {
  if (GetFocus() == window || IsChild(window, GetFocus())) return;
  const std::string id = XWindowOf(window);
  if (id.empty()) return;
  RunTool({"xdotool", "windowfocus", "--sync", id});
  ::PumpUntil([&] { return GetFocus() == window || IsChild(window, GetFocus()); }, 3000);
}

// Looks at a box of that title from inside its modal loop: once the screen
// shows what the box's framebuffer holds (within 1 % of its pixels), the
// screen is kept as a picture and Return answers the box.
struct BoxWatch {
  static inline std::u16string title;
  static inline std::string picture;
  static inline bool seen = false;
  static inline int wrong = 0, compared = 0;
  static inline UINT_PTR timer = 0;
  static void Start(const std::u16string& boxTitle, const std::string& pictureName) {
    title = boxTitle;
    picture = pictureName;
    seen = false;
    timer = SetTimer(nullptr, 0, 200, &BoxWatch::Step);
  }
  static void Stop() { KillTimer(nullptr, timer); }
  static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(u"#32770", title.c_str());
    if (seen || box == nullptr || !IsWindowVisible(box)) return;
    RECT at{};
    GetWindowRect(box, &at);
    const ScreenPicture screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    if (screen.width != kScreenWidth) return;
    wrong = compared = 0;
    for (int y = std::max<LONG>(at.top, 0); y < std::min<LONG>(at.bottom, kScreenHeight); ++y)
      for (int x = std::max<LONG>(at.left, 0); x < std::min<LONG>(at.right, kScreenWidth); ++x) {
        DWORD argb = 0;
        PelkoFramebufferPixel(box, x - at.left, y - at.top, &argb);
        ++compared;
        wrong += screen.At(x, y) != (argb & 0xFFFFFF);
      }
    if (compared == 0 || wrong * 100 > compared) return;
    seen = true;
    WritePng(Home() + "/" + picture, screen);
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS")) WritePng(std::string(keep) + "/" + picture, screen);
    FocusOnScreen(box);
    RunTool({"xdotool", "key", "Return"});
  }
};
#endif

// The playback error boxes that come, by their text, each answered with OK.
// Where no person sees the screen the box is a message box its policy
// answers; on the screen it is the dialog, read, kept as a picture and
// answered with Return from inside its modal loop.
struct ErrorBoxes {
  static inline std::vector<std::u16string> texts;
  static void Watch(const std::string& picture) {
    texts.clear();
#ifdef E2E_ON_SCREEN
    s_picture = picture;
    s_answered = nullptr;
    s_timer = SetTimer(nullptr, 0, 200, &ErrorBoxes::Step);
#else
    (void)picture;
    PelkoSetMessageBoxPolicy([](const PelkoMessageBoxRecord& box) {
      if (box.caption == u"再生エラー") texts.push_back(box.text);
      return box.text == kScanQuestionText ? IDNO : IDOK;
    });
#endif
  }
  static void Stop() {
#ifdef E2E_ON_SCREEN
    KillTimer(nullptr, s_timer);
#endif
  }
#ifdef E2E_ON_SCREEN
  static inline std::string s_picture;
  static inline HWND s_answered = nullptr;
  static inline UINT_PTR s_timer = 0;
  static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(u"#32770", u"再生エラー");
    if (box == nullptr || !IsWindowVisible(box)) {
      s_answered = nullptr;
      return;
    }
    if (box != s_answered) {
      WCHAR text[2048] = {};
      GetDlgItemTextW(box, IDC_ERROR_TEXT, text, 2048);
      texts.push_back(text);
      const std::string name = s_picture + "_" + std::to_string(texts.size()) + ".png";
      const ScreenPicture screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
      WritePng(Home() + "/" + name, screen);
      if (const char* keep = std::getenv("PELKO_KEEP_SHOTS")) WritePng(std::string(keep) + "/" + name, screen);
      s_answered = box;
    }
    FocusOnScreen(box);
    RunTool({"xdotool", "key", "Return"});
  }
#endif
};

// Drives the scan dialog from inside its own message loop, as a user would:
// Scan, then, once the scan has found its stations, OK.
struct ScanUser {
  static inline bool started = false;
  static inline bool confirmed = false;
  static inline std::u16string found;
  static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
#ifdef E2E_ON_SCREEN
    // The question is a real box on the screen: Return chooses its default, Yes.
    HWND active = GetActiveWindow();
    if (PelkoMessageBoxHistory().empty() && active != nullptr && active != theApp.GetMainWndHandle() &&
        FindWindowW(kScanWindowClass, nullptr) == nullptr) {
      FocusOnScreen(active);
      RunTool({"xdotool", "key", "Return"});
      return;
    }
#endif
    HWND scan = FindWindowW(kScanWindowClass, nullptr);
    if (scan == nullptr || !IsWindowVisible(scan) || confirmed) return;
    HWND start = GetDlgItem(scan, IDC_SCAN_START);
    if (!started) {
      if (!IsWindowEnabled(start)) return;
      started = true;
      PostMessageW(scan, WM_COMMAND, MAKEWPARAM(IDC_SCAN_START, BN_CLICKED), (LPARAM)start);
      return;
    }
    // Idle again with the start button back: the scan has ended.
    if (!IsWindowVisible(start) || !IsWindowEnabled(GetDlgItem(scan, IDOK))) return;
    WCHAR text[64] = {};
    GetDlgItemTextW(scan, IDC_SCAN_FOUND, text, 64);
    found = text;
    confirmed = true;
    PostMessageW(scan, WM_COMMAND, IDOK, 0);
  }
};

// A left click in the middle of a control: injected on the headless display,
// xdotool's on the screen.
void Click(HWND control) {
  RECT at{};
  GetWindowRect(control, &at);
  const int x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
#ifdef E2E_ON_SCREEN
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
#else
  PelkoInjectMouseMove(x, y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, x, y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, x, y);
#endif
}

// Reserves a programme from inside the reservation dialogs' modal loops, as
// a user would: Add in the list, the times and the station in the property
// dialog, OK, and the list closed.
struct ReservingUser {
  static inline SYSTEMTIME start{}, end{};
  static inline int channel = -1;
  static inline int step = 0;  // 0 list, 1 property dialog, 2 list again, 3 done
  static inline int rowsShown = -1;
  static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
    HWND list = FindWindowW(u"#32770", u"予約録画");
    HWND property = FindWindowW(u"#32770", u"予約録画 追加");
    if (step == 0 && list != nullptr && IsWindowVisible(list)) {
      step = 1;
      Click(GetDlgItem(list, IDC_RESERVED_ADD));
    } else if (step == 1 && property != nullptr && IsWindowVisible(property)) {
      step = 2;
      const int fields[] = {start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute,
                            end.wYear,   end.wMonth,   end.wDay,   end.wHour,   end.wMinute};
      for (int i = 0; i < 10; ++i)
        SetDlgItemTextW(property, (i < 5 ? IDC_RECORD_START_YEAR : IDC_RECORD_END_YEAR) + 2 * (i % 5),
                        PelkoUtf8ToUtf16(std::to_string(fields[i])).c_str());
      SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_SETCURSEL, channel, 0);
      Click(GetDlgItem(property, IDOK));
    } else if (step == 2 && property == nullptr && list != nullptr) {
      step = 3;
      rowsShown = (int)SendDlgItemMessageW(list, IDC_RESERVED_LIST, LVM_GETITEMCOUNT, 0, 0);
      Click(GetDlgItem(list, IDOK));
    }
  }
};

// The on-screen message's yellow, which the broadcast's picture never shows.
bool IsMessageInk(DWORD rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 180 && g > 180 && b < 90;
}

// Pixels in the station-and-title text's colour within the label's place.
int LabelInk(HWND window, CWnd* label) {
  CRect place;
  label->GetWindowRect(&place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  int ink = 0;
  for (int y = place.top; y < place.bottom; ++y)
    for (int x = place.left; x < place.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x, y, &argb);
      const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      ink += std::abs(r - 0xB7) <= 24 && std::abs(g - 0xB7) <= 24 && std::abs(b - 0xB7) <= 24;
    }
  return ink;
}

// The user's pointer moving over the middle of the window, where the picture
// lies, while the object lives: injected on the headless display, xdotool's
// on the screen. The video window's thread then asks the main window for the
// cursor on every move, also while playback ends. The pointer goes back where
// it was, off the window.
class MovingPointer {
 public:
  explicit MovingPointer(HWND window) {
    GetCursorPos(&m_was);
    m_thread = std::thread([this, window] { Move(window); });
  }
  ~MovingPointer() {
    m_stop = true;
    m_thread.join();
#ifdef E2E_ON_SCREEN
    RunTool({"xdotool", "mousemove", std::to_string(m_was.x), std::to_string(m_was.y)});
#else
    PelkoInjectMouseMove(m_was.x, m_was.y);
#endif
  }

 private:
  void Move(HWND window) {
    for (int i = 0; !m_stop; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      RECT at{};
      if (!GetWindowRect(window, &at) || at.right - at.left < 8 || at.bottom - at.top < 8) continue;
      const int x = at.left + (at.right - at.left) / 4 + (i * 7) % ((at.right - at.left) / 2);
      const int y = at.top + (at.bottom - at.top) / 4 + (i * 5) % ((at.bottom - at.top) / 2);
#ifdef E2E_ON_SCREEN
      RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
#else
      PelkoInjectMouseMove(x, y);
#endif
    }
  }

  POINT m_was{};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// The user's hands and eyes: keys injected on the headless display or typed
// by xdotool into the SDL window; each step's window picture kept, and on the
// screen the X screen held against the window's framebuffer.
class User {
 public:
  bool OnScreen() const {
#ifdef E2E_ON_SCREEN
    return true;
#else
    return false;
#endif
  }
  void Press(HWND window, UINT key, const std::vector<UINT>& held = {}) {
#ifdef E2E_ON_SCREEN
    FocusOnScreen(window);
    std::string combo;
    for (UINT h : held) combo += h == VK_LCONTROL ? "ctrl+" : h == VK_LMENU ? "alt+" : "shift+";
    combo += key == VK_SPACE ? "space" : key == VK_F4 ? "F4" : std::string(1, static_cast<char>(std::tolower(key)));
    RunTool({"xdotool", "key", combo});
    PumpFor(100);
#else
    (void)window;
    app_test::Press(key, held);
#endif
  }
  // A turn of the wheel away from the user, over a point of the screen.
  void WheelUp(int x, int y) {
#ifdef E2E_ON_SCREEN
    RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "4"});
    PumpFor(100);
#else
    PelkoInjectMouseWheel(WHEEL_DELTA, x, y);
#endif
  }
  // The window as the user sees it at this step: its picture is kept as
  // e2e_<step>.png; on the screen the frame (the window's shape less the
  // moving picture) must show what the framebuffer holds, within 1 % of its
  // pixels (a clock digit or a blinking sign that changed between the two
  // reads), and the screen is kept as e2e_<step>_screen.png.
  void Step(CMenuWnd* window, const std::string& step) {
    app_test::KeepWindowPicture(window->m_hWnd, "e2e_" + step + ".png");
#ifdef E2E_ON_SCREEN
    const HWND hwnd = window->m_hWnd;
    RECT at{};
    GetWindowRect(hwnd, &at);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(hwnd, shape) != ERROR;
    const RECT picture = window->Player() != nullptr ? RECT(window->VideoRect()) : RECT{};
    ScreenPicture screen;
    int wrong = 0, compared = 0;
    auto matches = [&] {
      ScreenPicture now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
      if (now.width != kScreenWidth) return false;
      screen = std::move(now);
      wrong = compared = 0;
      for (int y = 0; y < at.bottom - at.top; ++y)
        for (int x = 0; x < at.right - at.left; ++x) {
          const POINT p{x, y};
          if ((shaped && !PtInRegion(shape, x, y)) || PtInRect(&picture, p)) continue;
          if (at.left + x < 0 || at.top + y < 0 || at.left + x >= kScreenWidth || at.top + y >= kScreenHeight) continue;
          DWORD argb = 0;
          PelkoFramebufferPixel(hwnd, x, y, &argb);
          ++compared;
          wrong += screen.At(at.left + x, at.top + y) != (argb & 0xFFFFFF);
        }
      return compared > 0 && wrong * 100 <= compared;
    };
    const bool matched = ::PumpUntil(matches, 8000);
    const std::string name = "e2e_" + step + "_screen.png";
    WritePng(Home() + "/" + name, screen);
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS")) WritePng(std::string(keep) + "/" + name, screen);
    EXPECT_TRUE(matched) << step << ": " << wrong << " of " << compared << " frame pixels differ on the screen ("
                         << Home() << "/" << name << ")";
    DeleteObject(shape);
#else
    (void)window;
    (void)step;
#endif
  }

};

class PlayerRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
    LiveEnvironment::PlaySampleBroadcast();
    // A user who has never run the player: no settings, channels or lists.
    std::filesystem::remove(std::string(std::getenv("XDG_CONFIG_HOME")) + "/pelko/user.reg");
    std::filesystem::remove_all(DataFolder());
    std::filesystem::remove(Home() + "/Pelko.ksp");
    PelkoSetMessageBoxPolicy(nullptr);
  }
  void TearDown() override {
    PelkoSetOpenFilePolicy(nullptr);
    PelkoSetClockSpeed(1.0);
    Stop();
  }
  void Stop() {
    if (!m_running) return;
    app_test::CloseMainWindow(theApp);
    m_running = false;
  }
  static std::string DataFolder() { return std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko"; }

  CMenuWnd* Start() {
    CMenuWnd* window = app_test::StartMainWindow(theApp);
    if (window == nullptr) return nullptr;
    m_running = true;
    app_test::TakeKeyboard(window->m_hWnd);
    // The play list is kept in the test's home: the program folder is the
    // test programs' shared one. It is read again from there, as the start
    // read it from the program folder.
    app_test::KeepPlaylistInHome(window);
    window->LoadPlaylist();
    return window;
  }
  // The user starts the sample station with its key; its pictures come.
  void WatchStation(CMenuWnd* window, DrawnFrames& frames) {
    const int index = app_test::StationIndex(kStationKHz);
    ASSERT_GE(index, 0);
    m_user.Press(window->m_hWnd, '1' + index, {VK_LCONTROL});
    ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr && frames.Count() >= 15; }));
  }
  bool m_running = false;
  User m_user;
};

TEST_F(PlayerRun, FromTheFirstStartToARestart) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  const PictureClock pictures(ConverterPictureSequence(kBroadcast, kMessageRows));
  const std::map<std::string, std::string> truth = ReadTruth(kTruth);

  // The first start asks for a scan; Yes opens the scan dialog, which scans the air.
  ScanUser::started = ScanUser::confirmed = false;
  const UINT_PTR scanUser = SetTimer(nullptr, 0, 100, &ScanUser::Step);
  CMenuWnd* window = nullptr;
  {
    FastClock fast(10.0);
    window = Start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([] { return ScanUser::confirmed; }, 120000)) << "the scan ran and was confirmed";
  }
  KillTimer(nullptr, scanUser);
  const HWND hwnd = window->m_hWnd;
  PumpFor(200);
  ASSERT_FALSE(PelkoMessageBoxHistory().empty());
  EXPECT_EQ(PelkoMessageBoxHistory().front().text, kScanQuestionText);
  EXPECT_EQ(PelkoMessageBoxHistory().front().answer, IDYES);
  EXPECT_EQ(PelkoUtf16ToUtf8(ScanUser::found), "スキャンされたチャンネル : 3");
  EXPECT_EQ(GetChannelCount(), 3);
  EXPECT_EQ(window->m_nRegion, -1);
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  CString station;
  {
    int khz = 0, rate = 0;
    CString broadcaster;
    GetChannelInfo(index, &khz, &broadcaster, &station, &rate);
  }
  RECT firstFrame{};
  GetWindowRect(hwnd, &firstFrame);
  m_user.Step(window, "scanned");

  // The station's key: its picture in the window and its name in the title.
  DrawnFrames frames(kMessageRows);
  {
    const MovingPointer pointer(hwnd);
    m_user.Press(hwnd, '1' + index, {VK_LCONTROL});
    ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr && frames.Count() >= 30; }))
        << "two seconds of pictures";
  }
  WCHAR title[128] = {};
  GetWindowTextW(hwnd, title, 128);
  EXPECT_EQ(std::u16string(title), std::u16string(station) + u" - Pelko");
  // The picture area is not the idle background's flat colour: it moves.
  const CRect video = window->VideoRect();
  DWORD first = 0, other = 0;
  int differing = 0;
  PelkoFramebufferPixel(hwnd, video.left + 10, video.top + 10, &first);
  for (int x = video.left; x < video.right; x += 7) {
    PelkoFramebufferPixel(hwnd, x, video.CenterPoint().y, &other);
    differing += other != first;
  }
  EXPECT_GT(differing, 10) << "a picture, not a flat area";
  ASSERT_FALSE(frames.Hashes().empty());
  EXPECT_GE(pictures.IndexOf(frames.Hashes().back()), 0) << "a picture of the broadcast";
  // The picture area is the broadcast's picture as ffmpeg decodes it, to
  // file playback's 45 dB once the station's name has left the picture.
  ASSERT_EQ(video.Width(), 320);
  ASSERT_EQ(video.Height(), 180);
  double psnr = 0;
  auto likeFfmpeg = [&] {
    // The picture read is one of those drawn from just before to just after.
    const int before = pictures.IndexOf(frames.Hashes().back());
    std::vector<BYTE> area = WindowRgb(hwnd, video);
    const int after = pictures.IndexOf(frames.Hashes().back());
    if (before < 0 || after < 0 || pictures.Ahead(before, after) > kPicturesPerSecond) return false;
    psnr = BestPsnrAgainstFfmpeg({area}, kBroadcast, std::max(0, before - 2), before + pictures.Ahead(before, after) + 2);
    return psnr >= 45.0;
  };
  EXPECT_TRUE(PumpUntil(likeFfmpeg, 10000)) << "picture area against ffmpeg's decode: " << psnr << " dB";
  // The station's name and the EIT's present programme in the station-and-title text.
  CString shownStation, shownTitle;
  auto titled = [&] {
    window->StationTitleLabel()->GetTexts(shownStation, shownTitle);
    return std::u16string(shownTitle) == PresentTitle(truth);
  };
  EXPECT_TRUE(PumpUntil(titled, 10000)) << PelkoUtf16ToUtf8(std::u16string(shownTitle));
  EXPECT_EQ(std::u16string(shownStation), std::u16string(station));
  m_user.Step(window, "live");

  // Ctrl+M shows captions, in a strip below the picture.
  m_user.Press(hwnd, 'M', {VK_LCONTROL});
  ASSERT_TRUE(window->m_bShowCaption);

  // Ctrl+R, ten seconds of the virtual clock, Ctrl+E: a recording ffprobe reads.
  std::filesystem::create_directories(Home() + "/captures");
  window->m_strCaptureFolder = (PelkoFromNativePath(Home()) + u"\\captures").c_str();
  const std::u16string titleAtStart = PresentTitle(truth);
  m_user.Press(hwnd, 'R', {VK_LCONTROL});
  ASSERT_TRUE(window->m_bRecordRequested) << "recording";
  const CString recordingPath = window->m_strRecordingPath;
  const std::string recording = PelkoToNativePath(recordingPath);
  // Meanwhile the captions below the picture and the sound are watched, for
  // ten seconds of the broadcast however long that takes.
  CaptionWatch captions(pictures, kTruth);
  ASSERT_TRUE(captions.HasStatements());
  const std::string wav = Home() + "/e2e_sound.wav";
  ComPtr<IBaseFilter> audioRenderer;
  ASSERT_TRUE(dynamic_cast<CEnginePlayer*>(window->Player())->Engine().FindAudioRenderer(audioRenderer));
  PelkoCaptureAudio(audioRenderer.Get(), wav.c_str());
  {
    FastClock fast(2.0);
    captions.Watch(window, frames, 5000, 0, 0, 20000);
    m_user.Step(window, "recording");
    captions.Watch(window, frames, 5000, kJudgedCaptionMoments, kJudgedClearMoments, 40000);
  }
  PelkoCaptureAudio(audioRenderer.Get(), nullptr);
  const int recordedUpTo = pictures.IndexOf(frames.Hashes().back());
  m_user.Press(hwnd, 'E', {VK_LCONTROL});
  EXPECT_FALSE(window->m_bRecordRequested);
  const std::string file = ReadFile(recording);
  ASSERT_GT(file.size(), kHeaderBytes + 1000u * kPacket) << recording;
  EXPECT_EQ((file.size() - kHeaderBytes) % kPacket, 0u);
  // Its header names the station and the programme shown, and the seconds recorded.
  const std::u16string header = HeaderText(file);
  EXPECT_NE(header.find(u"station:" + std::u16string(station) + u"\n"), std::u16string::npos)
      << PelkoUtf16ToUtf8(header);
  // (The programme may have changed within the ten seconds.)
  EXPECT_TRUE(header.find(u"title:" + titleAtStart + u"\n") != std::u16string::npos ||
              header.find(u"title:" + PresentTitle(truth) + u"\n") != std::u16string::npos)
      << PelkoUtf16ToUtf8(header);
  const size_t seconds = header.find(u"duration:");
  ASSERT_NE(seconds, std::u16string::npos) << PelkoUtf16ToUtf8(header);
  const double recorded = std::atoi(PelkoUtf16ToUtf8(header.substr(seconds + 9)).c_str());
  const std::string probe = RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries "
                                       "stream=codec_name -show_entries format=duration -of default=nw=1 " +
                                       recording);
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
  const size_t at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  EXPECT_GT(std::atof(probe.c_str() + at + 9), 8.0) << probe;
  EXPECT_NEAR(recorded, std::atof(probe.c_str() + at + 9), 2.0) << "the header's duration against ffprobe's: " << probe;

  // While recording, each caption statement was painted in its colours while
  // the truth says it shows.
  EXPECT_TRUE(captions.Wrong().empty()) << "caption strip against the truth:" << captions.Wrong();
  EXPECT_GE(captions.Judged(), kJudgedCaptionMoments)
      << "moments with a statement shown, in " << captions.StreamWatched() << " ms of the broadcast";
  EXPECT_GE(captions.JudgedClears(), kJudgedClearMoments)
      << "moments after a statement that only clears, in " << captions.StreamWatched() << " ms of the broadcast";
  // The sound carried the station's tone.
  int rate = 0, channels = 0;
  const std::vector<int16_t> sound = ReadWav(wav, &rate, &channels);
  ASSERT_GT(rate, 0);
  ASSERT_GT(sound.size(), static_cast<size_t>(rate)) << "a second of sound at least";
  EXPECT_GT(TonePower(sound, rate, kStationToneHz), 100 * TonePower(sound, rate, kStationToneHz * 1.25))
      << "the station's tone";

  // Time-shift holds the picture; five seconds later Space goes on from the
  // held picture, not from the air, and a minute of the broadcast plays at
  // its pace, every picture in turn, as far behind the air as the pause
  // left it; time-shift off is the air again.
  SendMessageW(hwnd, WM_COMMAND, ID_TIMESHIFT, 0);
  ASSERT_TRUE(PumpUntil([&] { return window->Player()->IsTimeShifting() == 1; }, 10000)) << "time-shift";
  const uint64_t pausedAt = PelkoNow();
  EXPECT_EQ(window->Player()->State(), kPlayerPaused);
  PumpFor(300);
  const size_t heldAt = frames.Pictures().size() - 1;
  const int held = pictures.IndexOf(frames.Pictures()[heldAt].hash);
  ASSERT_GE(held, 0);
  {
    FastClock fast(2.0);
    PumpFor(2500);
  }
  m_user.Step(window, "timeshift_paused");
  const std::vector<DrawnFrames::Picture> whilePaused = frames.Pictures();
  for (size_t i = heldAt + 1; i < whilePaused.size(); ++i)
    EXPECT_EQ(pictures.IndexOf(whilePaused[i].hash), held) << "the picture held while paused";
  // Five seconds, and on a loaded machine the step's screenshot on top.
  const uint64_t heldMs = PelkoNow() - pausedAt;
  constexpr int kShiftedPictures = 60 * kPicturesPerSecond;
  ShiftedPlayback shifted;
  {
    // Faster before Space: a wait begun on the slower clock would end late.
    FastClock fast(4.0);
    m_user.Press(hwnd, VK_SPACE);
    EXPECT_TRUE(PumpUntil(
        [&] {
          shifted = FollowShiftedPlayback(pictures, frames.Pictures(), heldAt);
          return shifted.played >= kShiftedPictures;
        },
        120000))
        << "a minute of the broadcast after Space: " << shifted.played << " pictures";
  }
  EXPECT_EQ(window->Player()->State(), kPlayerRunning);
  EXPECT_TRUE(shifted.wrong.empty()) << "held at " << held << ", pictures missing or out of order:" << shifted.wrong;
  EXPECT_GT(shifted.timed, kShiftedPictures / 2) << "pictures due at a time";
  constexpr int64_t kTwoPicturesNs = 2 * 1000000000LL / kPicturesPerSecond;
  EXPECT_LE(shifted.mostDelayNs - shifted.firstDelayNs, kTwoPicturesNs)
      << "fell behind the air by " << (shifted.mostDelayNs - shifted.firstDelayNs) / 1000000 << " ms";
  EXPECT_LE(shifted.firstDelayNs - shifted.leastDelayNs, kTwoPicturesNs)
      << "caught up with the air by " << (shifted.firstDelayNs - shifted.leastDelayNs) / 1000000 << " ms in "
      << shifted.played << " pictures";
  m_user.Step(window, "timeshift_resumed");
  // Off: the pictures jump ahead by the time held, to the air.
  const size_t beforeLive = frames.Hashes().size();
  const int mostAhead =
      std::max<int>(8 * kPicturesPerSecond, static_cast<int>((heldMs + 3000) * kPicturesPerSecond / 1000));
  SendMessageW(hwnd, WM_COMMAND, ID_TIMESHIFT, 0);
  EXPECT_EQ(window->Player()->IsTimeShifting(), 0);
  // Pictures the broadcast does not have (a damaged one the decoder shows
  // while it waits for a key frame) are passed over.
  auto jumpedToTheAir = [&] {
    const std::vector<size_t> all = frames.Hashes();
    int previous = -1;  // the last picture held
    for (size_t i = beforeLive; i-- > 0 && previous < 0;) previous = pictures.IndexOf(all[i]);
    for (size_t i = beforeLive; i < all.size(); ++i) {
      const int index = pictures.IndexOf(all[i]);
      if (index < 0) continue;
      const int ahead = previous < 0 ? 0 : pictures.Ahead(previous, index);
      if (ahead >= 3 * kPicturesPerSecond && ahead <= mostAhead) return true;
      previous = index;
    }
    return false;
  };
  if (!PumpUntil(jumpedToTheAir, 10000)) {
    std::string shown;
    const std::vector<size_t> all = frames.Hashes();
    for (size_t i = beforeLive >= 3 ? beforeLive - 3 : 0; i < all.size() && shown.size() < 300; ++i)
      shown += " " + std::to_string(pictures.IndexOf(all[i]));
    ADD_FAILURE() << "live pictures again, held at " << held << " for " << heldMs
                  << " ms; the last three before time-shift went off, and after:" << shown;
  }

  // Ctrl+S: a snapshot in the station's folder.
  m_user.Press(hwnd, 'S', {VK_LCONTROL});
  const std::string captures = Home() + "/captures";
  auto snapshots = [&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(captures, error))
      if (entry.path().extension() == ".bmp" && entry.file_size() >= 320u * 180 * 3) return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil(snapshots, 10000)) << "a snapshot under " << captures;

  // F4 closes the channel; Ctrl+O opens the recording in the file dialog and
  // it plays to its end, where the view stops.
  {
    const MovingPointer pointer(hwnd);
    m_user.Press(hwnd, VK_F4);
    EXPECT_TRUE(PumpUntil([&] { return window->Player() == nullptr; }, 10000));
  }
  m_user.Step(window, "closed");
  std::vector<PelkoOpenFileRecord> asked;
  PelkoSetOpenFilePolicy([&](const PelkoOpenFileRecord& dialog) {
    asked.push_back(dialog);
    return PelkoOpenFileAnswer{true, {recordingPath.GetString()}, 0};
  });
  const size_t beforeFile = frames.Hashes().size();
  m_user.Press(hwnd, 'O', {VK_LCONTROL});
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr && window->Player()->IsFile(); }, 10000));
  EXPECT_EQ(std::u16string(window->Player()->SourceName()), std::u16string(recordingPath));
  ASSERT_TRUE(PumpUntil([&] { return frames.Hashes().size() >= beforeFile + 15; })) << "the recording's pictures";
  m_user.Step(window, "file");
  // Where the play button shows, the station-and-title text shows too (in the
  // live layout the stop button takes its place and the text is hidden): the
  // file's name painted on the control bar, gone once the file has ended.
  CSkinScrollStatic* label = window->StationTitleLabel();
  ASSERT_TRUE(window->StationTitleShown());
  {
    CString name, title;
    label->GetTexts(name, title);
    const std::u16string path(recordingPath);
    EXPECT_EQ(std::u16string(name), path.substr(path.rfind(u'\\') + 1));
  }
  int ink = 0;
  EXPECT_TRUE(PumpUntil([&] { return (ink = LabelInk(hwnd, label)) >= 30; }, 3000))
      << "the file's name painted: " << ink << " pixels";
  // The recording keeps the broadcast's 16:9 shape in the window the live picture left.
  const CRect filePicture = window->VideoRect();
  EXPECT_NEAR(filePicture.Width() * 9.0 / filePicture.Height(), 16.0, 0.2)
      << filePicture.Width() << " x " << filePicture.Height();
  {
    FastClock fast(2.0);
    EXPECT_TRUE(PumpUntil([&] { return window->Player() == nullptr; }, 60000)) << "played to its end";
  }
  // Its last pictures are those shown when Ctrl+E was pressed (late ones
  // dropped on a loaded machine, pictures buffered at the stop written).
  // (The very last may be cut short in the file and decoded as no broadcast picture.)
  int lastPlayed = -1;
  const std::vector<size_t> filePictures = frames.Hashes();
  for (size_t i = filePictures.size(); i > beforeFile && lastPlayed < 0; --i) lastPlayed = pictures.IndexOf(filePictures[i - 1]);
  EXPECT_LE(std::min(pictures.Ahead(lastPlayed, recordedUpTo), pictures.Ahead(recordedUpTo, lastPlayed)),
            3 * kPicturesPerSecond)
      << "the recording ends at " << recordedUpTo << ", its playing at " << lastPlayed;
  EXPECT_TRUE(PumpUntil([&] { return (ink = LabelInk(hwnd, label)) == 0; }, 3000))
      << "no name once the file ended: " << ink << " pixels";
  ASSERT_EQ(window->m_playlist.GetCount(), 1);
  EXPECT_EQ(std::u16string(window->m_playlist.GetHead().text), std::u16string(recordingPath));

  // The volume as the user left it, the window moved; Alt+X quits.
  window->m_nVolume = 17;
  SetWindowPos(hwnd, nullptr, 140, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpFor(100);
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  {
    const MovingPointer pointer(hwnd);
    m_user.Press(hwnd, 'X', {VK_LMENU});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 10000));
  }
  Stop();

  // The record manager leaves a reservation due in a few seconds on the
  // station, and one for tomorrow.
  const SYSTEMTIME due = LocalTimeIn(6), dueEnd = LocalTimeIn(14);
  const SYSTEMTIME tomorrow = LocalTimeIn(24 * 3600), tomorrowEnd = LocalTimeIn(24 * 3600 + 1800);
  WriteReservationList(DataFolder() + "/Pelko.ksr", {{std::u16string(station), index, due, dueEnd},
                                                     {std::u16string(station), index, tomorrow, tomorrowEnd}});

  // A second start asks nothing and has the channels, the last channel, the
  // volume, the captions, the pane, the play list, the window's place and the
  // reservations back.
  PelkoClearMessageBoxHistory();
  window = Start();
  ASSERT_NE(window, nullptr);
  PumpFor(300);
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());
  EXPECT_EQ(GetChannelCount(), 3);
  EXPECT_EQ(window->m_nLastChannel, index);
  EXPECT_EQ(window->m_nVolume, 17);
  EXPECT_TRUE(window->m_bShowCaption);
  EXPECT_TRUE(window->m_bShowChannel) << "the channel pane";
  ASSERT_EQ(window->m_playlist.GetCount(), 1);
  EXPECT_EQ(std::u16string(window->m_playlist.GetHead().text), std::u16string(recordingPath));
  EXPECT_EQ(window->m_nPlaylistIndex, 0);
  RECT restored{};
  GetWindowRect(window->m_hWnd, &restored);
  EXPECT_EQ(restored.left, frame.left);
  EXPECT_EQ(restored.top, frame.top);
  // The size is the idle layout's, as at the first start (the window had
  // the file layout's when it closed).
  EXPECT_EQ(restored.right - restored.left, firstFrame.right - firstFrame.left);
  EXPECT_EQ(restored.bottom - restored.top, firstFrame.bottom - firstFrame.top);
  EXPECT_EQ(window->m_reservations.GetCount(), 2);
  m_user.Step(window, "restarted");

  // The due reservation tunes the station and records until its end; tomorrow's stays.
  {
    FastClock fast(2.0);
    ASSERT_TRUE(PumpUntil([&] { return window->m_bReservedRecording != FALSE; })) << "the reservation fired";
    EXPECT_NE(window->Player(), nullptr);
    EXPECT_EQ(window->m_nLastChannel, index);
    const int drawn = frames.Count();
    EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= drawn + 15; })) << "the station's pictures while recording";
    m_user.Step(window, "reservation");
    EXPECT_TRUE(PumpUntil([&] { return window->m_bReservedRecording == FALSE; })) << "the reservation ended";
  }
  // Named after the programme's title once it was known.
  const CString reserved = window->m_strRecordingPath;
  EXPECT_NE(reserved, recordingPath);
  const std::string reservedFile = ReadFile(PelkoToNativePath(reserved));
  EXPECT_GT(reservedFile.size(), kHeaderBytes + 500u * kPacket) << PelkoToNativePath(reserved);
  EXPECT_EQ(window->m_reservations.GetCount(), 1);

  // The user reserves the station two minutes ahead through the channel
  // page's reservation button: the list, Add, the property dialog. The wall
  // clock is then put a few seconds before the start, as if the user waited,
  // and again before the end.
  const int64_t minute = (PelkoWallClockNs() / 1000000 / 60000 + 1) * 60000;
  PelkoSetClockEpoch(minute);
  ReservingUser::start = LocalTimeIn(120);
  ReservingUser::end = LocalTimeIn(180);
  ReservingUser::channel = index;
  ReservingUser::step = 0;
  HWND reserveButton = app_test::ChannelPageReservationButton(window);
  ASSERT_NE(reserveButton, nullptr) << "the channel page's reservation button";
  const UINT_PTR reservingUser = SetTimer(nullptr, 0, 100, &ReservingUser::Step);
  Click(reserveButton);
  const bool reservedThroughDialogs = PumpUntil(
      [] { return ReservingUser::step == 3 && FindWindowW(u"#32770", u"予約録画") == nullptr; }, 20000);
  KillTimer(nullptr, reservingUser);
  ASSERT_TRUE(reservedThroughDialogs) << "the dialogs went as far as step " << ReservingUser::step;
  EXPECT_EQ(ReservingUser::rowsShown, 2) << "the list shows the new entry";
  ASSERT_EQ(window->m_reservations.GetCount(), 2);
  {
    const CChannelItem& added = window->m_reservations.GetHead();
    EXPECT_EQ(added.channel, index);
    EXPECT_EQ(std::u16string(added.station), std::u16string(station));
    EXPECT_EQ(added.start.wMinute, ReservingUser::start.wMinute);
    EXPECT_EQ(added.end.wMinute, ReservingUser::end.wMinute);
  }
  PelkoSetClockEpoch(minute + 115000);
  {
    FastClock fast(2.0);
    int64_t firedAt = 0;
    ASSERT_TRUE(PumpUntil([&] {
      firedAt = PelkoWallClockNs() / 1000000;
      return window->m_bReservedRecording != FALSE;
    })) << "the dialog's reservation fired";
    EXPECT_GE(firedAt, minute + 120000) << "not before its start";
    const int drawn = frames.Count();
    EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= drawn + 15; })) << "pictures while recording";
    PelkoSetClockEpoch(minute + 176000);
    EXPECT_TRUE(PumpUntil([&] { return window->m_bReservedRecording == FALSE; })) << "it ended";
  }
  const CString fromDialog = window->m_strRecordingPath;
  EXPECT_NE(fromDialog, reserved);
  EXPECT_GT(ReadFile(PelkoToNativePath(fromDialog)).size(), kHeaderBytes + 300u * kPacket)
      << PelkoToNativePath(fromDialog);
  EXPECT_EQ(window->m_reservations.GetCount(), 1) << "tomorrow's stays";
}


// The settings of a user who has the region's channels, records into the
// folder given and has "play at start" as given.
// `ringMinutes`: the time-shift length, when not the default.
void WriteSettings(const std::u16string& recordingFolder, DWORD playAtStart = 0, DWORD ringMinutes = 0) {
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &settings, nullptr),
            ERROR_SUCCESS);
  const DWORD region = 31;
  RegSetValueExW(settings, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region);
  RegSetValueExW(settings, u"play_at_start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&playAtStart),
                 sizeof playAtStart);
  RegSetValueExW(settings, u"rec_folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(recordingFolder.c_str()),
                 static_cast<DWORD>((recordingFolder.size() + 1) * sizeof(char16_t)));
  if (ringMinutes != 0)
    RegSetValueExW(settings, u"timeshift_dur", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ringMinutes),
                   sizeof ringMinutes);
  RegCloseKey(settings);
}

// A recording of the broadcast's first packets, as the player writes one: the
// header's area, then whole packets.
void WriteClip(const std::string& path, size_t packets) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << std::string(kHeaderBytes, '\0') << ReadFile(kBroadcast).substr(0, packets * kPacket);
}

// Ctrl+C, SIGTERM, a logout or the close button while the playback error box
// is up close the window inside the box's modal loop (each posts WM_CLOSE).
// On the screen the box is the playback error dialog; where no person sees
// the screen it is a message box, whose answer here lets the close through
// first, as a person's box would.
TEST_F(PlayerRun, ACloseWhileThePlaybackErrorBoxIsUpClosesOnceTheBoxIsGone) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  std::vector<std::u16string> boxes;
  PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
    boxes.push_back(box.caption);
    if (box.text == kScanQuestionText) return IDNO;
    PostMessageW(theApp.GetMainWndHandle(), WM_CLOSE, 0, 0);
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
    return IDOK;
  });
  WriteSettings(PelkoFromNativePath(Home()));
#ifdef E2E_ON_SCREEN
  // The dialog, once shown, is closed under by the close.
  struct Closer {
    static void CALLBACK Step(HWND, UINT, UINT_PTR timer, DWORD) {
      HWND box = FindWindowW(u"#32770", u"再生エラー");
      if (box == nullptr || !IsWindowVisible(box)) return;
      KillTimer(nullptr, timer);
      PostMessageW(theApp.GetMainWndHandle(), WM_CLOSE, 0, 0);
    }
  };
  SetTimer(nullptr, 0, 100, &Closer::Step);
#endif
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  PumpFor(200);
  const std::string empty = Home() + "/empty.ksv";
  std::ofstream(empty, std::ios::trunc).close();
  const std::u16string path = PelkoFromNativePath(empty);
  // The channel window's file list plays a file so.
  EXPECT_EQ(SendMessageW(hwnd, WM_PLAY_FILE, reinterpret_cast<WPARAM>(path.c_str()), 0), 0);
#ifndef E2E_ON_SCREEN
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), u"再生エラー");
#endif
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 10000)) << "closed once the box was gone";
  std::filesystem::remove(empty);
}

// "Play at start" plays the last channel, unless the user named a file or a
// play list on the command line: then that plays.
TEST_F(PlayerRun, AListNamedOnTheCommandLineWinsOverPlayAtStart) {
#ifdef E2E_ON_SCREEN
  GTEST_SKIP() << "the headless run's start";
#endif
  WriteSettings(PelkoFromNativePath(Home()), 1);
  WriteClip(Home() + "/clip.ksv", 1000);
  std::ofstream(Home() + "/start.m3u", std::ios::trunc) << "clip.ksv\n";
  const std::u16string list = PelkoFromNativePath(Home() + "/start.m3u");
  CMenuWnd* window = app_test::StartMainWindow(theApp, list.c_str());
  ASSERT_NE(window, nullptr);
  m_running = true;
  ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr; }, 10000));
  PumpFor(1500);  // the start-up step has long run
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_TRUE(window->Player()->IsFile()) << "the list plays, not the last channel";
  EXPECT_EQ(std::u16string(window->Player()->SourceName()), PelkoFromNativePath(Home() + "/clip.ksv"));
  Stop();
  // Without it, the last channel plays.
  window = Start();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return window->Player() != nullptr && window->Player()->IsLive(); }, 10000));
}

// A recording whose file cannot be made (the recording folder a link into
// /proc) is told to the user, from Ctrl+R and from a reservation alike; the
// reservation stays in the list, not recorded, and live television goes on.
TEST_F(PlayerRun, ARecordingThatCannotStartIsToldAndItsReservationKept) {
#ifdef E2E_ON_SCREEN
  GTEST_SKIP() << "the headless run's boxes";
#endif
  const std::string link = Home() + "/recordings_in_proc";
  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink("/proc/self", link);
  WriteSettings(PelkoFromNativePath(link));
  std::vector<std::u16string> told;
  PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
    told.push_back(box.text);
    return IDOK;
  });
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  SendMessageW(hwnd, WM_COMMAND, ID_CHANNEL_FIRST + index, 0);
  ASSERT_NE(window->Player(), nullptr);
  ASSERT_TRUE(told.empty());
  const std::u16string cannot = u"録画ファイルを作成できません。録画できませんでした。\r\n";

  m_user.Press(hwnd, 'R', {VK_LCONTROL});
  EXPECT_FALSE(window->m_bRecordRequested);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].substr(0, cannot.size()), cannot);

  CChannelItem item;
  item.kind = u"Video";
  item.channel = index;
  item.station = window->Player()->SourceName();
  item.start = LocalTimeIn(-5);
  item.end = LocalTimeIn(3600);
  window->m_reservations.AddTail(item);
  SendMessageW(hwnd, WM_RESERVATIONS_CHANGED, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return told.size() == 2; }, 10000)) << "the reservation told the user";
  EXPECT_EQ(told[1].substr(0, cannot.size()), cannot);
  PumpFor(2500);
  EXPECT_EQ(told.size(), 2u) << "told once";
  ASSERT_EQ(window->m_reservations.GetCount(), 1) << "the entry kept";
  EXPECT_EQ(window->m_reservations.GetHead().state, 2) << "as not recorded";
  EXPECT_FALSE(window->m_bReservedRecording);
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_TRUE(window->Player()->IsLive()) << "live television goes on";
  std::filesystem::remove(link);
}

// The play list goes on after an entry that cannot play, and after a seek
// past the end of an entry, as it does at an entry's end.
TEST_F(PlayerRun, ThePlayListGoesOnPastAnUnplayableEntryAndASeekPastTheEnd) {
#ifdef E2E_ON_SCREEN
  GTEST_SKIP() << "the headless run's boxes";
#endif
  WriteSettings(PelkoFromNativePath(Home()));
  std::vector<std::u16string> boxes;
  PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
    boxes.push_back(box.caption);
    return IDOK;
  });
  // Two lasts the broadcast's 192 s: it ends early only by the seek.
  WriteClip(Home() + "/one.ksv", 1000);
  WriteClip(Home() + "/two.ksv", 51840);
  WriteClip(Home() + "/three.ksv", 1000);
  std::ofstream(Home() + "/empty.ksv", std::ios::trunc).close();
  std::ofstream(Home() + "/goes_on.m3u", std::ios::trunc) << "one.ksv\nempty.ksv\ntwo.ksv\nthree.ksv\n";
  const std::u16string list = PelkoFromNativePath(Home() + "/goes_on.m3u");
  CMenuWnd* window = app_test::StartMainWindow(theApp, list.c_str());
  ASSERT_NE(window, nullptr);
  m_running = true;
  auto playing = [&](const char* name) {
    return window->Player() != nullptr && std::u16string(window->Player()->SourceName()) ==
                                              PelkoFromNativePath(Home() + "/" + name);
  };
  ASSERT_TRUE(PumpUntil([&] { return playing("one.ksv"); }, 10000));
  {
    FastClock fast(2.0);
    ASSERT_TRUE(PumpUntil([&] { return playing("two.ksv"); }, 30000)) << "past the empty entry";
  }
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), u"再生エラー"), 1) << "the empty entry told";
  PumpFor(500);
  window->m_nCustomSeek = 600;
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_SEEK_FORWARD_CUSTOM, 0);
  EXPECT_TRUE(PumpUntil([&] { return playing("three.ksv"); }, 30000)) << "past the seek beyond two's end";
}

// A reservation falls due while the playback error box of an entry that
// cannot play is up: an empty file named at start, an entry the list reaches
// unattended, a list's first entry. The person is away: the box stays past
// the reservation's end, or is answered while it records. The reservation
// records its whole length either way, as under any other dialog, and what
// the list would do after the box (its next entry) leaves it be.
TEST_F(PlayerRun, AReservationDueUnderThePlaybackErrorBoxRecordsItsWholeLength) {
#ifdef E2E_ON_SCREEN
  GTEST_SKIP() << "the headless run's boxes";
#endif
  constexpr int kLengthSeconds = 20;
  constexpr int kStartLateSeconds = 4;
  const auto wallMs = [] { return PelkoWallClockNs() / 1000000; };
  WriteSettings(PelkoFromNativePath(Home()));
  // The station as the player lists it.
  ASSERT_NE(Start(), nullptr);
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  int khz = 0, rate = 0;
  CString broadcaster, station;
  ASSERT_TRUE(GetChannelInfo(index, &khz, &broadcaster, &station, &rate));
  Stop();
  WriteClip(Home() + "/one.ksv", 1000);
  WriteClip(Home() + "/two.ksv", 1000);
  std::ofstream(Home() + "/empty.ksv", std::ios::trunc).close();
  std::ofstream(Home() + "/on_to_empty.m3u", std::ios::trunc) << "one.ksv\nempty.ksv\ntwo.ksv\n";
  std::ofstream(Home() + "/empty_first.m3u", std::ios::trunc) << "empty.ksv\ntwo.ksv\n";
  struct Row {
    int line;
    const char* named;  // on the command line
    bool answeredAfterTheEnd;  // else while the reservation records
  };
  const Row rows[] = {
      {__LINE__, "empty.ksv", true},
      {__LINE__, "on_to_empty.m3u", true},
      {__LINE__, "on_to_empty.m3u", false},
      {__LINE__, "empty_first.m3u", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.named);
    // The reservation is ten minutes ahead, on whole seconds.
    PelkoSetClockEpoch(wallMs() / 1000 * 1000);
    const int64_t startMs = wallMs() + 600000, endMs = startMs + kLengthSeconds * 1000;
    const SYSTEMTIME start = LocalTimeIn(600);
    WriteReservationList(DataFolder() + "/Pelko.ksr",
                         {{std::u16string(station), index, start, SecondsAfter(start, kLengthSeconds)}});
    std::vector<std::u16string> told;
    bool answered = false;
    PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
      if (box.caption != u"再生エラー") return PelkoDefaultMessageBoxAnswer(box.type);
      told.push_back(box.text);
      // The person stays away: the wall clock moves on to just before the
      // reservation, and the box's loop runs on.
      PelkoSetClockEpoch(startMs - 3000);
      {
        FastClock fast(4.0);
        PumpUntil([&] { return wallMs() >= (row.answeredAfterTheEnd ? endMs + 3000 : (startMs + endMs) / 2); }, 60000);
      }
      answered = true;
      return IDOK;
    });
    const std::u16string named = PelkoFromNativePath(Home() + "/" + row.named);
    CMenuWnd* window = app_test::StartMainWindow(theApp, named.c_str());
    ASSERT_NE(window, nullptr);
    m_running = true;
    ASSERT_TRUE(PumpUntil([&] { return answered; })) << "the box came";
    {
      FastClock fast(4.0);
      EXPECT_TRUE(PumpUntil([&] { return !window->m_bReservedRecording && wallMs() >= endMs + 2000; }, 60000));
    }
    PelkoSetMessageBoxPolicy(nullptr);
    ASSERT_EQ(told.size(), 1u) << "one box";
    EXPECT_NE(told[0].find(PelkoFromNativePath(Home() + "/empty.ksv")), std::u16string::npos)
        << PelkoUtf16ToUtf8(told[0]);
    const std::string recording = PelkoToNativePath(window->m_strRecordingPath);
    ASSERT_FALSE(recording.empty()) << "the reservation recorded";
    const std::string file = ReadFile(recording);
    const std::u16string header = HeaderText(file);
    EXPECT_NE(header.find(u"station:" + std::u16string(station) + u"\n"), std::u16string::npos)
        << PelkoUtf16ToUtf8(header);
    const size_t seconds = header.find(u"duration:");
    ASSERT_NE(seconds, std::u16string::npos) << PelkoUtf16ToUtf8(header);
    const int recorded = std::atoi(PelkoUtf16ToUtf8(header.substr(seconds + 9)).c_str());
    // From its start, give or take the tick and the tune, to its end.
    bool fromItsStart = false;
    for (int late = 0; late <= kStartLateSeconds; ++late) {
      const SYSTEMTIME at = SecondsAfter(start, late);
      char date[64];
      std::snprintf(date, sizeof date, "date:%04d/%02d/%02d %02d:%02d:%02d\n", at.wYear, at.wMonth, at.wDay, at.wHour,
                    at.wMinute, at.wSecond);
      fromItsStart |= header.find(PelkoUtf8ToUtf16(date)) != std::u16string::npos;
    }
    EXPECT_TRUE(fromItsStart) << PelkoUtf16ToUtf8(header);
    EXPECT_GE(recorded, kLengthSeconds - kStartLateSeconds - 1) << recording;
    EXPECT_LE(recorded, kLengthSeconds + 2) << recording;
    const std::string probe = RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries "
                                         "format=duration -of default=nw=1 " +
                                         recording);
    const size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    EXPECT_NEAR(std::atof(probe.c_str() + at + 9), recorded, 2.0) << "the stream holds what the header says: " << probe;
    Stop();
    std::filesystem::remove(recording);
  }
}

// A play list named at start plays its first entry that can: one that cannot
// is told and passed over, the first included; a list whose text starts with
// the UTF-8 byte-order mark is read as UTF-8, its Japanese names whole.
TEST_F(PlayerRun, AListNamedAtStartPlaysItsFirstEntryThatCan) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  WriteSettings(PelkoFromNativePath(Home()));
  WriteClip(Home() + "/good.ksv", 1000);
  WriteClip(Home() + "/録画・テスト.ksv", 1000);
  std::ofstream(Home() + "/empty.ksv", std::ios::trunc).close();
  struct Row {
    int line;
    const char* list;
    std::string bytes;
    const char* plays;
    const char* told;  // the entry an error box names, if any
  };
  const Row rows[] = {
      {__LINE__, "first_fails.m3u", "empty.ksv\ngood.ksv\n", "good.ksv", "empty.ksv"},
      {__LINE__, "gone_first.m3u", "gone.ksv\nempty.ksv\ngood.ksv\n", "good.ksv", "gone.ksv"},
      {__LINE__, "marked.m3u", "\xEF\xBB\xBF録画・テスト.ksv\r\n", "録画・テスト.ksv", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.list);
    std::ofstream(Home() + "/" + row.list, std::ios::binary | std::ios::trunc) << row.bytes;
    ErrorBoxes::Watch(std::string("e2e_first_entry_box_") + std::to_string(row.line));
    const std::u16string list = PelkoFromNativePath(Home() + "/" + row.list);
    CMenuWnd* window = app_test::StartMainWindow(theApp, list.c_str());
    ASSERT_NE(window, nullptr);
    m_running = true;
    const std::u16string plays = PelkoFromNativePath(Home() + "/" + row.plays);
    EXPECT_TRUE(PumpUntil([&] {
      return window->Player() != nullptr && std::u16string(window->Player()->SourceName()) == plays;
    }, 20000));
    EXPECT_TRUE(PumpUntil([&] {
      WCHAR title[256] = {};
      GetWindowTextW(window->m_hWnd, title, 256);
      return std::u16string(title) == PelkoUtf8ToUtf16(row.plays) + u" - Pelko";
    }, 10000)) << "its name in the title";
    ErrorBoxes::Stop();
    if (row.told != nullptr) {
      ASSERT_FALSE(ErrorBoxes::texts.empty());
      EXPECT_NE(ErrorBoxes::texts[0].find(PelkoFromNativePath(Home() + "/" + row.told)), std::u16string::npos);
    } else {
      EXPECT_TRUE(ErrorBoxes::texts.empty());
    }
    Stop();
    PelkoSetMessageBoxPolicy(nullptr);
  }
}

// A file named on the command line that cannot play is told in one box that
// names it and why, and the last channel plays as "play at start" asks:
// nothing the user named plays instead. A name that is no UTF-8 comes to the
// player as the layer reads the command line, its bytes replaced.
TEST_F(PlayerRun, AFileNamedAtStartThatCannotPlayIsToldAndTheLastChannelPlays) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  const std::u16string notFound = u"- 該当の経路にファイルが存在しないです。";
  const std::u16string notPlayable = u"- このファイルはわからないメディアタイプです。";
  WriteClip(Home() + "/clip.ts", 1000);
  WriteClip(Home() + "/\x83\x65\x83\x58\x83\x67.ksv", 1000);  // "テスト" in code page 932
  struct Row {
    int line;
    std::string name;
    std::u16string cause;
  };
  const Row rows[] = {
      {__LINE__, "missing.ksv", notFound},
      {__LINE__, "clip.ts", notPlayable},
      {__LINE__, "\x83\x65\x83\x58\x83\x67.ksv", notFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    WriteSettings(PelkoFromNativePath(Home()), 1);
    ErrorBoxes::Watch(std::string("e2e_named_box_") + std::to_string(row.line));
    const std::u16string named = PelkoFromNativePath(Home() + "/" + row.name);
    CMenuWnd* window = app_test::StartMainWindow(theApp, named.c_str());
    ASSERT_NE(window, nullptr);
    m_running = true;
    EXPECT_TRUE(PumpUntil([&] { return window->Player() != nullptr && window->Player()->IsLive(); }, 20000))
        << "the last channel plays";
    ErrorBoxes::Stop();
    ASSERT_EQ(ErrorBoxes::texts.size(), 1u) << "one box";
    const std::u16string& text = ErrorBoxes::texts[0];
    EXPECT_NE(text.find(named), std::u16string::npos) << PelkoUtf16ToUtf8(text);
    EXPECT_NE(text.find(row.cause), std::u16string::npos) << PelkoUtf16ToUtf8(text);
    Stop();
    PelkoSetMessageBoxPolicy(nullptr);
  }
}

// A full disk while recording (a file-size limit on this process) ends the
// recording and live television goes on; a box tells the user why, on the
// screen as its framebuffer shows it.
TEST_F(PlayerRun, AFullDiskWhileRecordingIsToldInABox) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  std::filesystem::create_directories(Home() + "/full");
  WriteSettings(PelkoFromNativePath(Home() + "/full"));
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  DrawnFrames frames;
  ASSERT_NO_FATAL_FAILURE(WatchStation(window, frames));
  PelkoClearMessageBoxHistory();

  signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  // Large enough for the display's shared picture buffers (files too), which
  // the limit would break on the screen: about 50 s of the broadcast.
  rlimit full = unlimited;
  full.rlim_cur = kHeaderBytes + 13300 * kPacket;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  m_user.Press(hwnd, 'R', {VK_LCONTROL});
  const bool started = window->m_bRecordRequested;
#ifdef E2E_ON_SCREEN
  // The box waits for the user: it is looked at on the screen, then Return answers it.
  BoxWatch::Start(u"Pelko", "e2e_disk_full_box_screen.png");
#endif
  bool told = false;
  {
    FastClock fast(4.0);
    told = PumpUntil([] { return !PelkoMessageBoxHistory().empty(); }, 60000);
  }
  setrlimit(RLIMIT_FSIZE, &unlimited);
  ASSERT_TRUE(started);
  ASSERT_TRUE(told) << "a box told the user";
  EXPECT_FALSE(window->m_bRecordRequested) << "the recording ended";
  EXPECT_EQ(PelkoMessageBoxHistory()[0].text.substr(0, 25), u"録画ファイルに書き込めません。録画を終了しました。");
#ifdef E2E_ON_SCREEN
  BoxWatch::Stop();
  EXPECT_TRUE(BoxWatch::seen) << BoxWatch::wrong << " of " << BoxWatch::compared << " box pixels differ on the screen";
#endif
  m_user.Step(window, "disk_full");
  const int drawn = frames.Count();
  EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= drawn + 15; })) << "live television goes on";
}

// A file system of a few megabytes for the temporary folder, as a person
// makes one with TMPDIR: a tmpfs mount where this program may mount, else a
// file-size limit on this process that ends its files as early (the
// display's shared picture buffers, files too, stay below it).
class SmallTemporaryDisk {
 public:
  explicit SmallTemporaryDisk(const std::string& folder) : m_folder(folder) {
    std::filesystem::create_directories(folder);
    m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=6m") == 0;
    if (!m_mounted) {
      signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &m_unlimited);
      rlimit limited = m_unlimited;
      limited.rlim_cur = 8 * 1024 * 1024;
      setrlimit(RLIMIT_FSIZE, &limited);
    }
    const char* before = std::getenv("TMPDIR");
    m_hadTemp = before != nullptr;
    if (m_hadTemp) m_temp = before;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~SmallTemporaryDisk() {
    if (m_hadTemp)
      setenv("TMPDIR", m_temp.c_str(), 1);
    else
      unsetenv("TMPDIR");
    if (m_mounted)
      umount2(m_folder.c_str(), MNT_DETACH);
    else
      setrlimit(RLIMIT_FSIZE, &m_unlimited);
  }
  // What the box gives as the cause: a full disk, or a file that may grow no more.
  std::u16string Cause() const {
    return m_mounted ? u"- ディスクの空き容量が足りないです。" : u"- わからない間違い(0x0000001d)";
  }

 private:
  std::string m_folder;
  bool m_mounted = false;
  rlimit m_unlimited{};
  bool m_hadTemp = false;
  std::string m_temp;
};

// Time-shift whose ring fills the disk: the box tells why and names the
// ring, time-shift ends and the picture moves again, live, on the screen as
// its framebuffer shows it.
TEST_F(PlayerRun, AFullDiskUnderTimeShiftIsToldInABoxAndLiveGoesOn) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  const PictureClock pictures(ConverterPictureSequence(kBroadcast, kMessageRows));
  WriteSettings(PelkoFromNativePath(Home() + "/rec"));
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  DrawnFrames frames(kMessageRows);
  ASSERT_NO_FATAL_FAILURE(WatchStation(window, frames));
  PelkoClearMessageBoxHistory();
  size_t heldAt = 0;
  {
    SmallTemporaryDisk disk(Home() + "/small-temp");
    Click(window->FrameButton(kTimeShiftButton)->m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return window->Player()->IsTimeShifting() == 1; }, 10000)) << "time-shift";
    const std::u16string ring =
        PelkoFromNativePath(PelkoPrivateTempFolder() + "/Pelko-" + std::to_string(getpid()) + ".tmp");
    heldAt = frames.Pictures().size() - 1;
#ifdef E2E_ON_SCREEN
    BoxWatch::Start(u"Pelko", "e2e_timeshift_disk_full_box_screen.png");
#endif
    bool told = false;
    {
      FastClock fast(4.0);
      told = PumpUntil([] { return !PelkoMessageBoxHistory().empty(); }, 60000);
    }
#ifdef E2E_ON_SCREEN
    BoxWatch::Stop();
#endif
    ASSERT_TRUE(told) << "a box told the user";
    const std::u16string text = PelkoMessageBoxHistory()[0].text;
    EXPECT_EQ(text, u"タイムシフト用のファイルに書き込めません。タイムシフトを終了しました。\r\n" + ring + u"\r\n" +
                        disk.Cause())
        << PelkoUtf16ToUtf8(text);
  }
#ifdef E2E_ON_SCREEN
  EXPECT_TRUE(BoxWatch::seen) << BoxWatch::wrong << " of " << BoxWatch::compared << " box pixels differ on the screen";
#endif
  EXPECT_EQ(window->Player()->IsTimeShifting(), 0) << "time-shift ended";
  EXPECT_EQ(window->Player()->State(), kPlayerRunning);
  m_user.Step(window, "timeshift_disk_full");
  // Live: the pictures jump from the one held to the air's, and move on.
  const int held = pictures.IndexOf(frames.Pictures()[heldAt].hash);
  auto movingOnAir = [&] {
    const std::vector<DrawnFrames::Picture> drawn = frames.Pictures();
    int ahead = 0, moving = 0;
    for (size_t i = heldAt + 1; i < drawn.size(); ++i) {
      const int index = pictures.IndexOf(drawn[i].hash);
      if (index < 0) continue;
      if (ahead < 5 * kPicturesPerSecond)
        ahead = pictures.Ahead(held, index);
      else
        ++moving;
    }
    return moving >= kPicturesPerSecond;
  };
  if (!PumpUntil(movingOnAir, 20000)) {
    std::string shown;
    const std::vector<DrawnFrames::Picture> drawn = frames.Pictures();
    for (size_t i = heldAt; i < drawn.size() && shown.size() < 600; ++i)
      shown += " " + std::to_string(pictures.IndexOf(drawn[i].hash));
    ADD_FAILURE() << "live television goes on; the pictures from the one held:" << shown;
  }
}

// A one-minute ring, held paused: it fills within its minute and the picture
// goes on by itself; paused again for two minutes, the full ring plays on
// again, and the picture stays no more than about a minute behind the air.
// Judged by the broadcast's own picture counter: a picture drawn is as far
// behind the air as the picture held at the start of time-shift (live then),
// and further by the time since that one was drawn less the pictures it is
// past it. The first seconds after the first resume show what the graph held
// at the pause.
TEST_F(PlayerRun, AOneMinuteRingKeepsThePictureWithinAMinuteOfTheAir) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  constexpr int64_t kSecondNs = 1000000000LL;
  constexpr int64_t kRingNs = 60 * kSecondNs;
  // What the graph holds at a pause, and the picture's own latency.
  constexpr int64_t kHeldAtAPauseNs = 5 * kSecondNs;
  const PictureClock pictures(ConverterPictureSequence(kBroadcast, kMessageRows));
  WriteSettings(PelkoFromNativePath(Home() + "/rec"), 0, 1);
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  DrawnFrames frames(kMessageRows);
  ASSERT_NO_FATAL_FAILURE(WatchStation(window, frames));
  Click(window->FrameButton(kTimeShiftButton)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return window->Player()->IsTimeShifting() == 1; }, 10000)) << "time-shift";
  ASSERT_EQ(window->Player()->State(), kPlayerPaused);
  const size_t heldAt = frames.Pictures().size() - 1;
  ASSERT_GE(pictures.IndexOf(frames.Pictures()[heldAt].hash), 0);
  const int64_t pausedAt = PelkoNowNs();
  auto running = [&] { return window->Player()->State() == kPlayerRunning; };
  auto until = [&](int64_t ns) { return PumpUntil([&] { return PelkoNowNs() >= ns; }, 120000); };
  int64_t resumedAt = 0;
  {
    FastClock fast(4.0);
    ASSERT_TRUE(PumpUntil(running, 120000)) << "the full ring resumed the picture";
    resumedAt = PelkoNowNs();
    EXPECT_LE(resumedAt - pausedAt, kRingNs) << "held for " << (resumedAt - pausedAt) / 1000000 << " ms";
    ASSERT_TRUE(until(resumedAt + 10 * kSecondNs));
    m_user.Press(hwnd, VK_SPACE);
    const int64_t pausedAgainAt = PelkoNowNs();
    ASSERT_TRUE(PumpUntil(running, 120000)) << "the full ring resumed the picture again";
    EXPECT_LE(PelkoNowNs() - pausedAgainAt, kRingNs);
    ASSERT_TRUE(until(pausedAgainAt + 2 * kRingNs));
    EXPECT_TRUE(running());
  }
  m_user.Step(window, "timeshift_one_minute_ring");
  const std::vector<DrawnFrames::Picture> drawn = frames.Pictures();
  int last = pictures.IndexOf(drawn[heldAt].hash);
  int64_t played = 0, mostBehindNs = 0, judged = 0;
  for (size_t k = heldAt + 1; k < drawn.size(); ++k) {
    const int index = pictures.IndexOf(drawn[k].hash);
    if (index < 0) continue;
    played += pictures.Ahead(last, index);
    last = index;
    if (drawn[k].drawnNs < resumedAt + kHeldAtAPauseNs) continue;
    const int64_t behindNs = drawn[k].drawnNs - drawn[heldAt].drawnNs - played * kSecondNs / kPicturesPerSecond;
    mostBehindNs = std::max(mostBehindNs, behindNs);
    ++judged;
  }
  EXPECT_GT(judged, 60 * kPicturesPerSecond) << "pictures after the first resume";
  EXPECT_LE(mostBehindNs, kRingNs + kHeldAtAPauseNs) << "behind the air by " << mostBehindNs / 1000000 << " ms";
}

// An on-screen message shows over the moving picture: the volume a turn of
// the wheel sets is drawn inside the picture's area, in the window's
// framebuffer and, on the SDL display, on the screen.
TEST_F(PlayerRun, AnOnScreenMessageShowsOverThePicture) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  WriteSettings(PelkoFromNativePath(Home()));
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  DrawnFrames frames;
  ASSERT_NO_FATAL_FAILURE(WatchStation(window, frames));
  const CRect video = window->VideoRect();
  auto framebufferInk = [&] {
    int ink = 0;
    for (int y = video.top; y < video.bottom; ++y)
      for (int x = video.left; x < video.right; ++x) {
        DWORD argb = 0;
        PelkoFramebufferPixel(hwnd, x, y, &argb);
        ink += IsMessageInk(argb);
      }
    return ink;
  };
  // The station's name has gone; the next message stays while it is looked for.
  ASSERT_TRUE(PumpUntil([&] { return framebufferInk() == 0; }, 10000)) << "the picture without a message";
  window->m_osd.duration = 60;
  RECT at{};
  GetWindowRect(hwnd, &at);
  const int volume = window->m_nVolume;
  m_user.WheelUp(at.left + video.CenterPoint().x, at.top + video.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return window->m_nVolume == volume + 1; }, 5000)) << "the wheel turned the volume up";
  EXPECT_TRUE(PumpUntil([&] { return framebufferInk() > 50; }, 10000)) << "the message over the picture";
  const int drawn = frames.Count();
  EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= drawn + 15; })) << "the picture goes on under it";
  m_user.Step(window, "message_over_picture");
#ifdef E2E_ON_SCREEN
  ScreenPicture screen;
  auto screenInk = [&] {
    ScreenPicture now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    if (now.width != kScreenWidth) return 0;
    screen = std::move(now);
    int ink = 0;
    for (int y = std::max<LONG>(at.top + video.top, 0); y < std::min<LONG>(at.top + video.bottom, kScreenHeight); ++y)
      for (int x = std::max<LONG>(at.left + video.left, 0); x < std::min<LONG>(at.left + video.right, kScreenWidth); ++x)
        ink += IsMessageInk(screen.At(x, y));
    return ink;
  };
  const bool seen = PumpUntil([&] { return screenInk() > 50; }, 8000);
  WritePng(Home() + "/e2e_message_over_picture_seen.png", screen);
  if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
    WritePng(std::string(keep) + "/e2e_message_over_picture_seen.png", screen);
  EXPECT_TRUE(seen) << "the message over the picture on the screen (" << Home() << "/e2e_message_over_picture_seen.png)";
#endif
}

}  // namespace
