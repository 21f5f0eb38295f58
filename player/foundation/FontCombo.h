// The OSD page's owner-drawn list of installed faces, in alphabetical order,
// the TrueType faces marked with a small image.
#pragma once

#include <afxcmn.h>

#include "FontObj.h"

class CFontCombo : public CComboBox {
 public:
  CFontCombo();
  ~CFontCombo() override;

  // Adds every face of the map (the complete map of a CFontTable) in
  // case-insensitive alphabetical order; nothing for NULL.
  void SetFontMap(const CMapStringToPtr* pFontMap);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // Items have the fixed height the control was made with.
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  // The records belong to the map.
  void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

 private:
  CString m_strSaved;  // the text when the control got the focus
  CImageList m_images;  // image 1 marks a TrueType face
  const CMapStringToPtr* m_pFontMap = nullptr;

  void OnSetFocus();
  // No item chosen and a text matching none: the text from before comes back.
  void RestoreUnmatchedText();

  DECLARE_MESSAGE_MAP()
};
