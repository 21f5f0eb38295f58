/*
 * Creates the two scrolling labels and gives the station label a background that matches the bars
 * beneath it. The label is a window of its own, so the bars are redrawn into a bitmap of its size
 * and handed to it. PlaceStationTitleLabel therefore runs after the layout has moved the label,
 * and again whenever the size or kind changes.
 */
#include "FrameLabels.h"

namespace {

// COLORREF values (0x00BBGGRR).
constexpr COLORREF kStationColour = 0xB7B7B7;
// Read from the low byte up, this is red 0x9D, green 0xCE and blue 0x51, a light green.
constexpr COLORREF kTitleColour = 0x51CE9D;
constexpr COLORREF kStationGround = 0x312F2B;
constexpr COLORREF kNoPictureGround = 0;
constexpr int kStationFontHeight = 12;
constexpr int kNoPictureFontHeight = 14;

LOGFONT LabelFont(int height, LONG weight) {
  LOGFONT font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  // Ten characters and the terminating null make 11.
  std::char_traits<char16_t>::copy(font.lfFaceName, u"MS PGothic", 11);
  return font;
}

std::unique_ptr<CSkinScrollStatic> CreateLabel(CWnd* parent, COLORREF first, COLORREF second, COLORREF ground,
                                               int fontHeight) {
  auto label = std::make_unique<CSkinScrollStatic>();
  // On failure the object comes back without a window, so users must test GetSafeHwnd. The style
  // lacks WS_VISIBLE, so a new label starts hidden.
  if (!label->Create(u"", WS_CHILD | SS_SIMPLE, CRect(0, 0, 0, 0), parent)) return label;
  label->m_crText = first;
  label->m_crText2 = second;
  label->SetBkColor(ground);
  const LOGFONT main = LabelFont(fontHeight, FW_NORMAL), bold = LabelFont(fontHeight, FW_BOLD);
  label->SetFonts(&main, &bold);
  return label;
}

void CopyBarsUnderLabel(CSkinScrollStatic& label, int kind, int width, int height, const FrameMetrics& metrics,
                        const FrameBitmaps& bitmaps) {
  if (label.GetSafeHwnd() == nullptr || !bitmaps.Loaded()) return;
  CRect place;
  label.GetWindowRect(&place);
  label.GetParent()->ScreenToClient(&place);
  // A label that was not laid out yet has no area to copy.
  if (place.IsRectEmpty()) return;
  CClientDC screen(&label);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  CBitmap under;
  under.CreateCompatibleBitmap(&screen, place.Width(), place.Height());
  CBitmap* old = memory.SelectObject(&under);
  // The bars drawn shifted so that the label's corner lands at (0, 0).
  ::SetViewportOrgEx(memory.m_hDC, -place.left, -place.top, nullptr);
  // Takes the size of the whole client, not the label's. With the label at (339, 569), the pixel
  // drawn there lands at (0, 0), and the bitmap's edges clip the rest.
  DrawFrameBarPieces(memory.m_hDC, kind, width, height, metrics, bitmaps);
  ::SetViewportOrgEx(memory.m_hDC, 0, 0, nullptr);
  // The bitmap leaves the memory DC before the label receives it, because a bitmap can't be in two
  // DCs at once.
  memory.SelectObject(old);
  label.SetBackground(&under);
}

}  // namespace

std::unique_ptr<CSkinScrollStatic> CreateStationTitleLabel(CWnd* parent) {
  return CreateLabel(parent, kStationColour, kTitleColour, kStationGround, kStationFontHeight);
}

std::unique_ptr<CSkinScrollStatic> CreateNoPictureLabel(CWnd* parent) {
  return CreateLabel(parent, kTitleColour, kTitleColour, kNoPictureGround, kNoPictureFontHeight);
}

void PlaceStationTitleLabel(CSkinScrollStatic* label, bool fits, int kind, int width, int height,
                            const FrameMetrics& metrics, const FrameBitmaps* bitmaps) {
  if (label == nullptr || label->GetSafeHwnd() == nullptr) return;
  if (!fits || bitmaps == nullptr) {
    label->ShowWindow(SW_HIDE);
    return;
  }
  CopyBarsUnderLabel(*label, kind, width, height, metrics, *bitmaps);
  label->ShowWindow(SW_SHOW);
  label->RefreshText();
}
