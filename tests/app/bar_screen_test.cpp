// The control bar on a real X screen (the SDL display on the test's own
// Xvfb) as a person meets it with the pointer: the volume knob grabbed where
// it is drawn, even at zero; the caption button telling on from off; the
// station name drawn whole inside its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "FrameLayout.h"
#include "SkinButton.h"
#include "SkinScrollStatic.h"
#include "display/framebuffer.h"
#include "screen_capture.h"
#include "screen_test_support.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"

namespace {

using screen_test::kScreenHeight;
using screen_test::kScreenWidth;
using screen_test::Xdotool;

// The station name's colour and the programme title's (0x00RRGGBB).
constexpr uint32_t kStationInk = 0xB7B7B7, kTitleInk = 0x9DCE51;

RECT ScreenRect(HWND window) {
  RECT at{};
  GetWindowRect(window, &at);
  return at;
}

class ControlBarOnScreen : public testing::Test {
 protected:
  void TearDown() override {
    if (shell_test::App().GetMainWndHandle() != nullptr) shell_test::ClosePlayer();
  }
  shell_test::RecordingMenuWnd* Start() {
    screen_test::GiveTheFirstStartARegion(31);
    auto* window = static_cast<shell_test::RecordingMenuWnd*>(shell_test::StartPlayer());
    if (window != nullptr) shell_test::KeepPlaylistInHome(window);
    return window;
  }
};

// The volume knob's middle on the screen: where its light pixels are.
bool KnobOnScreen(const ScreenPicture& screen, HWND slider, POINT& middle) {
  const RECT at = ScreenRect(slider);
  long sumX = 0, sumY = 0, n = 0;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x) {
      const uint32_t p = screen.At(x, y);
      if (((p >> 16) & 0xFF) >= 0xD0 && ((p >> 8) & 0xFF) >= 0xD0 && (p & 0xFF) >= 0xD0) {
        sumX += x;
        sumY += y;
        ++n;
      }
    }
  if (n == 0) return false;
  middle = POINT{(int)(sumX / n), (int)(sumY / n)};
  return true;
}

// The knob dragged by the pointer from where it is drawn to `toX` on the
// screen; where the knob was taken.
POINT DragKnob(CMenuWnd* window, HWND slider, int toX, const std::string& name) {
  POINT knob{};
  EXPECT_TRUE(KnobOnScreen(screen_test::FrameOnScreen(window, name), slider, knob)) << name << ": no knob on the screen";
  const int y = knob.y;
  Xdotool({"mousemove", "--sync", std::to_string(knob.x), std::to_string(y), "mousedown", "1", "mousemove", "--sync",
           std::to_string((knob.x + toX) / 2), std::to_string(y), "mousemove", "--sync", std::to_string(toX),
           std::to_string(y), "mouseup", "1"});
  return knob;
}

TEST_F(ControlBarOnScreen, TheVolumeKnobIsDraggedUpFromZero) {
  NEED_XVFB();
  shell_test::RecordingMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  CWnd* control = window->FrameControlWindow(kVolumeSlider);
  ASSERT_TRUE(control != nullptr && control->IsWindowVisible());
  const HWND slider = control->m_hWnd, hwnd = window->m_hWnd;
  const RECT frame = ScreenRect(hwnd), track = ScreenRect(slider);
  // From where the last run left it (set as the keys would), fully left, then taken at zero and dragged right.
  window->m_nVolume = 40;
  window->SetVolumeLevel(0, 1, 0);
  DragKnob(window, slider, track.left - 20, "volume_before");
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->m_nVolume == 0; }, 5000)) << "volume " << window->m_nVolume;
  const POINT atZero = DragKnob(window, slider, track.right + 20, "volume_zero");
  EXPECT_LE(atZero.x, track.left + 6) << "the knob at zero is not at the track's left end";
  EXPECT_TRUE(shell_test::PumpUntil([&] { return window->m_nVolume == 50; }, 5000))
      << "the knob at zero was not taken: volume " << window->m_nVolume;
  const RECT after = ScreenRect(hwnd);
  EXPECT_TRUE(EqualRect(&frame, &after)) << "the press moved the window";
  POINT knob{};
  EXPECT_TRUE(KnobOnScreen(screen_test::FrameOnScreen(window, "volume_raised"), slider, knob));
  EXPECT_GE(knob.x, atZero.x + 20) << "the knob is not drawn at the right";
}

// The knob dragged right in steps past the window's edge and let go out
// there: the drag ends with the release, so the pointer later passing over
// the window without a button, and a click on the picture, leave the volume
// where the drag put it.
TEST_F(ControlBarOnScreen, AVolumeDragLetGoOutsideTheWindowEndsThere) {
  NEED_XVFB();
  shell_test::RecordingMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  window->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE);  // room on the screen right of it
  CWnd* control = window->FrameControlWindow(kVolumeSlider);
  ASSERT_TRUE(control != nullptr && control->IsWindowVisible());
  const HWND slider = control->m_hWnd;
  window->m_nVolume = 40;
  window->SetVolumeLevel(0, 1, 0);
  POINT knob{};
  ASSERT_TRUE(KnobOnScreen(screen_test::FrameOnScreen(window, "volume_outside_before"), slider, knob));
  const RECT frame = ScreenRect(window->m_hWnd);
  const int outside = frame.right + 60;
  ASSERT_LT(outside, kScreenWidth);
  // As a hand does it: the knob taken, moved out in steps, and let go once the pointer is out there.
  Xdotool({"mousemove", "--sync", std::to_string(knob.x), std::to_string(knob.y), "mousedown", "1"});
  ASSERT_TRUE(shell_test::PumpUntil([&] { return GetCapture() == slider; }, 5000)) << "the knob was not taken";
  for (int step = 1; step <= 6; ++step)
    Xdotool({"mousemove", "--sync", std::to_string(knob.x + (outside - knob.x) * step / 6), std::to_string(knob.y)});
  POINT at{};
  EXPECT_TRUE(shell_test::PumpUntil([&] { return GetCursorPos(&at) && at.x == outside; }, 5000))
      << "the moves out of the window did not reach it: the pointer is at " << at.x;
  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->m_nVolume == 50 && GetCapture() == nullptr; }, 5000))
      << "volume " << window->m_nVolume << ", the slider " << (GetCapture() == slider ? "still" : "no longer")
      << " holds the pointer";

  // Without a button, over the window from its left end to the knob's track and back.
  const RECT track = ScreenRect(slider);
  const int y = (track.top + track.bottom) / 2;
  for (int x : {(int)frame.left + 4, (int)track.left + 2, (int)track.left + 20, (int)frame.left + 10})
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
  const RECT picture = window->VideoRect();
  const POINT middle{frame.left + (picture.left + picture.right) / 2, frame.top + (picture.top + picture.bottom) / 2};
  Xdotool({"mousemove", "--sync", std::to_string(middle.x), std::to_string(middle.y), "click", "1", "mousemove",
           "--sync", std::to_string(middle.x + 5), std::to_string(middle.y)});
  // The click came before the last move: once the window knows that move, the click is in its queue.
  ASSERT_TRUE(shell_test::PumpUntil([&] { return GetCursorPos(&at) && at.x == middle.x + 5; }, 5000));
  shell_test::PumpUntil([] { return true; }, 0);
  const ScreenPicture after = screen_test::FrameOnScreen(window, "volume_outside_after");
  EXPECT_EQ(window->m_nVolume, 50) << "the volume moved after the drag was let go";
  POINT shown{};
  EXPECT_TRUE(KnobOnScreen(after, slider, shown));
  EXPECT_GE(shown.x, track.right - 12) << "the knob is not drawn at the right end";
}

// The caption button's picture in the main window's framebuffer.
std::vector<DWORD> ButtonPixels(HWND window, HWND button) {
  RECT at = ScreenRect(button);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
  RECT frame{};
  GetWindowRect(window, &frame);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&at, origin.x - frame.left, origin.y - frame.top);  // client to window coordinates
  std::vector<DWORD> pixels;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x, y, &argb);
      pixels.push_back(argb);
    }
  return pixels;
}

TEST_F(ControlBarOnScreen, TheCaptionButtonTellsOnFromOff) {
  NEED_XVFB();
  shell_test::RecordingMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd, button = window->FrameButton(kCaptionButton)->m_hWnd;
  ASSERT_TRUE(IsWindowVisible(button));
  const RECT at = ScreenRect(button);
  // Pressed twice by the pointer, which stays on it: the same hovered face each time.
  std::vector<DWORD> looks[2];
  for (int press = 0; press < 2; ++press) {
    const BOOL before = window->m_bShowCaption;
    Xdotool({"mousemove", "--sync", std::to_string((at.left + at.right) / 2), std::to_string((at.top + at.bottom) / 2),
             "click", "1"});
    ASSERT_TRUE(shell_test::PumpUntil([&] { return window->m_bShowCaption != before; }, 5000)) << "press " << press;
    screen_test::FrameOnScreen(window, window->m_bShowCaption ? "caption_button_on" : "caption_button_off");
    looks[window->m_bShowCaption ? 1 : 0] = ButtonPixels(hwnd, button);
  }
  ASSERT_EQ(looks[0].size(), looks[1].size());
  int differ = 0;
  for (size_t i = 0; i < looks[0].size(); ++i) differ += looks[0][i] != looks[1][i];
  EXPECT_GE(differ, (int)looks[0].size() / 20) << "on and off differ in " << differ << " of " << looks[0].size()
                                               << " pixels";
}

// Pixels of exactly the colour where the text is drawn whole in the font,
// in a picture with room around it.
int InkWithRoom(HFONT font, const CString& text, uint32_t colour) {
  const COLORREF ink = RGB(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, 400, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldPicture = SelectObject(dc, picture);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, 400, 60};
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  RECT room{0, 20, 400, 40};
  DrawTextW(dc, text, -1, &room, DT_SINGLELINE | DT_NOPREFIX);
  int count = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x) count += GetPixel(dc, x, y) == ink;
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPicture);
  DeleteObject(picture);
  DeleteDC(dc);
  return count;
}

// The station name and the programme title, with underscores and letters
// that reach below the line, short enough not to scroll: every pixel of
// theirs is drawn, and each lies on the dark plate the bar shows them on,
// none on its edge or the bar beyond.
TEST_F(ControlBarOnScreen, TheStationNameIsDrawnWholeInsideItsBox) {
  NEED_XVFB();
  shell_test::RecordingMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  CSkinScrollStatic* label = window->StationTitleLabel();
  ASSERT_NE(label, nullptr);
  // The text lies right of the bar's buttons: the window made wide enough for
  // it, and placed where all of it is on the screen wherever it first opened.
  window->SetWindowPos(nullptr, 40, 40, 600, 400, SWP_NOZORDER);
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->StationTitleShown(); }, 5000)) << "no station name shown";
  window->SetStationTitleTexts(u"", u"");
  const ScreenPicture ground = screen_test::FrameOnScreen(window, "station_name_none");
  const RECT box = ScreenRect(label->m_hWnd);
  ASSERT_TRUE(box.left >= 0 && box.top >= 8 && box.right <= kScreenWidth && box.bottom + 8 <= kScreenHeight);
  // The plate: the colour most of the box's ground has.
  std::map<uint32_t, int> grounds;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ++grounds[ground.At(x, y)];
  const uint32_t plate =
      std::max_element(grounds.begin(), grounds.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;

  // The title's font: the name's in bold.
  const HFONT font = reinterpret_cast<HFONT>(label->SendMessage(WM_GETFONT));
  LOGFONTW boldFace{};
  GetObjectW(font, sizeof boldFace, &boldFace);
  boldFace.lfWeight = FW_BOLD;
  const HFONT bold = CreateFontIndirectW(&boldFace);
  struct Row {
    int line;
    const char16_t* station;
    const char16_t* title;
  };
  const Row rows[] = {{__LINE__, u"gyp_jq_Q_g", u""}, {__LINE__, u"NHK総合_gy", u"ニュース_pjq"}};
  for (const Row& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    window->SetStationTitleTexts(row.station, row.title);
    const ScreenPicture screen = screen_test::FrameOnScreen(window, "station_name_" + std::to_string(&row - rows));
    for (const auto& [text, face, colour] : {std::tuple{row.station, font, kStationInk}, std::tuple{row.title, bold, kTitleInk}}) {
      int inside = 0, nearby = 0;
      for (int y = box.top - 8; y < box.bottom + 8; ++y)
        for (int x = box.left; x < box.right; ++x) {
          const POINT p{x, y};
          (PtInRect(&box, p) ? inside : nearby) += screen.At(x, y) == colour;
        }
      EXPECT_EQ(inside, InkWithRoom(face, text, colour))
          << "the full pixels of \"" << PelkoUtf16ToUtf8(text) << "\" in its box of " << box.bottom - box.top
          << " rows: part of it is cut";
      EXPECT_EQ(nearby, 0) << "drawn outside its box";
    }
    int offPlate = 0, lowest = 0;
    for (int y = box.top - 8; y < box.bottom + 8; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (screen.At(x, y) != ground.At(x, y)) {
          offPlate += ground.At(x, y) != plate;
          lowest = std::max(lowest, y);
        }
    EXPECT_EQ(offPlate, 0) << "text pixels off the plate (the lowest on row " << lowest - box.top << " of the box)";
  }
  DeleteObject(bold);
}

}  // namespace
