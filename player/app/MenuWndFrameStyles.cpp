// The text styles the main window hands to the drawers of the picture: the
// on-screen message line and the captions, and which drawer takes the line.
#include "MenuWnd.h"
#include "OsdStyle.h"

void CMenuWnd::ApplyOsdStyle() {
  OsdStyle style;
  style.hide = m_osd.fontHide ? 1 : 0;
  style.bold = m_osd.fontBold ? 1 : 0;
  style.color = m_osd.fontColor;
  style.fontSize = m_osd.fontSize;
  style.outlineType = m_osd.outlineType;
  style.outlineColor = m_osd.outlineColor;
  style.sideMargin = m_osd.sideMargin;
  style.topMargin = m_osd.upperMargin;
  style.aliasing = m_osd.aliasing;
  style.align = 0;  // the align setting is not passed on
  style.charSpacing = 0;
  wcsncpy(style.faceName, m_osd.fontFace, 255);
  style.faceName[255] = 0;
  if (m_osd.drawOnImage && Player() != nullptr) {
    Player()->SetOSDStyle(style);
  } else if (Surface() != nullptr) {
    Surface()->SetOSDStyle(style);
    Surface()->UpdateSurfaceNow(1);
  }
}

void CMenuWnd::ApplyCaptionStyle() {
  OsdStyle style;
  style.hide = m_bShowCaption ? 0 : 1;
  style.bold = 0;
  style.color = RGB(255, 255, 255);
  style.fontSize = 16;
  style.offsetX = 0;
  style.topMargin = 5;
  style.outlineType = 0;
  style.outlineColor = 0;
  style.charSpacing = 0;
  style.lineSpacing = 20;
  style.align = 0;
  style.sideMargin = 0;
  style.noWrap = 0;
  style.newlineBreaks = 1;
  style.aliasing = 1;
  wcsncpy(style.faceName, u"MS PGothic", 255);
  if (Player() != nullptr) Player()->SetCaptionStyle(style);
  if (Surface() != nullptr) Surface()->SetCaptionStyle(style);
  if (Player() != nullptr && Surface() != nullptr) Surface()->UpdateSurfaceNow(1);
}

void CMenuWnd::UpdateDrawOnImage(int* value) {
  if (Player() == nullptr) return;
  m_bRendererDrawsOsd = Player()->UsesVideoRenderer();
  if (value == nullptr) return;
  if (m_osd.drawOnImage)
    *value = Player()->IsVideoDecoderConnected() ? *value : 0;
  else if (m_bRendererDrawsOsd)
    *value = 1;
}

void CMenuWnd::ApplyOsdChoice() {
  int onImage = m_osd.drawOnImage;
  UpdateDrawOnImage(&onImage);
  m_osd.drawOnImage = onImage;
  if (Player() == nullptr) return;
  // The drawer not chosen lets go of its line: the chosen one shows the next.
  if (!onImage) {
    Player()->SetImageOSD(u"");
  } else if (Surface() != nullptr) {
    Surface()->SetOSD(u"");
    Surface()->Redraw();
  }
}
