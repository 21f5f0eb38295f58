/*
 * Turns a word's text into masks in steps that must run in order: the path is captured, its points
 * are transformed, spans are made from them and widened if there is an outline, and masks are
 * built last. The constructor converts the style's sizes once, so the later steps work in path
 * units. Once a word has been drawn, Paint reuses its spans and at most builds new masks.
 */
#include "Word.h"

#include <cmath>

namespace {

// Degrees to radians as the words have always turned them.
constexpr double kRadiansPerDegree = 0.017452;
// Distance of the eye from the picture in the perspective of rotated words.
constexpr double kEyeDistance = 20000;

}  // namespace

CWord::CWord(HDC dc, const CTextStyle& style, const WCHAR* text, int kind, bool eightSubsamples)
    : Rasterizer(eightSubsamples), m_style(style), m_kind(kind), m_dc(dc) {
  const double pathScale = eightSubsamples ? 64 : 32;
  // Whole path units: an 18-pixel font becomes 1152 with eight subsamples and 576 with four.
  m_style.m_fontSize = std::trunc(m_style.m_fontSize * pathScale);
  m_style.m_spacing = std::trunc(m_style.m_spacing * pathScale);
  m_style.m_shadowDepth = std::trunc(m_style.m_shadowDepth * (eightSubsamples ? 8 : 4));
  // Null and empty text both make a line break. m_text stays empty for it, which is what makes
  // Paint return early.
  if (!text || !text[0]) {
    m_lineBreak = m_whitespace = true;
  } else {
    m_text = text;
    m_whitespace = m_text == u" ";
  }
}

// The copied style is already in path units and must not be scaled again, so eightSubsamples has
// to match the mode other was built with.
CWord::CWord(const CWord& other, bool eightSubsamples)
    : Rasterizer(eightSubsamples),
      m_text(other.m_text),
      m_whitespace(other.m_whitespace),
      m_lineBreak(other.m_lineBreak),
      m_style(other.m_style),
      m_kind(other.m_kind),
      m_width(other.m_width),
      m_ascent(other.m_ascent),
      m_descent(other.m_descent),
      m_dc(other.m_dc) {}

void CWord::Transform(int originX, int originY) {
  const double scaleX = m_style.m_scaleX / 100, scaleY = m_style.m_scaleY / 100;
  const double az = m_style.m_angleZ * kRadiansPerDegree, ax = m_style.m_angleX * kRadiansPerDegree,
               ay = m_style.m_angleY * kRadiansPerDegree;
  const double cosZ = std::cos(az), sinZ = std::sin(az), cosX = std::cos(ax), sinX = std::sin(ax),
               cosY = std::cos(ay), sinY = std::sin(ay);
  for (POINT& p : m_pathPoints) {
    // The percentage scale is applied before the origin is subtracted, so the origin is not scaled
    // by it.
    const double x = p.x * scaleX - originX, y = p.y * scaleY - originY;
    const double xx = x * cosZ + y * sinZ, yy = y * cosZ - x * sinZ;
    const double y2 = yy * cosX, z = yy * sinX;
    const double x3 = xx * cosY + z * sinY;
    double zz = xx * sinY - z * cosY;
    // Keeps the divisor below at 1000 or more, so a point turned far toward the eye neither
    // divides by zero nor changes sign.
    if (zz < -19000) zz = -19000;
    p.x = static_cast<LONG>(kEyeDistance * x3 / (zz + kEyeDistance) + originX + 0.5);
    p.y = static_cast<LONG>(kEyeDistance * y2 / (zz + kEyeDistance) + originY + 0.5);
  }
}

bool CWord::BuildMasksAt(int x, int y) {
  return m_eightSubsamples ? BuildMasks(x & 7, y & 7, HasOutline()) : BuildMasks4x(x & 7, y & 7, HasOutline());
}

void CWord::Paint(int x, int y, int originX, int originY) {
  if (m_text.empty()) return;
  if (m_drawn) {
    // Just the low three bits of the position shape the masks: a move from x = 9 to x = 17 keeps
    // phase 1 and costs nothing.
    if ((x & 7) != (m_lastPosition.x & 7) || (y & 7) != (m_lastPosition.y & 7)) BuildMasksAt(x, y);
    m_lastPosition = POINT{x, y};
    return;
  }
  if (!MakePath()) return;
  const int n = Subsamples();
  Transform((originX - x) * n, (originY - y) * n);
  // A failure up to here leaves m_drawn false, so the next Paint captures the path afresh.
  if (!(m_eightSubsamples ? ConvertToSpans() : ConvertToSpans4x())) return;
  if (HasOutline() && !WidenSpans(static_cast<int>(m_style.m_outlineWidth + 0.5))) return;
  m_drawn = true;
  if (!BuildMasksAt(x, y)) return;
  m_lastPosition = POINT{x, y};
}
