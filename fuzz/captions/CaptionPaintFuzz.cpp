// Any bytes as caption markup (ASCII as it is, other bytes as kana): laid out
// to a width and painted with GDI, at 4x and at 8x into a small layer, with a
// glyph source whose one glyph a forged <img> may name. Nothing may be drawn
// outside the layer.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CaptionParser.h"
#include "MarkupLines.h"
#include "TextStyle.h"

namespace {

constexpr int kWidth = 48, kHeight = 20, kGuard = 16;

// A parser holding one 16 x 16 DRCS glyph, index 0.
const CCaptionParser& GlyphSource() {
  static CCaptionParser* parser = [] {
    std::vector<BYTE> units = {0x1F, 0x30, 0, 0, 40, 1, 0x41, 0x41, 1, 0x10, 0, 16, 16};
    for (int i = 0; i < 32; ++i) units.push_back(static_cast<BYTE>(i * 37 + 1));
    units.insert(units.end(), {0x1F, 0x20, 0, 0, 1, 0x41});
    auto* made = new CCaptionParser;
    made->ParseDataUnits(units.data(), static_cast<int>(units.size()));
    return made;
  }();
  return *parser;
}

}  // namespace

// fontconfig keeps its pattern caches for the life of the process by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 160) return 0;
  const int mode = data[0] % 3;
  const int maxWidth = data[1] % 64;
  std::u16string markup;
  for (size_t i = 2; i < size; ++i) markup += data[i] < 0x80 ? char16_t(data[i]) : char16_t(u'あ' + (data[i] & 0x3F));

  // The layer sits between guard rows that must stay untouched.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight + 2 * kGuard, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < kWidth * (kHeight + 2 * kGuard); ++i) pixels[i] = 0xFF000000;
  BITMAP target{0, kWidth, kHeight, kWidth * 4, 1, 32, pixels + kWidth * kGuard};

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, dib);
  HFONT font = CreateFontW(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, u"MS PGothic");
  HGDIOBJ oldFont = SelectObject(dc, font);
  // GDI drawing is clipped by the DC to the layer's rows.
  HRGN clip = CreateRectRgn(0, kGuard, kWidth, kGuard + kHeight);
  SelectClipRgn(dc, clip);
  SetViewportOrgEx(dc, 0, kGuard, nullptr);
  {
    CMarkupLines lines(dc, maxWidth, data[1] & 0x80, markup.c_str(), data[0] & 0x80);
    lines.SetGlyphSource(&GlyphSource());
    CTextStyle style;
    style.m_fontSize = 12;
    RECT box{0, 0, kWidth, 12};
    for (const auto& line : lines) {
      RECT out;
      line->Paint(&target, &style, dc, &box, &out, 12, font, RGB(255, 255, 255), 0, (data[0] >> 2) % 3 - 1,
                  0x303030, 0xFF000000, data[0] >> 4, mode);
      OffsetRect(&box, 0, 10);
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(clip);
  DeleteDC(dc);
  for (int i = 0; i < kWidth * kGuard; ++i)
    if (pixels[i] != 0xFF000000 || pixels[kWidth * (kGuard + kHeight) + i] != 0xFF000000) __builtin_trap();
  DeleteObject(dib);
  return 0;
}
