// One 16-character caption line at 24 pixels with the wide outline, painted
// with GDI, rasterized at 4x and at 8x, against FreeType drawing the same
// glyphs itself (each glyph rendered, its 3-pixel border stroked with
// FT_Stroker and rendered, both blended into a buffer), timed in turn in one
// run. "ratio" is ours over FreeType's; "line_cpu_ms" is our processor time
// per line, which at 8x must stay within a quarter of a 15 fps frame (16 ms).
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <windows.h>

#include <ctime>
#include <string>
#include <vector>

#include "MarkupLine.h"
#include "TextStyle.h"

namespace {

constexpr int kWidth = 640, kHeight = 48, kFontHeight = 24;
constexpr char16_t kLine[] = u"字幕の表示速度を測ります。ABC";  // 16 characters

// Processor time of the calling thread alone, so waiting and the work of other threads do not
// count for either side.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// FreeType's own drawing of the line: bodies and stroked borders.
class FreeTypeLine {
 public:
  FreeTypeLine() : m_pixels(kWidth * kHeight) {
    FT_Init_FreeType(&m_library);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAPGothic"));
    // Both substitutions must come before the match, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    // The file name belongs to the match pattern, so the face has to be opened before that pattern
    // is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      FT_New_Face(m_library, reinterpret_cast<const char*>(file), 0, &m_face);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (m_face) FT_Set_Pixel_Sizes(m_face, 0, kFontHeight);
    FT_Stroker_New(m_library, &m_stroker);
    // The radius is in 1/64 pixel: 3 * 64 = 192 is a border of 3 pixels.
    FT_Stroker_Set(m_stroker, 3 * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  }
  ~FreeTypeLine() {
    // The stroker and the face come from the library object, so they are released before it.
    FT_Stroker_Done(m_stroker);
    if (m_face) FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  bool ok() const { return m_face != nullptr; }

  // Starts at x = 8, the left edge of the box given to the other side. The buffer is not cleared
  // between calls; new glyphs blend over the old ones, at a cost set by their coverage and not by
  // what lies beneath.
  void Draw() {
    int pen = 8;
    for (const char16_t* c = kLine; *c; ++c) {
      // The stroker needs outlines, so embedded bitmaps are refused. A character that fails to
      // load is skipped without moving the pen.
      if (FT_Load_Char(m_face, *c, FT_LOAD_NO_BITMAP) != 0) continue;
      FT_Glyph border = nullptr, body = nullptr;
      // Two copies are taken because stroking and rendering replace the glyph they are given. The
      // final 1 in those calls frees the glyph replaced, leaving one object in each variable for
      // FT_Done_Glyph.
      FT_Get_Glyph(m_face->glyph, &border);
      FT_Get_Glyph(m_face->glyph, &body);
      FT_Glyph_StrokeBorder(&border, m_stroker, 0, 1);
      FT_Glyph_To_Bitmap(&border, FT_RENDER_MODE_NORMAL, nullptr, 1);
      FT_Glyph_To_Bitmap(&body, FT_RENDER_MODE_NORMAL, nullptr, 1);
      // The border goes first, since the body must lie on top of it.
      Blend(reinterpret_cast<FT_BitmapGlyph>(border), pen, 0x000000);
      Blend(reinterpret_cast<FT_BitmapGlyph>(body), pen, 0xFFFFFF);
      // Rounds the advance from 1/64 pixels to whole ones: 1000 gives 1032 >> 6 = 16.
      pen += static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
      FT_Done_Glyph(border);
      FT_Done_Glyph(body);
    }
  }

 private:
  void Blend(FT_BitmapGlyph glyph, int pen, uint32_t colour) {
    const FT_Bitmap& b = glyph->bitmap;
    for (unsigned y = 0; y < b.rows; ++y)
      for (unsigned x = 0; x < b.width; ++x) {
        // The baseline is row 30 and glyph->top counts upwards from it, so a glyph with top 20
        // begins at row 10.
        const int px = pen + glyph->left + static_cast<int>(x), py = 30 - glyph->top + static_cast<int>(y);
        const unsigned a = b.buffer[y * b.pitch + x];
        if (!a || px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
        uint32_t& p = m_pixels[py * kWidth + px];
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch)
          out |= ((((p >> (8 * ch)) & 0xFF) * (256 - a) + ((colour >> (8 * ch)) & 0xFF) * a) >> 8) << (8 * ch);
        // The top byte only fades by 256 - a; the buffer starts at zero, so it stays zero.
        p = out | (((p >> 24) * (256 - a)) >> 8) << 24;
      }
  }

  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  FT_Stroker m_stroker = nullptr;
  std::vector<uint32_t> m_pixels;
};

// Mode 0 is GDI, 1 is 4x and 2 is 8x. Bitmap, fonts and peer are set up before the loop, so only
// the painting is measured.
void BM_CaptionLine(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  FreeTypeLine peer;
  if (!peer.ok()) {
    state.SkipWithError("no IPA gothic");
    return;
  }
  BITMAPINFO info{};
  // The positive height makes a bottom-up bitmap: the first row in memory is the lowest on screen.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, dib);
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                           u"MS PGothic");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  BITMAP target{};
  // For a DIB section this also fills in the pointer to the pixels, which gives Paint direct
  // access to them through the BITMAP.
  GetObjectW(dib, sizeof(target), &target);
  CTextStyle style;
  style.m_fontSize = kFontHeight;
  CMarkupLine line(kLine);

  double ours = 0, theirs = 0, oursCpu = 0;
  for (auto _ : state) {
    // Both sides are timed within one iteration, so a change in machine speed touches both. The
    // library's own time column covers their sum; the counters hold the separate figures.
    const double start = ThreadSeconds();
    RECT box{8, 8, kWidth - 8, 40}, out;
    line.Paint(&target, &style, dc, &box, &out, kFontHeight, font, RGB(255, 255, 255), RGB(0, 0, 0), 1, 0x303030,
               0xFF000000, 0, mode);
    const double middle = ThreadSeconds();
    peer.Draw();
    const double end = ThreadSeconds();
    ours += middle - start;
    theirs += end - middle;
    oursCpu += middle - start;
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["line_cpu_ms"] = state.iterations() ? 1000 * oursCpu / state.iterations() : 0;
  state.counters["freetype_ms"] = state.iterations() ? 1000 * theirs / state.iterations() : 0;
  state.SetLabel(mode == 0 ? "GDI" : mode == 1 ? "4x" : "8x");
  // The old objects go back first, because a bitmap or font should not be deleted while selected
  // into a device context.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteDC(dc);
  DeleteObject(dib);
}
BENCHMARK(BM_CaptionLine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
