/*
 * Turns a template's font and the letters measured with it into the scale between dialog units and
 * pixels. CreateDialogFont makes the font and MeasureBaseUnits takes a width and height from it.
 * DialogToPixelsX and DialogToPixelsY then count a unit as a quarter of that width and an eighth
 * of that height. MapDialogRect converts with the base units held in the dialog's state, while
 * GetDialogBaseUnits reports those of the system font.
 */
#include "user/dialog_units.h"

#include <algorithm>
#include <cctype>

#include "base/errors.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/dialogs.h"
#include "user/window.h"

namespace pelko::user {
namespace {

// Rounded a * b / c, as MulDiv.
int ScaleRounded(int a, int b, int c) {
  // The product needs 64 bits. Halves round away from zero: 7 * 6 / 4 is (42 + 2) / 4 = 11, and -7
  // gives -11. c must be positive.
  const long long product = (long long)a * b;
  const long long half = c / 2;
  return (int)(product >= 0 ? (product + half) / c : (product - half) / c);
}

std::u16string JapaneseCapableFace(const std::u16string& face) {
  std::u16string lowered = face;
  for (auto& c : lowered)
    if (c < 0x80) c = (char16_t)std::tolower((int)c);
  static const char16_t* const stand_ins[] = {u"ms sans serif", u"system", u"ms shell dlg", u"ms shell dlg 2",
                                              u"ms pgothic", u"\uAD74\uB9BC"};
  for (const char16_t* name : stand_ins)
    if (lowered == name) return u"MS PGothic";
  return face;
}

}  // namespace

HFONT CreateDialogFont(const DialogTemplate& t) {
  if (!t.hasFont) return nullptr;
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading: 9 points at 96 dpi
  // give -12.
  font.lfHeight = -ScaleRounded(t.pointSize, dpi > 0 ? dpi : 96, 72);
  font.lfWeight = t.weight ? t.weight : FW_NORMAL;
  font.lfItalic = t.italic ? 1 : 0;
  font.lfCharSet = SHIFTJIS_CHARSET;
  const std::u16string face = JapaneseCapableFace(t.faceName);
  // A long face name is cut so that the last element of the zeroed lfFaceName stays its NUL.
  const size_t n = std::min(face.size(), (size_t)LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, font.lfFaceName);
  return CreateFontIndirectW(&font);
}

SIZE MeasureBaseUnits(HFONT font) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return SIZE{8, 16};
  HGDIOBJ old = SelectObject(screen, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32W(screen, letters, 52, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // Halves the width of a letter pair, rounding up: 364 pixels / 26 = 14, and (14 + 1) / 2 = 7.
  SIZE base{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
  if (base.cx <= 0) base.cx = 1;
  if (base.cy <= 0) base.cy = 1;
  return base;
}

int DialogToPixelsX(int units, const SIZE& base) { return ScaleRounded(units, base.cx, 4); }
int DialogToPixelsY(int units, const SIZE& base) { return ScaleRounded(units, base.cy, 8); }

}  // namespace pelko::user

using namespace pelko::user;

extern "C" BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE base{};
  if (!PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { base = s.baseUnits; })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{DialogToPixelsX(rect->left, base), DialogToPixelsY(rect->top, base),
               DialogToPixelsX(rect->right, base), DialogToPixelsY(rect->bottom, base)};
  return TRUE;
}

extern "C" LONG WINAPI GetDialogBaseUnits(void) {
  static const SIZE base = MeasureBaseUnits(nullptr);
  return MAKELONG(base.cx, base.cy);
}
