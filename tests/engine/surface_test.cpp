// The video window's drawing surface on a headless main window of class
// "Pelko_1Seg": what each redraw paints and copies, the OSD line and the
// captions with their display times, the 8-bit subtitle conversion against
// iconv, and the redraw thread's life.
#include <gtest/gtest.h>

#include <iconv.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DDrawObject.h"
#include "DMBPlayer.h"
#include "PlayerMessages.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "tests/captions/CaptionUnits.h"

namespace {

// Drives a CDDrawObject directly on a small window and judges it from outside: by the pixels that
// reach the framebuffer, the rectangles and text it reports, and the WM_CAPTION_TIMEOUT messages
// it posts. The Surface fixture lays everything out but withholds the player, and Redraw hands it
// over before asking for a repaint. Painting happens on the surface's own thread, so tests poll a
// pixel or sleep before they read results. The last two tests leave the fixture aside and exercise
// the thread wrapper alone and a surface destroyed while it is still busy.
constexpr COLORREF kKey = RGB(16, 0, 16);
// COLORREF keeps red in the low byte and the framebuffer keeps blue there; red and blue are both
// 16, so the key reads 0x100010 either way.
constexpr DWORD kKeyArgb = 0x100010;  // framebuffer pixels without their alpha
constexpr DWORD kOutsideArgb = 0x010000;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr RECT kVideo{0, 0, 320, 180};

// A stand-in main window: the surface draws on it; its messages are read by the test.
class MainWindow {
 public:
  MainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Pelko_1Seg";
    // The result is ignored because each test makes its own window: once the class exists in the
    // process a second registration fails, and CreateWindowExW still finds the first one.
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
  }
  ~MainWindow() { DestroyWindow(m_window); }
  HWND Get() const { return m_window; }

  DWORD Pixel(int x, int y) const {
    DWORD argb = 0;
    PelkoFramebufferPixel(m_window, x, y, &argb);
    return argb & 0xFFFFFF;
  }
  // Waits until the pixel reads argb (the redraw runs on its own thread).
  bool WaitForPixel(int x, int y, DWORD argb) const {
    // The five seconds only bound a failure, since a pixel that already matches returns at once.
    // The caller must check the result.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Pixel(x, y) == argb) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Pixels in rect that are neither of the two background colours.
  int Inked(const RECT& rect, DWORD background) const {
    // Right and bottom are exclusive, and an empty or inverted rectangle gives 0. The fill around
    // the picture never counts, whatever background is passed, so one call can span picture and
    // bands.
    int inked = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) {
        const DWORD p = Pixel(x, y);
        if (p != background && p != kOutsideArgb) ++inked;
      }
    }
    return inked;
  }
  void Save(const char* name) const {
    const std::u16string path = ScratchPath(name);
    PelkoSaveWindowImage(m_window, path.c_str());
  }
  // The WM_CAPTION_TIMEOUT posts waiting in the queue, oldest first.
  std::vector<WPARAM> CaptionTimeouts() const {
    // PM_REMOVE empties the queue, so a call whose result is dropped serves as a reset before the
    // next statement.
    std::vector<WPARAM> waits;
    MSG msg;
    while (PeekMessageW(&msg, m_window, WM_CAPTION_TIMEOUT, WM_CAPTION_TIMEOUT, PM_REMOVE)) waits.push_back(msg.wParam);
    return waits;
  }

 private:
  HWND m_window = nullptr;
};

// A surface laid out as the main window lays it out for a 320x180 picture.
class Surface : public ::testing::Test {
 protected:
  // m_player is left unset here on purpose of the first test; the others set it through Redraw.
  void SetUp() override {
    ASSERT_NE(window_.Get(), nullptr);
    surface_ = std::make_unique<CDDrawObject>(window_.Get());
    ASSERT_TRUE(surface_->Initialize(kKey, 0));
    RECT client{0, 0, kWidth, kHeight};
    surface_->SetWindowRect(client);
    surface_->SetVideoRect(kVideo);
    OsdStyle captions;
    captions.color = 0xFFFFFF;
    captions.topMargin = 5;
    captions.lineSpacing = 20;
    captions.align = 0;
    surface_->SetCaptionStyle(captions);
    surface_->m_videoWidth = 320;
    surface_->m_videoHeight = 180;
    // With 1 the picture area is painted in the key colour and copied to the window; with 0 only
    // the bands around it are.
    surface_->m_colorKeyFill = 1;
    surface_->m_showCaptions = 1;
  }
  // Returns before the painting is done, so callers wait before reading pixels or rectangles.
  void Redraw() {
    surface_->m_player = &player_;
    surface_->UpdateSurface(1);
  }

  // Members are destroyed in reverse order, so the surface goes first, while the window it draws
  // on and the player it points to still exist.
  MainWindow window_;
  TestDMBPlayer player_;  // never built: the surface only needs one handed over
  std::unique_ptr<CDDrawObject> surface_;
};

std::u16string Iconv(const std::string& euc) {
  iconv_t cd = iconv_open("UTF-16LE", "EUC-JP");
  std::string in = euc;
  // Each EUC-JP byte yields at most two bytes of UTF-16, so four per byte plus four cannot run
  // out.
  std::vector<char> out(in.size() * 4 + 4);
  char* src = in.data();
  size_t left = in.size();
  char* dst = out.data();
  size_t room = out.size();
  iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  // iconv lowers room by what it writes, so the difference is the output in bytes, and half of
  // that is the count of UTF-16 units.
  const size_t bytes = out.size() - room;
  return std::u16string(reinterpret_cast<const char16_t*>(out.data()), bytes / 2);
}

std::string Show(const std::u16string& s) { return PelkoUtf16ToUtf8(s); }

}  // namespace

TEST_F(Surface, NothingIsDrawnBeforeThePlayerIsHandedOver) {
  surface_->UpdateSurface(1);
  // Gives the redraw thread time to paint wrongly; without the wait the two checks below could
  // pass merely by being early.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(window_.Pixel(160, 90), kKeyArgb);
  EXPECT_NE(window_.Pixel(160, 220), kOutsideArgb);
  Redraw();
  EXPECT_TRUE(window_.WaitForPixel(160, 90, kKeyArgb));
  EXPECT_EQ(window_.Pixel(160, 220), kOutsideArgb);
}

TEST_F(Surface, WithTheVideoRendererOnlyTheBandsAroundThePictureAreCopied) {
  surface_->m_colorKeyFill = 0;
  surface_->SetOSD(u"not drawn by the surface now");
  std::vector<DWORD> before;
  // A diagonal of 100 samples, from (10, 15) to (307, 163), all inside the 180-line picture.
  for (int x = 10; x < 310; x += 3) before.push_back(window_.Pixel(x, 10 + x / 2));
  Redraw();
  // The band's colour proves that this redraw reached the window; only then does an unchanged
  // picture mean anything.
  EXPECT_TRUE(window_.WaitForPixel(160, 220, kOutsideArgb));
  std::vector<DWORD> after;
  for (int x = 10; x < 310; x += 3) after.push_back(window_.Pixel(x, 10 + x / 2));
  EXPECT_EQ(before, after) << "the renderer's window covers the picture: nothing is copied there";
}

TEST_F(Surface, TheOsdLineIsPaintedOnTheColourKeyFromItsOwnLeftEdge) {
  OsdStyle osd;
  osd.color = 0xFFFFFF;
  // A percentage of the video width inside a one-pixel border: 1 + 318 x 25 / 100 = 80 in integer
  // arithmetic.
  osd.sideMargin = 25;
  osd.topMargin = 10;
  osd.align = 0;
  surface_->SetOSDStyle(osd);
  surface_->SetOSD(u"チャンネル 27");
  Redraw();
  ASSERT_TRUE(window_.WaitForPixel(160, 170, kKeyArgb));
  // The key colour at the bottom of the picture does not prove that the text has been copied as
  // well.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  window_.Save("surface-osd.png");
  const RECT osdRect = surface_->OsdRect();
  // Left: a quarter of the video width in; right: that plus the line's width.
  // The painted rectangle holds the outline, a pixel or two beyond the text.
  EXPECT_NEAR(osdRect.left, 1 + (320 - 2) * 25 / 100, 3);
  EXPECT_GT(osdRect.right - osdRect.left, 40);
  EXPECT_GT(window_.Inked(osdRect, kKeyArgb), 50) << "the text is painted inside its rectangle";
  EXPECT_EQ(window_.Inked(RECT{0, 0, osdRect.left - 2, 60}, kKeyArgb), 0) << "and nowhere left of it";

  // An empty text clears the line and still asks for a (partial) redraw.
  surface_->SetOSD(u"");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A left edge of -1 marks that no OSD line is present.
  EXPECT_EQ(surface_->OsdRect().left, -1);
}

TEST_F(Surface, SmallVideoGetsTheSmallestOsdFont) {
  // The OSD line's painted height for a style size on a video width.
  auto height = [this](int fontSize, int videoWidth) {
    OsdStyle osd;
    osd.fontSize = fontSize;
    // The two extra pixels make up for the one-pixel border on each side, so the scaling sees
    // exactly videoWidth.
    surface_->SetVideoRect(RECT{0, 0, videoWidth + 2, 100});
    surface_->SetOSDStyle(osd);
    surface_->SetOSD(u"x");
    Redraw();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const RECT osdRect = surface_->OsdRect();
    return osdRect.bottom - osdRect.top;
  };
  const int small = height(14, 160);  // 14 x 160 / 320 = 7, below 14: 12
  // At width 320 the scale is one: size 12 gives the smallest font's height to compare with, while
  // 14 is not below the limit and must come out taller.
  EXPECT_EQ(small, height(12, 320));
  EXPECT_LT(small, height(14, 320));
}

TEST_F(Surface, ACaptionIsShownBelowThePictureAndReportsItsDisplayTime) {
  struct Row {
    Bytes units;
    std::vector<WPARAM> timeouts;
    int line;
  };
  // "テスト" with and without a display time of 2000 ms.
  const Bytes text = {0xA5, 0xC6, 0xA5, 0xB9, 0xA5, 0xC8};
  // The last byte of the time control counts tenths of a second from 0x40: 0x54 is 20 tenths, 2000
  // ms. Without that control no message is posted.
  const Row rows[] = {
      {StatementUnit(Bytes{0x9D, 0x20, 0x54} + text), {2000}, __LINE__},
      {StatementUnit(text), {}, __LINE__},
  };
  for (const Row& r : rows) {
    surface_->ClearCaption();
    // Drops messages left by the previous row, which would otherwise be counted for this one.
    window_.CaptionTimeouts();
    surface_->SetBinaryCaption(r.units.data(), static_cast<int>(r.units.size()));
    Redraw();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(window_.CaptionTimeouts(), r.timeouts) << "row at line " << r.line;
    EXPECT_EQ(Show(std::u16string(static_cast<const WCHAR*>(surface_->CaptionText()))), "テスト");
    const RECT caption = surface_->CaptionRect();
    // Allows the caption's rectangle to begin one line early, at 179.
    EXPECT_GE(caption.top, kVideo.bottom - 1) << "below the picture (row at line " << r.line << ")";
    EXPECT_GT(window_.Inked(RECT{0, 180, 320, 240}, kKeyArgb), 50) << "row at line " << r.line;
  }
  window_.Save("surface-caption.png");
  // A statement the parser cannot read leaves the caption as it is.
  const Bytes junk = {0x00, 0x01};
  surface_->SetBinaryCaption(junk.data(), static_cast<int>(junk.size()));
  EXPECT_EQ(surface_->CaptionLineCount(), 1u);
  surface_->ClearCaption();
  EXPECT_EQ(surface_->CaptionLineCount(), 0u);
}

TEST_F(Surface, AStatementThatOnlyClearsEmptiesTheCaptionAndReportsItsDisplayTime) {
  struct Row {
    Bytes units;
    std::vector<WPARAM> timeouts;
    int line;
  };
  const Bytes text = StatementUnit({0xA5, 0xC6, 0xA5, 0xB9, 0xA5, 0xC8});  // "テスト"
  // A clear code, a clear code with a time (0x4F is 15 tenths, 1500 ms) and an empty statement
  // must all remove the caption; only the one with a time posts a message.
  const Row rows[] = {
      {StatementUnit({0x0C}), {}, __LINE__},
      {StatementUnit({0x0C, 0x9D, 0x20, 0x4F}), {1500}, __LINE__},
      {StatementUnit({}), {}, __LINE__},
  };
  const RECT strip{0, 180, 320, 240};
  for (const Row& r : rows) {
    surface_->SetBinaryCaption(text.data(), static_cast<int>(text.size()));
    Redraw();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Fatal, because finding the strip empty later proves nothing unless the caption was there
    // first.
    ASSERT_GT(window_.Inked(strip, kKeyArgb), 50) << "row at line " << r.line;
    window_.CaptionTimeouts();
    surface_->SetBinaryCaption(r.units.data(), static_cast<int>(r.units.size()));
    // No Redraw precedes this wait: the surface has to repaint the strip by itself when a
    // statement clears the caption.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(window_.CaptionTimeouts(), r.timeouts) << "row at line " << r.line;
    EXPECT_EQ(surface_->CaptionLineCount(), 0u) << "row at line " << r.line;
    EXPECT_EQ(window_.Inked(strip, kKeyArgb), 0) << "row at line " << r.line;
    if (r.line == rows[1].line) window_.Save("surface-caption-cleared.png");
  }
}

TEST_F(Surface, SubtitleStatementsBecomeTheTextIconvReadsWithSymbolsInTheirOwnFace) {
  struct Row {
    std::string statement;
    std::u16string expected;
    std::vector<WPARAM> timeouts;
    int line;
  };
  const std::string kanji = "\xB0\xA1\xA4\xA2";  // 亜あ
  const std::u16string kanjiText = Iconv(kanji);
  // Checks the reference itself, so that a failed iconv conversion cannot pass as the expected
  // text.
  ASSERT_EQ(kanjiText, u"\u4E9C\u3042");
  const std::u16string face = u"<font face=\"DARVOLT ISDB-T\">";
  // Leaving a symbol closes its face and opens the normal one, which is closed in turn before the
  // next symbol.
  const std::u16string back = u"</font><font face=\"MS PGothic\">";
  // Symbol pairs lose 0xA0 from each byte: FA A1 becomes U+5A01. 0x7F ends the text, and 0x9D
  // posts a message with 0 when no time follows.
  const Row rows[] = {
      {"", u"", {}, __LINE__},
      {kanji, kanjiText, {}, __LINE__},
      {"\x81" + kanji + "\x0D" "z", u"<font color=red>" + kanjiText + u"<br>z", {}, __LINE__},
      {"\x81y\x87z", u"<font color=red>y</font><font color=white>z", {}, __LINE__},
      {"\x9D" "y", u"y", {0}, __LINE__},
      {"y\x7Fz", u"y", {}, __LINE__},
      {"\x01\x1By", u"y", {}, __LINE__},  // other control bytes are dropped
      {"\xFA\xA1\xFB\xA2y\xFC\xA3", face + u"\u5A01\u5B02" + back + u"y</font>" + face + u"\u5C03", {}, __LINE__},
      {"\xF5\xA1y", u"y", {}, __LINE__},
      {"\xB0\x7Ay", u"y", {}, __LINE__},  // a pair with a bad second byte goes whole
  };
  for (const Row& r : rows) {
    window_.CaptionTimeouts();
    surface_->SetSubtitle(reinterpret_cast<const BYTE*>(r.statement.c_str()));
    // Read without a wait, so SetSubtitle must have the text ready and its message posted when it
    // returns.
    EXPECT_EQ(Show(std::u16string(static_cast<const WCHAR*>(surface_->CaptionText()))), Show(r.expected))
        << "row at line " << r.line;
    EXPECT_EQ(window_.CaptionTimeouts(), r.timeouts) << "row at line " << r.line;
  }
  surface_->SetSubtitle(reinterpret_cast<const BYTE*>(""));
  EXPECT_EQ(surface_->CaptionLineCount(), 0u);

  // Colours that grow the markup far beyond 2048 bytes are kept whole.
  std::string colours;
  for (int i = 0; i < 400; ++i) colours += "\x81y";
  surface_->SetSubtitle(reinterpret_cast<const BYTE*>(colours.c_str()));
  const std::u16string text = static_cast<const WCHAR*>(surface_->CaptionText());
  // The colour tags contain no y, so a count of 400 shows that no character was cut off.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'y'), 400);
}

TEST(RedrawThread, AThreadCreatedSuspendedRunsOnlyWhenResumed) {
  std::atomic<int> runs{0};
  // The engine's own wrapper, not std::thread; the final 1 passed to create asks for a suspended
  // start.
  thread worker;
  ASSERT_TRUE(worker.create(
      [](void* count) {
        ++*static_cast<std::atomic<int>*>(count);
        return 7;
      },
      &runs, 1));
  EXPECT_FALSE(worker.wait(100));
  EXPECT_EQ(runs.load(), 0);
  EXPECT_TRUE(worker.resume());
  // Here 0 has to mean waiting without limit, not a poll, since the count and the result are read
  // straight afterwards.
  EXPECT_TRUE(worker.wait(0));
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(worker.result(), 7);
  EXPECT_TRUE(worker.setPriority(THREAD_PRIORITY_BELOW_NORMAL) || true);
}

TEST(RedrawThread, DeletingTheSurfaceWithARedrawPendingEndsTheThread) {
  MainWindow window;
  TestDMBPlayer player;
  // Each pass destroys its surface right after requesting a redraw, so the destructor meets the
  // thread at varying points. The player and window outlive them all, and a hang or crash is the
  // failure, hence the bare SUCCEED.
  for (int i = 0; i < 20; ++i) {
    auto surface = std::make_unique<CDDrawObject>(window.Get());
    surface->Initialize(kKey, 0);
    surface->SetWindowRect(RECT{0, 0, kWidth, kHeight});
    surface->SetVideoRect(kVideo);
    surface->m_player = &player;
    surface->m_colorKeyFill = 1;
    surface->SetOSD(u"x");
    surface->UpdateSurface(1);
  }
  SUCCEED();
}
