/*
 * Draws one text layer into a DIB that its owner supplies. attach binds the DIB and setFont the
 * font; each redraw is then clear followed by drawLines, which paints the lines, records their
 * rectangles in m_dirty and, for some output depths, converts the pixels in place with toYuva.
 * m_dirty ties these steps together: it tells clear what to wipe, toYuva what to convert and the
 * mixer what to blend.
 */
#include "Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "OverlayLumaTables.h"

namespace {

constexpr uint32_t kTransparent = 0xFF000000;
constexpr int kRasterFontMinimum = 21;
constexpr COLORREF kShadowColour = 0x303030;

// A memory context on the DIB with the font selected, put back as it was when it goes.
class DibContext {
 public:
  // A bitmap can be selected into only one memory context at a time, so two of these on the same
  // DIB must not overlap in lifetime. If the context cannot be created, get() returns null and the
  // callers stop.
  DibContext(HBITMAP dib, HFONT font) : m_dc(CreateCompatibleDC(nullptr)) {
    if (!m_dc) return;
    if (dib) m_oldBitmap = SelectObject(m_dc, dib);
    if (font) m_oldFont = SelectObject(m_dc, font);
    SetMapMode(m_dc, MM_TEXT);
    SetBkMode(m_dc, TRANSPARENT);
  }
  ~DibContext() {
    if (!m_dc) return;
    // The old objects go back before the context is deleted, so that the DIB and the font are free
    // for later use or deletion.
    if (m_oldFont) SelectObject(m_dc, m_oldFont);
    if (m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
    DeleteDC(m_dc);
  }
  DibContext(const DibContext&) = delete;
  DibContext& operator=(const DibContext&) = delete;
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
  HGDIOBJ m_oldBitmap = nullptr;
  HGDIOBJ m_oldFont = nullptr;
};

// The list must not be empty, as front() is read first; clear and toYuva test for that.
RECT boundsOf(const std::vector<RECT>& list) {
  RECT u = list.front();
  for (const RECT& r : list) {
    u.left = std::min(u.left, r.left), u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right), u.bottom = std::max(u.bottom, r.bottom);
  }
  return u;
}

}  // namespace

Surface::Surface(int mode) : m_mode(mode) {}

Surface::~Surface() = default;

bool Surface::attach(HBITMAP dib, int width, int height, int bitsPerPixel, int outputDepth, uint8_t* pixels) {
  m_dib = dib;
  m_pixels = pixels;
  m_outputDepth = outputDepth;
  // The pointers are stored before this test, so after a failure with null pixels the drawing
  // methods that check m_pixels do nothing.
  if (!dib || !pixels) return false;
  GetObjectW(dib, sizeof(m_bitmap), &m_bitmap);
  m_bitsPerPixel = bitsPerPixel;
  m_bytesPerPixel = bitsPerPixel / 8;
  m_rowBytes = width * m_bytesPerPixel;
  m_width = width;
  m_height = height;
  m_style.m_fontSize = 30;
  m_style.m_outlineWidth = 1;
  m_style.m_shadowDepth = 1;
  m_style.m_scaleX = m_style.m_scaleY = 100;
  m_style.m_spacing = 0;
  m_style.m_colours[3] = 0xFF404040;
  m_style.m_alphas[0] = m_style.m_alphas[1] = m_style.m_alphas[2] = 0;
  m_style.m_alphas[3] = 200;
  // The whole surface counts as dirty, so the first clear gives every pixel the transparent value.
  // An alpha byte of 0 would mean opaque here.
  m_dirty.assign(1, RECT{0, 0, width, height});
  return true;
}

void Surface::setFont(int size, bool bold, const WCHAR* face) {
  m_font.Reset(CreateFontW(size, 0, 0, 0, bold ? 900 : 300, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                           face));
  // Sizes below 21 fall back to mode 0 whatever the layer was made with: 20 uses mode 0, 21 uses
  // m_mode.
  m_rasterMode = (m_mode == 0 || size < kRasterFontMinimum) ? 0 : m_mode;
  std::u16string_view name(face ? face : u"");
  // One place is kept for the terminator, so a longer face name is cut.
  const size_t n = std::min(name.size(), std::size(m_style.m_face) - 1);
  std::copy_n(name.begin(), n, m_style.m_face);
  m_style.m_face[n] = 0;
  m_style.m_fontSize = size;
  m_style.m_weight = bold ? 700 : 400;
}

void Surface::clear(uint32_t value) {
  if (!m_pixels || m_dirty.empty()) return;
  const RECT u = boundsOf(m_dirty);
  const int left = std::clamp(int(u.left), 0, m_width), right = std::clamp(int(u.right), left, m_width);
  for (int y = std::max(int(u.top), 0); y < u.bottom && y < m_height; ++y) {
    // Picture row 0 is the last row in memory. Four bytes are written per pixel, so the layer has
    // to be 32 bits deep.
    uint8_t* row = pixelAt(left, m_height - 1 - y);
    for (int x = left; x < right; ++x, row += 4) std::memcpy(row, &value, 4);
  }
  m_dirty.clear();
}

int Surface::characterExtra(int spacingPercent) const {
  // Percent of the size last given to setFont, cut to whole pixels: 25 percent of 30 is 7.5 and
  // gives 7.
  return int(spacingPercent / 100.0 * m_style.m_fontSize);
}

int Surface::measureLines(const CMarkupLines& lines, int spacingPercent) {
  DibContext dc(nullptr, m_font.Get());
  if (!dc.get()) return 0;
  SetTextCharacterExtra(dc.get(), characterExtra(spacingPercent));
  return GetMaxLineWidth(dc.get(), lines);
}

// Appends n after shortening the narrower of two rectangles whose row ranges partly overlap. If p
// covers rows 10 to 40 and is 200 wide, and n covers 35 to 65 and is 100 wide, n.top moves to 40.
void Surface::trimInto(std::vector<RECT>& list, RECT n) {
  const auto narrower = [](const RECT& a, const RECT& b) { return a.right - a.left < b.right - b.left; };
  for (RECT& p : list) {
    if (n.top < p.top && n.bottom >= p.top && p.bottom >= n.bottom) {
      if (narrower(n, p))
        n.bottom = p.top;
      else
        p.top = n.bottom;
      break;
    }
    if (p.top <= n.top && n.top <= p.bottom) {
      if (n.bottom < p.bottom) {
        // The rows of n lie within those of p, so n is emptied. It is still appended, and readers
        // of m_dirty have to accept a rectangle of zero height.
        n.bottom = n.top;
        break;
      }
      if (narrower(n, p))
        n.top = p.bottom;
      else
        p.bottom = n.top;
    }
  }
  list.push_back(n);
}

bool Surface::drawLines(RECT rect, CMarkupLines& lines, int spacingPercent, int lineStep, COLORREF colour,
                        COLORREF outlineColour, int outlineType, int align) {
  if (!m_pixels) return false;
  DibContext dc(m_dib, m_font.Get());
  if (!dc.get()) return false;
  SetTextColor(dc.get(), colour);
  SetTextCharacterExtra(dc.get(), characterExtra(spacingPercent));
  const int widest = GetMaxLineWidth(dc.get(), lines);
  // Centres the block of lines by its widest one: in 32 to 608 a width of 300 gives 170 to 470. A
  // block wider than the rectangle sticks out on both sides.
  rect.left += (rect.right - rect.left - widest) >> 1;
  rect.right = rect.left + widest;
  m_spacingPercent = spacingPercent;
  m_style.m_colours[0] = colour;
  m_style.m_colours[2] = outlineColour;
  std::vector<RECT> painted;
  int index = 0;
  for (const auto& line : lines) {
    RECT lineRect = rect;
    lineRect.top += index++ * lineStep;
    RECT drawn{};
    paintLine(dc.get(), *line, lineRect, colour, outlineColour, outlineType, align, &drawn);
    painted.push_back(drawn);
  }
  for (RECT r : painted) {
    // Even left and right edges keep pixel pairs whole for toYuva: 13 to 41 becomes 12 to 42.
    r.left = std::max<LONG>(r.left, 0) & ~1;
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>((r.right + 1) & ~1, m_width);
    r.bottom = std::min<LONG>(r.bottom, m_height);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    trimInto(m_dirty, r);
  }
  // The conversion overwrites its own input, so the layer must be cleared before it is drawn
  // again; otherwise converted pixels would be converted twice.
  if (m_outputDepth == 16 || m_outputDepth == 12) toYuva();
  return true;
}

void Surface::toYuva() {
  if (!m_pixels || m_dirty.empty()) return;
  const OverlayLumaTables& t = OverlayLumaTables::get();
  const RECT u = boundsOf(m_dirty);
  const int left = std::clamp(int(u.left), 0, m_width);
  // Rounds up to whole pairs, so 7 pixels make 4; the loop below stops before a pair would pass
  // the row's end.
  const int pairs = ((int(u.right) - left - 1) >> 1) + 1;
  for (int y = std::max(int(u.top), 0); y < u.bottom && y < m_height; ++y) {
    uint8_t* p = pixelAt(left, m_height - 1 - y);
    for (int i = 0; i < pairs && left + 2 * i + 1 < m_width; ++i, p += 8) {
      // A fully transparent pair becomes black, luma 16 and chroma 128, and keeps its alpha bytes.
      if (p[3] == 255 && p[7] == 255) {
        p[1] = p[5] = 16;
        p[0] = p[4] = 128;
        continue;
      }
      // 0x108000 is the luma offset 16 plus one half for rounding, in 16-bit fixed point. Black
      // gives 16 and white 235.
      const int y0 = (t.r[p[2]] + t.g[p[1]] + t.b[p[0]] + 0x108000) >> 16;
      const int y1 = (t.r[p[6]] + t.g[p[5]] + t.b[p[4]] + 0x108000) >> 16;
      // Both lumas less their offsets, scaled by 255/219 in 15-bit fixed point, to be taken from
      // the pair's blue and red sums. For grey the difference is about 0 and the chroma comes out
      // as 128.
      const int s = (y0 + y1 - 32) * 38155;
      const int u8 = ((((((p[0] + p[4]) << 15) - s) >> 10) * 507) + 0x808000) >> 16;
      const int v8 = ((((((p[2] + p[6]) << 15) - s) >> 10) * 642) + 0x808000) >> 16;
      // The pair shares one chroma sample: the first value goes into byte 0 and the second into
      // byte 4, beside the lumas in bytes 1 and 5. All four results are computed before the first
      // byte is overwritten.
      p[0] = uint8_t(std::clamp(u8, 0, 255));
      p[4] = uint8_t(std::clamp(v8, 0, 255));
      p[1] = uint8_t(y0);
      p[5] = uint8_t(y1);
    }
  }
}

void Surface::setPixel(int x, int y, COLORREF colour, bool opaque) {
  // Coordinates start at 1: with a height of 480, (1, 1) is stored in row 479, the top line of the
  // picture.
  if (!m_pixels || x < 1 || x > m_width || y < 1 || y > m_height) return;
  uint8_t* p = pixelAt(x - 1, m_height - y);
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  if (m_bitsPerPixel == 16) {
    const uint16_t v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    return;
  }
  p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
  // Alpha is inverted: 0 is opaque and 255 transparent, as in kTransparent.
  if (m_bytesPerPixel == 4) p[3] = opaque ? 0 : 255;
}

COLORREF Surface::getPixel(int x, int y) const {
  if (!m_pixels || x < 1 || x > m_width || y < 1 || y > m_height) return 0;
  const uint8_t* p = pixelAt(x - 1, m_height - y);
  if (m_bitsPerPixel == 16) {
    const int v = p[0] | p[1] << 8;
    // The low three bits are lost at this depth, so a stored white reads back as 248 per channel.
    return RGB(((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
  }
  return RGB(p[2], p[1], p[0]);
}

void Surface::drawLine(POINT from, POINT to, COLORREF colour) {
  const int dx = std::abs(int(to.x - from.x)), dy = std::abs(int(to.y - from.y));
  const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  int x = from.x, y = from.y, error = dx - dy;
  // Both end points are drawn. From (1, 1) to (4, 2) the pixels are (1, 1), (2, 1), (3, 2) and (4,
  // 2).
  for (int i = 0; i <= std::max(dx, dy); ++i) {
    setPixel(x, y, colour, true);
    const int e2 = 2 * error;
    if (e2 > -dy) error -= dy, x += sx;
    if (e2 < dx) error += dx, y += sy;
  }
}

int Surface::drawText(const WCHAR* text, int length, RECT* rect, UINT format, HFONT font, COLORREF colour) {
  if (!text || !rect) return 0;
  DibContext dc(m_dib, font ? font : m_font.Get());
  if (!dc.get()) return 0;
  SetTextColor(dc.get(), colour);
  RECT measured = *rect;
  // DT_CALCRECT only measures, and works on a copy so that the caller's rectangle still serves for
  // drawing. The result enters m_dirty unclipped; clear and toYuva limit it to the surface.
  DrawTextW(dc.get(), text, length, &measured, format | DT_CALCRECT);
  const int height = DrawTextW(dc.get(), text, length, rect, format);
  m_dirty.push_back(measured);
  return height;
}

void Surface::paintLine(HDC dc, CMarkupLine& line, const RECT& lineRect, COLORREF colour, COLORREF outlineColour,
                        int outlineType, int align, RECT* painted) {
  // drawLines records the rectangle reported through `painted`, not lineRect, so pixels drawn
  // outside it could outlast the next clear.
  line.Paint(&m_bitmap, &m_style, dc, &lineRect, painted, int(m_style.m_fontSize), m_font.Get(), colour, outlineColour,
             outlineType, kShadowColour, kTransparent, UINT(align), m_rasterMode);
}
