/*
 * Fills a combo box with the faces of a font map, paints its items and guards its edit text.
 * SetFontMap copies the names into the list but keeps only a pointer to the map, which DrawItem
 * reads again at each paint, so the map must outlive the painting. The text saved when the focus
 * arrives is what RestoreUnmatchedText puts back.
 */
#include "FontCombo.h"

namespace {

constexpr UINT kMarkBitmap = 179;
constexpr int kMarkWidth = 15;
constexpr int kTrueTypeMark = 1;
// Leaves 2 pixels between the 15-pixel mark and the name.
constexpr int kTextLeft = 17;

}  // namespace

BEGIN_MESSAGE_MAP(CFontCombo, CComboBox)
  ON_CONTROL_REFLECT(CBN_SETFOCUS, OnSetFocus)
  ON_CONTROL_REFLECT(CBN_KILLFOCUS, RestoreUnmatchedText)
  ON_CONTROL_REFLECT(CBN_CLOSEUP, RestoreUnmatchedText)
END_MESSAGE_MAP()

CFontCombo::CFontCombo() { m_images.Create(kMarkBitmap, kMarkWidth, 1, RGB(255, 0, 255)); }

CFontCombo::~CFontCombo() = default;

void CFontCombo::SetFontMap(const CMapStringToPtr* pFontMap) {
  m_pFontMap = pFontMap;
  if (pFontMap == nullptr) return;
  POSITION position = pFontMap->GetStartPosition();
  while (position != nullptr) {
    CString face;
    void* record = nullptr;
    pFontMap->GetNextAssoc(position, face, record);
    // The map hands out faces in no set order, so each goes before the first item that sorts after
    // it: with "Arial" and "Times" listed, "Courier" stops at index 1. If none sorts after it, the
    // index ends at the count and the face is appended.
    int at = 0;
    const int count = GetCount();
    for (CString shown; at < count; ++at) {
      GetLBText(at, shown);
      if (face.CompareNoCase(shown) < 0) break;
    }
    InsertString(at, face);
  }
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const CRect box(item->rcItem);
  if (item->itemState & ODS_FOCUS) dc->DrawFocusRect(&box);
  const int saved = dc->SaveDC();
  CBrush brush;
  if (item->itemState & ODS_SELECTED) {
    brush.CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
    dc->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    brush.CreateSolidBrush(dc->GetBkColor());
  }
  dc->FillRect(&box, &brush);
  dc->SetBkMode(TRANSPARENT);
  const int index = (int)item->itemID;
  // An empty control is painted with item -1; it gets its background but no text.
  if (index != -1 && index < GetCount()) {
    CString face;
    GetLBText(index, face);
    void* record = nullptr;
    // Without a map, a record or the image list, the name is drawn with no mark.
    if (m_pFontMap != nullptr && m_pFontMap->Lookup(face, record) && static_cast<CFontObj*>(record)->IsTrueType() &&
        m_images.GetSafeHandle() != nullptr)
      m_images.Draw(dc, kTrueTypeMark, box.TopLeft(), ILD_TRANSPARENT);
    dc->TextOut(box.left + kTextLeft, box.top, face);
    // A double line closes a group: under the last item with data before one without.
    if (item->itemData != 0 && index + 1 < GetCount() && GetItemData(index + 1) == 0) {
      TEXTMETRICW metrics{};
      dc->GetTextMetrics(&metrics);
      for (int y : {box.top + (int)metrics.tmHeight, box.top + (int)metrics.tmHeight + 2}) {
        dc->MoveTo(box.left, y);
        dc->LineTo(box.right, y);
      }
    }
  }
  dc->RestoreDC(saved);
}

void CFontCombo::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CFontCombo::DeleteItem(LPDELETEITEMSTRUCT) {}

void CFontCombo::OnSetFocus() { GetWindowText(m_strSaved); }

// Runs when the list closes and when the focus leaves. Typed text has no selection even if it
// equals an item, so the list is searched too before the text is replaced.
void CFontCombo::RestoreUnmatchedText() {
  CString text;
  GetWindowText(text);
  if (GetCurSel() == CB_ERR && FindStringExact(-1, text) == CB_ERR) SetWindowText(m_strSaved);
}
