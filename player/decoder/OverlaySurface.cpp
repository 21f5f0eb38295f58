/*
 * Keeps two text layers drawn into one shared DIB and hands them to the mixer. Text passes through
 * three stages: setOsdText or setCaptionText stores lines, renderOsd or renderCaption draws them
 * and raises that layer's flag, and blendLayers mixes in the layers whose flag is up. init has to
 * come first, as it makes the layers and the DIB.
 */
#include "OverlaySurface.h"

#include <cmath>
#include <vector>

#include "OverlayLumaTables.h"
#include "Tmixer.h"

namespace {
constexpr uint32_t kCleared = 0xFF000000;
constexpr int kRasterOsdMinimum = 20;

int layerMode(int aliasing) { return aliasing >= 1 && aliasing <= 4 ? aliasing : 0; }
}  // namespace

OverlaySurface::OverlaySurface() { OverlayLumaTables::get(); }

OverlaySurface::~OverlaySurface() {
  CAutoLock guard(&m_lock);
  m_osd.reset();
  m_caption.reset();
}

bool OverlaySurface::init(int width, int height, int outputDepth, int dibDepth, int captionAliasing, int osdAliasing) {
  CAutoLock guard(&m_lock);
  const bool resized = width != m_width || height != m_height;
  m_width = width;
  m_height = height;
  m_osdRendered = false;
  // The layers hold the bitmap handle and the pixel pointer without owning them, so they go before
  // the DIB does.
  m_osd.reset();
  m_caption.reset();
  DeleteMarkupLines(m_osdLines);
  if (resized) {
    m_dib.Reset();
    m_pixels = nullptr;
  }
  m_caption = std::make_unique<Surface>(captionAliasing >= 1 && captionAliasing <= 4 ? 1 : 0);
  // The mode is fixed when the layer is made. A layer created with 0 for a small font stays at 0,
  // even if setOsdStyle later brings a larger one, until the next init.
  m_osd = std::make_unique<Surface>(m_osdStyle.fontSize >= kRasterOsdMinimum ? layerMode(osdAliasing) : 0);
  if (resized && width > 0 && height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, which is why Surface counts its rows from
    // m_height downwards.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(dibDepth);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(width * dibDepth * height / 8);
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    m_dib.Reset(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (screen) ReleaseDC(nullptr, screen);
    m_pixels = m_dib ? static_cast<uint8_t*>(bits) : nullptr;
  }
  if (m_osd->attach(m_dib.Get(), width, height, dibDepth, outputDepth, m_pixels))
    m_osd->setFont(m_osdStyle.fontSize, m_osdStyle.bold != 0, m_osdStyle.faceName);
  if (!m_caption->attach(m_dib.Get(), width, height, dibDepth, outputDepth, m_pixels)) return false;
  m_caption->setFont(m_captionStyle.fontSize, m_captionStyle.bold != 0, m_captionStyle.faceName);
  return true;
}

void OverlaySurface::setOsdText(const WCHAR* text) {
  m_osdRendered = false;
  CAutoLock guard(&m_lock);
  DeleteMarkupLines(m_osdLines);
  m_osdLines.push_back(std::make_unique<CMarkupLine>(text));
}

void OverlaySurface::setCaptionText(const WCHAR* markup, const CCaptionParser* glyphSource) {
  m_captionRendered = false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  UniqueGdiObject<HFONT> font(CreateFontW(m_captionStyle.fontSize, 0, 0, 0, m_captionStyle.bold ? 900 : 300, 0, 0, 0,
                                          DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, m_captionStyle.faceName));
  HGDIOBJ old = SelectObject(dc, font.Get());
  int width, sideMargin, noWrap, newlineBreaks;
  {
    // The lock covers only this copy of the settings, so blending need not wait for the layout
    // below.
    CAutoLock guard(&m_lock);
    width = m_width, sideMargin = m_captionStyle.sideMargin;
    noWrap = m_captionStyle.noWrap, newlineBreaks = m_captionStyle.newlineBreaks;
  }
  // A width of 640 with a side margin of 5 percent leaves 608 pixels for a line.
  const int maxWidth = width - int(std::lround(width * sideMargin / 100.0));
  CMarkupLines laidOut(dc, maxWidth, !noWrap, markup ? markup : u"", newlineBreaks != 0);
  laidOut.SetGlyphSource(glyphSource);
  {
    CAutoLock guard(&m_lock);
    DeleteMarkupLines(m_captionLines);
    AppendMarkupLines(m_captionLines, laidOut);
  }
  // The old font goes back first, because GDI does not delete a font that is still selected into a
  // context.
  SelectObject(dc, old);
  DeleteDC(dc);
}

void OverlaySurface::renderLayer(Surface* layer, const OsdStyle& style, const CMarkupLines& source, bool bottom) {
  layer->clear(kCleared);
  CMarkupLines lines;
  lines.Assign(source);
  const int textWidth = layer->measureLines(lines, style.charSpacing);
  const int step = style.fontSize + style.fontSize * style.lineSpacing / 100;
  RECT r{};
  if (bottom) {
    r.bottom = m_height - style.topMargin + 1;
    // Counts upwards from the bottom margin so that the last line ends on it. With height 480,
    // margin 10, font size 30, step 33 and two lines, top is 408 and bottom 471; the second line
    // starts at 441 and ends at 471.
    r.top = m_height - style.topMargin - style.fontSize - step * (int(lines.size()) - 1) + 1;
    r.left = style.offsetX + m_width * style.sideMargin / 100;
    r.right = m_width - m_width * style.sideMargin / 100;
  } else {
    r.top = m_height * style.topMargin / 100;
    r.bottom = r.top + style.fontSize;
    r.left = m_width * style.sideMargin / 100 + style.offsetX;
    // The rectangle is exactly as wide as the text, so the centring in drawLines does not move it
    // off its left margin.
    r.right = r.left + textWidth;
  }
  layer->drawLines(r, lines, style.charSpacing, step, style.color, style.outlineColor, style.outlineType, style.align);
}

void OverlaySurface::renderOsd() {
  CAutoLock guard(&m_lock);
  m_osdRendered = false;
  // Leaving here keeps the old pixels in the DIB, but the lowered flag stops blendLayers from
  // using this layer.
  if (!m_osd || m_osdStyle.hide || m_osdLines.empty()) return;
  renderLayer(m_osd.get(), m_osdStyle, m_osdLines, false);
  m_osdRendered = true;
}

void OverlaySurface::renderCaption() {
  CAutoLock guard(&m_lock);
  m_captionRendered = false;
  if (!m_caption || m_captionStyle.hide || m_captionLines.empty()) return;
  renderLayer(m_caption.get(), m_captionStyle, m_captionLines, true);
  m_captionRendered = true;
}

void OverlaySurface::setOsdStyle(const OsdStyle* style) {
  if (!style) return;
  CAutoLock guard(&m_lock);
  m_osdStyle = *style;
  if (m_osd) m_osd->setFont(style->fontSize, style->bold != 0, style->faceName);
}

void OverlaySurface::setCaptionStyle(const OsdStyle* style) {
  if (!style) return;
  CAutoLock guard(&m_lock);
  // Lines already laid out keep their breaks; new margins and wrapping take effect with the next
  // setCaptionText.
  m_captionStyle = *style;
  if (m_caption) m_caption->setFont(style->fontSize, style->bold != 0, style->faceName);
}

void OverlaySurface::blendLayers(Tmixer& mixer, Tpicture& picture) {
  CAutoLock guard(&m_lock);
  // Layers that do not match the picture size are skipped. An odd height counts as the even number
  // below it, so 481 matches a mixer height of 480.
  if (!m_pixels || m_width != mixer.dx() || (m_height & ~1) != mixer.dy()) return;
  if (m_osdRendered && m_osd) mixer.blendLayer(picture, m_pixels, m_height, m_osd->dirty());
  if (m_captionRendered && m_caption) mixer.blendLayer(picture, m_pixels, m_height, m_caption->dirty());
}
