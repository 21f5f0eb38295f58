// The surface's two text layers: the OSD line and the caption block. Text
// arrives on the user-interface thread and is laid out there under
// textLock; the redraw thread paints it.
#include <string>

#include "DDrawObject.h"
#include "PlayerMessages.h"

namespace {

constexpr int kFontBold = 900;
constexpr int kFontLight = 300;
constexpr int kSmallestOsdFont = 12;
// The OSD line moves this much lower in full screen.
constexpr int kFullScreenOsdDrop = 30;
constexpr COLORREF kCaptionShadow = 0x404040;
constexpr WCHAR kSymbolFace[] = u"DARVOLT ISDB-T";

// The union of painted and previous, within bounds.
RECT Covered(const RECT& painted, const RECT& previous, const RECT& bounds) {
  RECT both = painted;
  // The area of the last painting is joined in so that text which has moved or shrunk is wiped:
  // {100, 400, 300, 430} after {50, 400, 350, 430} gives the wider one. A previous of -1 means
  // that nothing was painted.
  if (previous.left != -1 || previous.right != -1) UnionRect(&both, &painted, &previous);
  RECT out{};
  IntersectRect(&out, &both, &bounds);
  return out;
}

// One caption colour byte as markup (0x80 black ... 0x87 white).
const char* ColourTag(BYTE code) {
  static const char* const kTags[] = {
      "<font color=black>", "<font color=red>",     "<font color=green>", "<font color=yellow>",
      "<font color=blue>",  "<font color=magenta>", "<font color=cyan>",  "<font color=white>",
  };
  return kTags[code - 0x80];
}

}  // namespace

HFONT CDDrawObject::MakeCaptionFont(int quality) const {
  // The font size is relative to a picture 320 wide and grows with the video rectangle: size 18 at
  // width 638 is 18 * 638 / 320 = 35.
  const int height = m_captionStyle.fontSize * VideoWidth() / 320;
  return CreateFontW(height, 0, 0, 0, m_captionStyle.bold != 0 ? kFontBold : kFontLight, 0, 0, 0, DEFAULT_CHARSET, 0,
                     0, static_cast<DWORD>(quality), 0, m_captionStyle.faceName);
}

void CDDrawObject::CreateCaptionFonts() {
  m_captionFont.Reset(MakeCaptionFont(ANTIALIASED_QUALITY));
  m_captionFontPlain.Reset(MakeCaptionFont(NONANTIALIASED_QUALITY));
  m_captionTextHeight = m_captionStyle.fontSize * VideoWidth() / 320;
}

void CDDrawObject::SetCaptionStyle(const OsdStyle& style) {
  // The redraw thread paints with these fonts.
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  m_captionStyle = style;
  CreateCaptionFonts();
}

int CDDrawObject::SetOSD(const WCHAR* text) {
  if (m_window == nullptr || text == nullptr) return 0;
  {
    std::lock_guard<std::recursive_mutex> lock(m_textLock);
    m_osdBlock.m_lines.Clear();
    // An empty text adds no line, which leaves the OSD without one.
    if (text[0] != 0) m_osdBlock.m_lines.push_back(std::make_unique<CMarkupLine>(text));
  }
  UpdateSurface(0);
  return 1;
}

void CDDrawObject::ResetOSD() {
  std::lock_guard<std::recursive_mutex> lock(m_textLock);
  m_osdBlock.m_lines.Clear();
}

void CDDrawObject::ResetCaption() {
  std::lock_guard<std::recursive_mutex> lock(m_textLock);
  m_captionText.Empty();
  m_captionBlock.m_lines.Clear();
}

// Asks for a full redraw, since the area of the vanished caption has to be painted over;
// ResetCaption alone changes only the stored text.
void CDDrawObject::ClearCaption() {
  ResetCaption();
  UpdateSurface(1);
}

void CDDrawObject::LayOutCaption(const WCHAR* markup) {
  // A font of its own: m_captionFont is replaced under surfaceLock, which is not held here.
  UniqueGdiObject<HFONT> font(MakeCaptionFont(ANTIALIASED_QUALITY));
  HDC dc = GetDC(m_window);
  HGDIOBJ old = SelectObject(dc, font.Get());
  const int width = VideoWidth();
  // Rounded to the nearest pixel.
  const int maxWidth = width - (width * m_captionStyle.sideMargin + 50) / 100;
  CMarkupLines lines(dc, maxWidth, m_captionStyle.noWrap == 0, markup, m_captionStyle.newlineBreaks != 0);
  // The lines refer to the parser from here on, so it must outlive them; m_captionParser is
  // declared before m_captionBlock and so destroyed after it.
  lines.SetGlyphSource(&m_captionParser);
  m_captionText.Empty();
  m_captionBlock.m_lines.Clear();
  m_captionText = markup;
  m_captionBlock.m_lines.swap(lines);
  SelectObject(dc, old);
  ReleaseDC(m_window, dc);
}

// Input that is null or empty, cannot be parsed or has no statement body leaves the present
// caption standing.
void CDDrawObject::SetBinaryCaption(const BYTE* units, int length) {
  int waitMs = 0;
  {
    // The parser's glyphs are what the redraw thread paints the current caption with.
    std::lock_guard<std::recursive_mutex> lock(m_textLock);
    if (units == nullptr || length <= 0 || !m_captionParser.ParseDataUnits(units, length)) return;
    const WCHAR* markup = m_captionParser.GetText(&waitMs);
    // An empty statement (a clear) is laid out like any other: the caption goes.
    if (markup == nullptr || !m_captionParser.HasStatementBody()) return;
    LayOutCaption(markup);
  }
  UpdateSurface(1);
  if (waitMs != 0) PostMessageW(m_window, WM_CAPTION_TIMEOUT, static_cast<WPARAM>(waitMs), 0);
}

// Works in two passes: the statement becomes 8-bit markup, then that becomes UTF-16 text for
// LayOutCaption. No length is passed, so the closing 0 or 0x7F must be there.
void CDDrawObject::SetSubtitle(const BYTE* statement) {
  if (m_window == nullptr || statement == nullptr) return;
  // The 8-bit markup grows as it needs: a colour byte alone becomes some 25 bytes.
  std::string markup;
  bool colourOpen = false;
  bool timed = false;
  // Bytes not named below are dropped. 0x81 0xA4 0xA2 0x87 becomes the red tag, the pair 0xA4 0xA2
  // unchanged, a closing tag and the white tag; the last colour is left open.
  for (const BYTE* p = statement; *p != 0 && *p != 0x7F; ++p) {
    const BYTE b = *p;
    if (b == 0x0D) {
      markup += "<br>";
    } else if (b == 0x20 || (b >= 0x79 && b <= 0x7E) || b >= 0xA1) {
      markup += static_cast<char>(b);
    } else if (b >= 0x80 && b <= 0x87) {
      if (colourOpen) markup += "</font>";
      markup += ColourTag(b);
      colourOpen = true;
    } else if (b == 0x9D) {
      timed = true;
    }
  }

  // To UTF-16: JIS X 0208 pairs, and the additional symbols in the caption symbol face.
  std::u16string text;
  // Once a symbol has been written a face tag stays open, since switchBack closes the symbol face
  // only to open the caption's own. faceWritten records that, so the next symbol closes it first:
  // symbol, text, symbol gives symbol face, caption face and symbol face, each closed before the
  // next opens.
  bool inSymbols = false;
  bool faceWritten = false;
  const CString face = m_captionStyle.faceName;
  auto switchBack = [&] {
    if (!inSymbols) return;
    text += u"</font><font face=\"";
    text += static_cast<const WCHAR*>(face);
    text += u"\">";
    inSymbols = false;
  };
  for (size_t i = 0; i < markup.size(); ++i) {
    const BYTE first = static_cast<BYTE>(markup[i]);
    if (first < 0x80) {
      switchBack();
      text += static_cast<WCHAR>(first);
      continue;
    }
    if (i + 1 >= markup.size()) break;  // a lone lead byte at the end
    const BYTE second = static_cast<BYTE>(markup[i + 1]);
    if (first >= 0xA1 && first <= 0xF4) {
      // Both bytes are used up even if the pair turns out to have no character, so the pairs after
      // it stay aligned.
      ++i;
      const bool mapped = (first <= 0xA8 || first >= 0xB0) && second >= 0xA1 && second <= 0xFE;
      WCHAR wide = 0;
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      // Without the flag an invalid pair could come back as a substitute character instead of
      // being left out.
      if (mapped && MultiByteToWideChar(20932, MB_ERR_INVALID_CHARS, pair, 2, &wide, 1) == 1) {
        switchBack();
        text += wide;
      }
    } else if (first >= 0xF5 && first <= 0xF9) {
      ++i;
    } else if (first >= 0xFA && second >= 0xA0 && second <= 0xFE) {
      ++i;
      if (!inSymbols) {
        if (faceWritten) text += u"</font>";
        text += u"<font face=\"";
        text += kSymbolFace;
        text += u"\">";
        inSymbols = true;
        faceWritten = true;
      }
      // Each byte is raised by 0x60 and cut to 8 bits: 0xFA 0xA1 gives 0x5A and 0x01, the
      // character 0x5A01.
      text += static_cast<WCHAR>(((first + 0x60) & 0xFF) << 8 | ((second + 0x60) & 0xFF));
    }
    // Any other byte (or a symbol byte without its partner) is dropped.
  }

  {
    std::lock_guard<std::recursive_mutex> lock(m_textLock);
    LayOutCaption(text.c_str());
  }
  // Unlike SetBinaryCaption, this passes no waiting time with the message, only 0.
  if (timed) PostMessageW(m_window, WM_CAPTION_TIMEOUT, 0, 0);
}

// Runs with surfaceLock and textLock held by UpdateSurfaceReal. previous goes in as the last
// caption's box and comes out as this one's; out is the area to copy. False means that nothing was
// painted.
bool CDDrawObject::DrawCaption(HDC dc, RECT& previous, RECT& out) {
  const int videoWidth = m_videoWidth, videoHeight = m_videoHeight;
  if (m_captionBlock.m_lines.empty() || videoWidth == 0 || videoHeight == 0) return false;
  HGDIOBJ old = SelectObject(dc, m_captionFont.Get());
  SetTextCharacterExtra(dc, m_captionStyle.charSpacing * m_captionStyle.fontSize / 100);
  const int width = m_captionBlock.GetWidth(dc);
  const int lineHeight = m_captionBlock.GetLineHeight(dc);
  const int windowWidth = m_windowRect.right - m_windowRect.left;
  const int windowHeight = m_windowRect.bottom - m_windowRect.top;
  // Offsets are given in pixels of the video and scaled to the window: 20 at a video width of 1920
  // is 13 in a window 1280 wide.
  const int dx = windowWidth * m_captionStyle.offsetX / videoWidth;
  const int dy = windowHeight * m_captionStyle.topMargin / videoHeight;
  const int mode = m_captionMode;
  const int step = lineHeight + lineHeight * m_captionStyle.lineSpacing / 100;
  RECT box;
  box.top = mode == 1 ? m_windowRect.bottom - lineHeight - dy : m_videoRect.bottom + dy;
  box.left = (windowWidth - width) / 2 + dx + m_windowRect.left;
  box.right = box.left + width;
  box.bottom = box.top + lineHeight;
  // Over the picture the last line stays at the bottom and the block grows upwards. With 3 lines,
  // a line height of 36 and a step of 45, top moves up by 90 while bottom, already set, stays.
  if (mode == 1) box.top -= step * (static_cast<int>(m_captionBlock.m_lines.size()) - 1);
  const bool plain = mode == 2;
  m_captionBlock.Draw(dc, nullptr, nullptr, &box, step, static_cast<int>(m_captionTextHeight), m_captionStyle.color,
                      m_captionFontPlain.Get(), m_captionStyle.outlineColor, m_captionStyle.outlineType,
                      plain ? 0 : kCaptionShadow, plain ? 0 : m_colorKey,
                      static_cast<UINT>(m_captionStyle.align) | DT_NOPREFIX, width);
  SetTextCharacterExtra(dc, 0);
  SelectObject(dc, old);
  // Has to come before previous is overwritten, or the old area would not be wiped.
  out = Covered(box, previous, m_windowRect);
  previous = box;
  return true;
}

int CDDrawObject::DrawOSD(HDC dc, RECT& previous, RECT& out) {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  if (m_osdBlock.m_lines.empty() || dc == nullptr || m_videoWidth == 0 || m_videoHeight == 0) return 0;
  const int videoWidth = VideoWidth();
  int fontHeight = m_osdStyle.fontSize * videoWidth / 320;
  // Happens when the video rectangle is narrower than 320: size 24 at width 200 scales to 15 and
  // becomes 12.
  if (fontHeight < m_osdStyle.fontSize) fontHeight = kSmallestOsdFont;
  UniqueGdiObject<HFONT> font(CreateFontW(fontHeight, 0, 0, 0, m_osdStyle.bold != 0 ? kFontBold : kFontLight, 0, 0, 0,
                                          DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, m_osdStyle.faceName));
  HGDIOBJ old = SelectObject(dc, font.Get());
  const int lines = static_cast<int>(m_osdBlock.m_lines.size());
  const int step = fontHeight + fontHeight * m_osdStyle.lineSpacing / 100;
  RECT box;
  // The margin is a percentage of the video rectangle's height, counted from the top of the
  // window.
  box.top = m_windowRect.top + (m_videoRect.bottom - m_videoRect.top) * m_osdStyle.topMargin / 100 +
            (m_fullScreen != 0 ? kFullScreenOsdDrop : 0);
  box.bottom = box.top + step * (lines - 1) + lines * fontHeight;
  box.left = videoWidth * m_osdStyle.sideMargin / 100 + m_videoRect.left + m_windowRect.left;
  const int width = m_osdBlock.GetWidth(dc);
  // From the block's own left edge.
  box.right = box.left + width;
  m_osdBlock.Draw(dc, nullptr, nullptr, &box, step, static_cast<int>(m_captionTextHeight), m_osdStyle.color,
                  font.Get(), m_osdStyle.outlineColor, m_osdStyle.outlineType, 0, m_colorKey,
                  static_cast<UINT>(m_osdStyle.align) | DT_NOPREFIX, width);
  SelectObject(dc, old);
  out = Covered(box, previous, m_windowRect);
  previous = box;
  return 1;
}
