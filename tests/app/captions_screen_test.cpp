// The real player program with captions on (Ctrl+M), on X screens of four
// shapes, without a window manager and under openbox (the _managed
// program): in the normal window, in full screen by Alt+Enter and by the
// title bar's full-screen button, and maximised by Ctrl+Enter, both lines of
// a caption the broadcast carries lie whole under the picture, on the screen
// and inside the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FrameMetrics.h"
#include "broadcast_checks.h"
#include "first_start_support.h"
#include "process_screen_support.h"
#include "screen_capture.h"

namespace {

using app_test::WaitFor;
using broadcast_checks::kCaptionColours;
using broadcast_checks::ShowsCaptionColour;

constexpr POINT kFullScreenButtonFromTopRight{103, 13};
// A caption shows for some two seconds in each three; a shot that shows
// one whole comes well within this.
constexpr int kCaptionWaitMs = 15000;
// Rows with fewer pixels of a colour are the edges of other glyphs.
constexpr int kInkedPerRow = 2;

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs)); }

// The rows one caption colour inks (bottom excluded).
struct InkedRows {
  std::string colour;
  int top = -1, bottom = -1;
};

// The caption colours under the picture in area, top first. The picture is
// the lowest run of rows lit over more than half the area's width; the
// bands and the caption strip around it are black.
std::vector<InkedRows> CaptionColoursUnderThePicture(const ScreenPicture& shot, const XPlace& area) {
  auto lit = [](uint32_t p) { return ((p >> 16) & 0xFF) > 16 || ((p >> 8) & 0xFF) > 16 || (p & 0xFF) > 16; };
  const int bottom = std::min(area.y + area.height, shot.height);
  const int right = std::min(area.x + area.width, shot.width);
  int pictureBottom = area.y;
  for (int y = area.y; y < bottom; ++y) {
    int count = 0;
    for (int x = area.x; x < right; ++x) count += lit(shot.At(x, y));
    if (count * 2 > area.width) pictureBottom = y + 1;
  }
  std::vector<InkedRows> inked;
  for (const char* colour : kCaptionColours) {
    InkedRows rows{colour};
    for (int y = pictureBottom; y < bottom; ++y) {
      int count = 0;
      for (int x = area.x; x < right; ++x) count += ShowsCaptionColour(shot.At(x, y), colour);
      if (count < kInkedPerRow) continue;
      if (rows.top < 0) rows.top = y;
      rows.bottom = y + 1;
    }
    if (rows.top >= 0) inked.push_back(rows);
  }
  std::sort(inked.begin(), inked.end(), [](const InkedRows& a, const InkedRows& b) { return a.top < b.top; });
  return inked;
}

// What keeps the shot from showing a caption's two lines whole in area (each
// statement of the broadcast has two lines, each in a colour of its own);
// empty when nothing does.
std::string CaptionFault(const ScreenPicture& shot, const XPlace& area,
                         const std::set<std::pair<std::string, std::string>>& lineColours) {
  if (shot.width == 0) return "no screenshot";
  const std::vector<InkedRows> inked = CaptionColoursUnderThePicture(shot, area);
  std::string seen;
  for (const InkedRows& r : inked)
    seen += " " + r.colour + " rows " + std::to_string(r.top) + "-" + std::to_string(r.bottom);
  if (inked.size() != 2) return std::to_string(inked.size()) + " caption colours under the picture:" + seen;
  const InkedRows &first = inked[0], &second = inked[1];
  if (lineColours.count({first.colour, second.colour}) == 0) return "no statement's two lines:" + seen;
  if (first.bottom > second.top) return "the lines overlap:" + seen;
  // A line the area's edge cuts reaches its last row, and is lower than the other.
  if (second.bottom >= area.y + area.height)
    return "the second line is cut at row " + std::to_string(second.bottom) + ":" + seen;
  const int h1 = first.bottom - first.top, h2 = second.bottom - second.top;
  if (3 * h1 < 2 * h2 || 3 * h2 < 2 * h1) return "the lines are of unlike heights:" + seen;
  return "";
}

class CaptionsOnScreen : public PlayerOnScreen {
 protected:
  // The pairs of colours a statement's two lines take, from the generator's
  // truth (every station of the sample carries the same captions).
  static std::set<std::pair<std::string, std::string>> LineColours() {
    int64_t loopMs = 0;
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& s :
         broadcast_checks::ReadCaptionStatements(std::string(SAMPLE_BROADCAST) + "/uhf27.truth", &loopMs))
      if (s.colours.size() == 2) pairs.insert({s.colours[0], s.colours[1]});
    return pairs;
  }

  // Shots until one shows a caption's two lines whole in area; the last is
  // kept as <name>.png.
  static void ExpectWholeCaptions(const XPlace& area, const std::string& name) {
    static const std::set<std::pair<std::string, std::string>> lineColours = LineColours();
    ASSERT_FALSE(lineColours.empty()) << "no captions in the truth";
    const SIZE screen = ScreenSize();
    ScreenPicture shot;
    std::string fault;
    const bool whole = WaitFor([&] {
      shot = CaptureScreen(s_x->Display(), screen.cx, screen.cy);
      fault = CaptionFault(shot, area, lineColours);
      return fault.empty();
    }, kCaptionWaitMs);
    const std::string path = std::string(std::getenv("HOME")) + "/" + name + ".png";
    WritePng(path, shot);
    EXPECT_TRUE(whole) << "in " << Text(area) << ": " << fault << "; the screen is in " << path;
  }

  // The screen once the main window covers it, the pointer in its middle
  // (away from the edges that raise the full-screen panel).
  static XPlace CoveringTheScreen(unsigned long main) {
    const SIZE screen = ScreenSize();
    const XPlace whole{main, 0, 0, screen.cx, screen.cy};
    EXPECT_TRUE(WaitFor([&] { return Text(ShownXWindow(main)) == Text(whole); }, kShowMs))
        << "the window is " << Text(ShownXWindow(main)) << ", not the screen";
    PointerTo(POINT{screen.cx / 2, screen.cy / 2});
    Pause();
    return whole;
  }
};

// The window's picture area: inside the frame, above the control bar.
XPlace PictureArea(const XPlace& window) {
  const FrameMetrics& frame = kFullFrameMetrics;
  return XPlace{window.id, window.x + frame.left, window.y + frame.top,
                window.width - frame.left - frame.right - kChannelStripWidth, window.height - frame.top - frame.bottom};
}

void ExpectBackInTheWindow(const XPlace& main) {
  EXPECT_TRUE(WaitFor([&] { return Text(ShownXWindow(main.id)) == Text(main); }, kShowMs))
      << "Alt+Enter did not bring the window back to " << Text(main) << ": " << Text(ShownXWindow(main.id));
  Pause();
}

struct Screen {
  int width, height;
  int line;
};

}  // namespace

TEST_F(CaptionsOnScreen, BothLinesOfACaptionLieWholeOnTheScreenInTheWindowAndInFullScreen) {
  const Screen screens[] = {
      {1280, 800, __LINE__},
      {1024, 768, __LINE__},
      {800, 600, __LINE__},
      {1920, 1080, __LINE__},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(testing::Message() << "line " << s.line << ": " << s.width << "x" << s.height);
    const std::string prefix = std::string(kManaged ? "managed" : "plain") + "_captions_" + std::to_string(s.width) +
                               "x" + std::to_string(s.height);
    ASSERT_TRUE(UseScreenOfSize(s.width, s.height)) << "no X server of that size: " << s_x->Failure();
    WriteStationStartSettings(false);
    app_test::ShowChannelWindowAtStart(false);
    auto player = Start();
    XPlace main;
    ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
    // Full screen once the picture plays (until then Alt+Enter does nothing),
    // and back, so that the captions' wait starts with the picture.
    ASSERT_TRUE(WaitFor(
        [&] {
          Xdotool({"key", "alt+Return"});
          return WaitFor([&] { return ShownXWindow(main.id).width == s.width; }, 2000);
        },
        kStartMs))
        << "Alt+Enter brought no full screen";
    Pause();
    Xdotool({"key", "alt+Return"});
    ExpectBackInTheWindow(main);
    Xdotool({"key", "ctrl+m"});
    ExpectWholeCaptions(PictureArea(main), prefix + "_window");

    Xdotool({"key", "alt+Return"});
    ExpectWholeCaptions(CoveringTheScreen(main.id), prefix + "_alt_enter");

    Xdotool({"key", "alt+Return"});
    ExpectBackInTheWindow(main);
    PointerTo(main.FromTopRight(kFullScreenButtonFromTopRight));
    Xdotool({"click", "1"});
    ExpectWholeCaptions(CoveringTheScreen(main.id), prefix + "_button");

    // Maximised to the work area, here the whole screen.
    Xdotool({"key", "alt+Return"});
    ExpectBackInTheWindow(main);
    Xdotool({"key", "ctrl+Return"});
    ExpectWholeCaptions(PictureArea(CoveringTheScreen(main.id)), prefix + "_maximised");
  }
}
