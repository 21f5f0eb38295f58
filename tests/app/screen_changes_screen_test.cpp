// The real player program on the station with its channel list docked, on an
// X screen of its own, without a window manager and under openbox (the
// _managed program): after each change of screen mode (the window, filling
// the work area by Ctrl+Enter, full screen by Alt+Enter, each way) and after
// each stop (S) and close (F4) in each mode, the screen shows nothing of the
// last picture outside the new one: black around the idle picture, the
// docked list in its column, and in full screen the panel on either band.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FrameMetrics.h"
#include "JpegImages.h"
#include "first_start_support.h"
#include "process_screen_support.h"
#include "screen_capture.h"

namespace {

using app_test::WaitFor;

// A screen of a common shape; smaller and larger ones showed the same.
constexpr int kWidth = 1280, kHeight = 800;
constexpr UINT kIdlePictureOfTelevision = 178;
// The docked list's fixed parts are matched against themselves seconds
// earlier: a tip or a focus mark may differ, an old picture differs in most.
constexpr int kListMatchPercent = 95;

enum class Mode { kWindow, kWorkArea, kFullScreen };

const char* Name(Mode m) { return m == Mode::kWindow ? "window" : m == Mode::kWorkArea ? "work area" : "full screen"; }

struct Case {
  Mode from;
  const char* keys;
  Mode to;
  bool stops;
  int line;
};
#define ROW(from, keys, to, stops) Case{Mode::from, keys, Mode::to, stops, __LINE__}

bool Lit(uint32_t p) { return ((p >> 16) & 0xFF) > 16 || ((p >> 8) & 0xFF) > 16 || (p & 0xFF) > 16; }

int Distance(uint32_t a, COLORREF b) {
  return std::abs(int((a >> 16) & 0xFF) - GetRValue(b)) + std::abs(int((a >> 8) & 0xFF) - GetGValue(b)) +
         std::abs(int(a & 0xFF) - GetBValue(b));
}

// The picture the window shows while nothing plays, as the program has it.
struct IdlePicture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  IdlePicture() {
    HBITMAP picture = LoadJpegResource(kIdlePictureOfTelevision);
    BITMAP info{};
    if (picture == nullptr || GetObjectW(picture, sizeof info, &info) == 0) return;
    width = info.bmWidth;
    height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
  }
};

// What is wrong with area of the shot while nothing plays, empty when
// nothing: the idle picture at its own size in its middle, black around it.
std::string IdleFault(const ScreenPicture& shot, const RECT& area, const IdlePicture& idle) {
  const int left = area.left + (area.right - area.left - idle.width) / 2;
  const int top = area.top + (area.bottom - area.top - idle.height) / 2;
  const RECT picture{left, top, left + idle.width, top + idle.height};
  int litOutside = 0, unlike = 0;
  RECT lit{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t p = shot.At(x, y);
      if (PtInRect(&picture, POINT{x, y})) {
        unlike += Distance(p, idle.pixels[size_t(y - top) * idle.width + (x - left)]) > 48;
      } else if (Lit(p)) {
        ++litOutside;
        lit = RECT{std::min<LONG>(lit.left, x), std::min<LONG>(lit.top, y), std::max<LONG>(lit.right, x + 1),
                   std::max<LONG>(lit.bottom, y + 1)};
      }
    }
  std::string fault;
  if (litOutside > 0)
    fault += std::to_string(litOutside) + " pixels lit around the idle picture, within " +
             std::to_string(lit.left) + "," + std::to_string(lit.top) + "-" + std::to_string(lit.right) + "," +
             std::to_string(lit.bottom) + "; ";
  if (unlike * 10 > idle.width * idle.height) fault += std::to_string(unlike) + " pixels unlike the idle picture";
  return fault;
}

// What is wrong with the full screen while a picture plays, empty when
// nothing: the sample's 16:9 picture on the 16:10 screen leaves black bands
// of one height above and below it (the first and the last row lit over
// half their width bound it), and nothing else.
std::string PlayingFullScreenFault(const ScreenPicture& shot) {
  int first = -1, last = -1;
  for (int y = 0; y < shot.height; ++y) {
    int count = 0;
    for (int x = 0; x < shot.width; ++x) count += Lit(shot.At(x, y));
    if (count * 2 <= shot.width) continue;
    if (first < 0) first = y;
    last = y;
  }
  if (first < 0) return "no picture on the screen";
  const int below = shot.height - 1 - last;
  if (first == 0 || below == 0 || std::abs(first - below) > 1)
    return "the picture's rows are " + std::to_string(first) + "-" + std::to_string(last + 1) +
           ", not between two black bands";
  int litOutside = 0;
  for (int y = 0; y < shot.height; ++y)
    if (y < first || y > last)
      for (int x = 0; x < shot.width; ++x) litOutside += Lit(shot.At(x, y));
  if (litOutside == 0) return "";
  return std::to_string(litOutside) + " pixels lit outside the picture's rows " + std::to_string(first) + "-" +
         std::to_string(last + 1);
}

// The docked list's column of a window, on the screen.
RECT ListColumn(const XPlace& window) {
  const FrameMetrics& f = kFullFrameMetrics;
  const int right = window.x + window.width - f.right;
  return RECT{right - kDockedChannelWidth, window.y + f.top, right, window.y + window.height - f.bottom};
}

// The window's picture area while the list is docked: inside the frame,
// left of the strip and the list.
RECT PictureArea(const XPlace& window) {
  const FrameMetrics& f = kFullFrameMetrics;
  return RECT{window.x + f.left, window.y + f.top,
              window.x + window.width - f.right - kChannelStripWidth - kDockedChannelWidth,
              window.y + window.height - f.bottom};
}

// The share (percent) of pixels alike in the docked list's fixed parts in
// both shots: its page tabs and SCAN button at the top of its column and its
// RES button at the bottom; the rows between grow with the window.
int ListLikeness(const ScreenPicture& shot, const RECT& column, const ScreenPicture& seen, const RECT& seenColumn) {
  constexpr int kTopRows = 60, kBottomRows = 30;
  int alike = 0, all = 0;
  auto compare = [&](int y, int seenY) {
    for (int x = 0; x < kDockedChannelWidth; ++x) {
      ++all;
      alike += shot.At(column.left + x, y) == seen.At(seenColumn.left + x, seenY);
    }
  };
  for (int y = 0; y < kTopRows; ++y) compare(column.top + y, seenColumn.top + y);
  for (int y = 1; y <= kBottomRows; ++y) compare(column.bottom - y, seenColumn.bottom - y);
  return alike * 100 / all;
}

class ScreenChangesOnScreen : public PlayerOnScreen {
 protected:
  static ScreenPicture Shot() { return CaptureScreen(s_x->Display(), kWidth, kHeight); }

  static void Keep(const ScreenPicture& shot, const std::string& name) {
    WritePng(std::string(std::getenv("HOME")) + "/" + name + ".png", shot);
  }

  // Waits until the shot shows no fault; the last shot is kept as <name>.png.
  static void ExpectOnScreen(const std::function<std::string(const ScreenPicture&)>& faultOf, const std::string& what,
                             const std::string& name) {
    ScreenPicture shot;
    std::string fault = "no screenshot";
    WaitFor([&] {
      shot = Shot();
      fault = shot.width == 0 ? "no screenshot" : faultOf(shot);
      return fault.empty();
    }, kShowMs);
    Keep(shot, name);
    EXPECT_EQ(fault, "") << what << "; the screen is in ~/" << name << ".png";
  }

  // The main window's place in a mode: the window it started as, or the screen.
  static XPlace PlaceIn(Mode mode, const XPlace& window) {
    return mode == Mode::kWindow ? window : XPlace{window.id, 0, 0, kWidth, kHeight};
  }

  // The player on the station, its picture playing, back in the window it
  // started in; seen is the screen with its list docked there.
  static testing::AssertionResult StartPlaying(std::unique_ptr<PlayerProcess>& player, XPlace& main,
                                               ScreenPicture& seen) {
    WriteStationStartSettings(false);
    app_test::ShowChannelWindowAtStart(true);
    player = Start();
    testing::AssertionResult shown = ShowsMainWindow(*player, main, kStartMs, kPauseMs);
    if (!shown) return shown;
    // Full screen once the picture plays (until then Alt+Enter does nothing), and back.
    if (!WaitFor(
            [&] {
              Xdotool({"key", "alt+Return"});
              return WaitFor([&] { return ShownXWindow(main.id).width == kWidth; }, 2000);
            },
            kStartMs))
      return testing::AssertionFailure() << "Alt+Enter brought no full screen";
    Xdotool({"key", "alt+Return"});
    if (!WaitFor([&] { return Text(ShownXWindow(main.id)) == Text(main); }, kShowMs))
      return testing::AssertionFailure() << "Alt+Enter did not bring the window back to " << Text(main);
    // The list once its column stays as it is.
    seen = Shot();
    if (!WaitFor(
            [&] {
              ScreenPicture next = Shot();
              const bool still = next.width == kWidth && seen.width == kWidth &&
                                 ListLikeness(next, ListColumn(main), seen, ListColumn(main)) == 100;
              seen = std::move(next);
              return still;
            },
            kShowMs))
      return testing::AssertionFailure() << "the docked list's column does not settle";
    return testing::AssertionSuccess();
  }

  // Types the keys and waits for the window to take the mode's place; a
  // change between the work area and full screen may keep the place, and is
  // given a person's pause.
  static void Change(const char* keys, Mode to, const XPlace& main) {
    Xdotool({"key", keys});
    const XPlace place = PlaceIn(to, main);
    EXPECT_TRUE(WaitFor([&] { return Text(ShownXWindow(main.id)) == Text(place); }, kShowMs))
        << "the window is " << Text(ShownXWindow(main.id)) << ", not " << Text(place) << " in " << Name(to);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  }

  // From the mode the window is in to another by the keys a person uses.
  static void Reach(Mode target, Mode& mode, const XPlace& main) {
    while (mode != target) {
      const bool toFull = target == Mode::kFullScreen && mode != Mode::kFullScreen;
      const Mode next = toFull ? Mode::kFullScreen : mode == Mode::kWorkArea ? Mode::kWindow : Mode::kWorkArea;
      Change(toFull ? "alt+Return" : "ctrl+Return", next, main);
      mode = next;
    }
  }

  static constexpr POINT kMiddle{kWidth / 2, kHeight / 2};
};

}  // namespace

// The rows run on one player while they only change the mode, each from the
// mode the row before left; a stop ends its player, and the next row starts
// another.
TEST_F(ScreenChangesOnScreen, EachChangeOfModeAndEachStopShowsNothingOfTheLastPicture) {
  const Case cases[] = {
      ROW(kWindow, "ctrl+Return", kWorkArea, false),
      ROW(kWorkArea, "ctrl+Return", kWindow, false),
      ROW(kWindow, "alt+Return", kFullScreen, false),
      ROW(kFullScreen, "alt+Return", kWindow, false),
      ROW(kWorkArea, "alt+Return", kFullScreen, false),
      ROW(kFullScreen, "ctrl+Return", kWorkArea, false),
      ROW(kWindow, "s", kWindow, true),
      ROW(kWorkArea, "s", kWorkArea, true),
      ROW(kFullScreen, "s", kFullScreen, true),
      ROW(kWindow, "F4", kWindow, true),
      ROW(kWorkArea, "F4", kWorkArea, true),
      ROW(kFullScreen, "F4", kFullScreen, true),
  };
  ASSERT_TRUE(UseScreenOfSize(kWidth, kHeight)) << "no X server of that size: " << s_x->Failure();
  const IdlePicture idle;
  ASSERT_GT(idle.width, 0) << "the idle picture did not load";
  // The pointer rests on the picture, away from the bands that bring the
  // panel, and goes elsewhere only to bring it.
  PointerTo(kMiddle);
  std::unique_ptr<PlayerProcess> player;
  XPlace main;
  ScreenPicture seen;
  Mode mode = Mode::kWindow;
  for (const Case& c : cases) {
    const std::string row = std::string(Name(c.from)) + ", " + c.keys + ": " + Name(c.to);
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << row);
    const std::string name = std::string(kManaged ? "managed" : "plain") + "_screen_change_" + std::to_string(c.line);
    if (player == nullptr) {
      ASSERT_TRUE(StartPlaying(player, main, seen));
      mode = Mode::kWindow;
      Keep(seen, name + "_list");
    }
    Reach(c.from, mode, main);
    const XPlace now = PlaceIn(c.to, main);
    Change(c.keys, c.to, main);
    mode = c.to;

    if (c.to == Mode::kFullScreen && !c.stops) {
      ExpectOnScreen(PlayingFullScreenFault, "around the picture", name);
    } else if (c.to == Mode::kFullScreen) {
      const RECT screen{0, 0, kWidth, kHeight};
      ExpectOnScreen([&](const ScreenPicture& shot) { return IdleFault(shot, screen, idle); },
                     "around the idle picture", name);
      // The panel on either band, and gone between them.
      const FrameMetrics& f = kFullFrameMetrics;
      const struct {
        const char* band;
        int pointerY, top, bottom;
      } bands[] = {{"top", f.top / 2, 0, f.top}, {"bottom", kHeight - f.bottom / 2, kHeight - f.bottom, kHeight}};
      for (const auto& b : bands) {
        PointerTo(POINT{kWidth / 2, b.pointerY});
        ExpectOnScreen(
            [&](const ScreenPicture& shot) {
              int lit = 0;
              for (int y = b.top; y < b.bottom; ++y)
                for (int x = 0; x < kWidth; ++x) lit += Lit(shot.At(x, y));
              return lit * 2 > kWidth * (b.bottom - b.top) ? "" : "no panel on the " + std::string(b.band) + " band";
            },
            std::string("the pointer on the ") + b.band + " band", name + "_" + b.band + "_band");
        PointerTo(kMiddle);
        ExpectOnScreen([&](const ScreenPicture& shot) { return IdleFault(shot, screen, idle); },
                       std::string("the pointer back from the ") + b.band + " band", name + "_" + b.band + "_gone");
      }
    } else {
      ExpectOnScreen(
          [&](const ScreenPicture& shot) {
            const int like = ListLikeness(shot, ListColumn(now), seen, ListColumn(main));
            std::string fault = like >= kListMatchPercent
                                    ? ""
                                    : "the list's column is " + std::to_string(like) + "% like the docked list; ";
            if (c.stops) fault += IdleFault(shot, PictureArea(now), idle);
            return fault;
          },
          "in the window", name);
    }
    if (c.stops) {
      player->Signal(SIGTERM);
      int status = 0;
      EXPECT_TRUE(player->EndedWithin(kEndMs, status)) << "the player did not end";
      player.reset();
    }
  }
}
