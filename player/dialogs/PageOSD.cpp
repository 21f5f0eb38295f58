/*
 * Edits the on-screen text settings kept under kOsd. Values pass from the profile through the
 * members to the controls; OnApply sends them back and posts a message to the main window. The two
 * colours have no control that holds them: the colour dialog writes the member and OnPaint shows
 * it. The font list may not be ready when the page opens, so a timer asks again, and
 * m_bFontListFilled tells DoDataExchange whether the combo or the stored face counts.
 */
#include "PageOSD.h"

#include "MainWindowMessages.h"
#include "OptionPageSupport.h"
#include "OptionProfile.h"
#include "OptionsResource.h"

namespace {

// How often a page opened before the font list was complete looks again.
constexpr UINT_PTR kFontListTimer = 1;
constexpr UINT kFontListPollMs = 50;

// The position in each of these two lists is the stored value; ReadSettings accepts only 0 and 1.
const LPCTSTR kOutlineTypes[] = {u"薄く", u"厚く"};
const LPCTSTR kAliasings[] = {u"普通", u"柔らかく"};

void ExchangeNumber(CDataExchange* pDX, CNumEdit& edit, int& value) {
  if (pDX->m_bSaveAndValidate) value = (int)edit.GetValue();
  else edit.SetValue((float)value);
}

void SetUpNumber(CNumSpinCtrl& spin, CNumEdit& edit, int min, int max, int value) {
  spin.SetBuddyEdit(&edit);
  spin.SetRange((float)min, (float)max);
  spin.SetStep(1.0f);
  spin.SetValue((float)value);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageOSD, CPropertyPage)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_OSD_ON_OVERLAY, OnDrawPlace)
  ON_BN_CLICKED(IDC_OSD_ON_IMAGE, OnDrawPlace)
  ON_BN_CLICKED(IDC_OSD_BOLD, OnBold)
  ON_EN_CHANGE(IDC_OSD_SIZE, OnChanged)
  ON_EN_CHANGE(IDC_OSD_DURATION, OnChanged)
  ON_EN_CHANGE(IDC_OSD_SIDE_MARGIN, OnChanged)
  ON_EN_CHANGE(IDC_OSD_UPPER_MARGIN, OnChanged)
  ON_CBN_SELCHANGE(IDC_OSD_FONT, OnChanged)
  ON_CBN_SELCHANGE(IDC_OSD_OUTLINE_TYPE, OnChanged)
  ON_CBN_SELCHANGE(IDC_OSD_ALIASING, OnChanged)
  ON_BN_CLICKED(IDC_OSD_FONT_COLOR_CHANGE, OnChangeFontColor)
  ON_BN_CLICKED(IDC_OSD_OUTLINE_COLOR_CHANGE, OnChangeOutlineColor)
END_MESSAGE_MAP()

CPageOSD::CPageOSD(const CFontTable* pFonts) : CPropertyPage(IDD_PAGE_OSD), m_pFonts(pFonts) {}

CPageOSD::~CPageOSD() = default;

void CPageOSD::DoDataExchange(CDataExchange* pDX) {
  const bool showing = m_bShowing;
  // Writing the number edits can raise EN_CHANGE, which OnChanged must not take for the user's
  // typing. The earlier value returns at the end, so an exchange inside OnInitDialog does not
  // clear the flag too soon.
  m_bShowing = m_bShowing || !pDX->m_bSaveAndValidate;
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OSD_FONT, m_comboFont);
  DDX_Control(pDX, IDC_OSD_OUTLINE_TYPE, m_comboOutlineType);
  DDX_Control(pDX, IDC_OSD_ALIASING, m_comboAliasing);
  DDX_Control(pDX, IDC_OSD_SIZE, m_editSize);
  DDX_Control(pDX, IDC_OSD_SIZE_SPIN, m_spinSize);
  DDX_Control(pDX, IDC_OSD_SIDE_MARGIN, m_editSideMargin);
  DDX_Control(pDX, IDC_OSD_SIDE_MARGIN_SPIN, m_spinSideMargin);
  DDX_Control(pDX, IDC_OSD_UPPER_MARGIN, m_editUpperMargin);
  DDX_Control(pDX, IDC_OSD_UPPER_MARGIN_SPIN, m_spinUpperMargin);
  DDX_Control(pDX, IDC_OSD_DURATION, m_editDuration);
  DDX_Control(pDX, IDC_OSD_DURATION_SPIN, m_spinDuration);
  if (pDX->m_bSaveAndValidate) {
    // One button decides for the pair: 1 when the image is chosen, otherwise 0 for the overlay.
    m_nDrawOnImage = IsDlgButtonChecked(IDC_OSD_ON_IMAGE) == BST_CHECKED;
  } else {
    CheckDlgButton(IDC_OSD_ON_OVERLAY, m_nDrawOnImage ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_OSD_ON_IMAGE, m_nDrawOnImage ? BST_CHECKED : BST_UNCHECKED);
  }
  DDX_Check(pDX, IDC_OSD_BOLD, m_bFontBold);
  // Until the list is there the stored face stands; then the selection is the face.
  if (m_bFontListFilled) {
    if (pDX->m_bSaveAndValidate) {
      const int selected = m_comboFont.GetCurSel();
      m_strFontFace.Empty();
      if (selected != CB_ERR) m_comboFont.GetLBText(selected, m_strFontFace);
    } else {
      m_comboFont.SetCurSel(m_comboFont.FindStringExact(-1, m_strFontFace));
    }
  }
  ExchangeNumber(pDX, m_editSize, m_nFontSize);
  ExchangeNumber(pDX, m_editSideMargin, m_nSideMargin);
  ExchangeNumber(pDX, m_editUpperMargin, m_nUpperMargin);
  ExchangeNumber(pDX, m_editDuration, m_nDuration);
  options::ExchangeComboIndex(pDX, m_comboOutlineType, m_nOutlineType);
  options::ExchangeComboIndex(pDX, m_comboAliasing, m_nAliasing);
  m_bShowing = showing;
}

BOOL CPageOSD::OnInitDialog() {
  m_hMainWnd = options::AppMainWindow();
  ReadSettings();
  // A reopened page has a new, empty combo, so the flag from an earlier window must not stand.
  m_bFontListFilled = false;
  m_bShowing = true;
  CPropertyPage::OnInitDialog();
  // Needs the combo attached by the base call. Without a ready list the stored face stays in
  // m_strFontFace until OnTimer fills the combo.
  if (!FillFontList()) SetTimer(kFontListTimer, kFontListPollMs);
  // The limits of these four repeat those in ReadSettings and have to change with them, or a
  // stored value could lie outside its spin range.
  SetUpNumber(m_spinSize, m_editSize, 1, 50, m_nFontSize);
  SetUpNumber(m_spinSideMargin, m_editSideMargin, 0, 30, m_nSideMargin);
  SetUpNumber(m_spinUpperMargin, m_editUpperMargin, 0, 30, m_nUpperMargin);
  SetUpNumber(m_spinDuration, m_editDuration, 2, 10, m_nDuration);
  for (LPCTSTR type : kOutlineTypes) m_comboOutlineType.AddString(type);
  for (LPCTSTR aliasing : kAliasings) m_comboAliasing.AddString(aliasing);
  // Selects the outline and aliasing entries, which did not exist yet at the base call's exchange.
  UpdateData(FALSE);
  m_bShowing = false;
  options::EnableSheetApply(this, FALSE);
  return TRUE;
}

void CPageOSD::OnOK() { CPropertyPage::OnOK(); }

BOOL CPageOSD::OnApply() {
  // The only save on this page, as its OnOK stores nothing; the message goes out once the values
  // are in the profile.
  SaveSettings();
  ::PostMessageW(m_hMainWnd, WM_OPTIONS_APPLIED, 0, 0);
  OnOK();
  return TRUE;
}

void CPageOSD::ReadSettings() {
  using namespace options;
  m_nDrawOnImage = ReadChoice(kOsd, u"draw_on_image", 0, 0, 1);
  m_strFontFace = ReadText(kOsd, u"font_face", u"MS PGothic", LF_FACESIZE - 1);
  // A stored 80 opens as 50, and a stored 0 as 1.
  m_nFontSize = ReadClamped(kOsd, u"font_size", 12, 1, 50);
  // A COLORREF keeps red in its low byte: 0x00FFFF is red 255, green 255 and blue 0, a yellow.
  m_crFontColor = ReadColor(kOsd, u"font_color", 0x00FFFF);
  m_bFontBold = ReadInt(kOsd, u"font_bold", 1) != 0;
  m_nSideMargin = ReadClamped(kOsd, u"side_margin", 10, 0, 30);
  m_nUpperMargin = ReadClamped(kOsd, u"upper_margin", 0, 0, 30);
  m_nDuration = ReadClamped(kOsd, u"duration", 2, 2, 10);
  m_crOutlineColor = ReadColor(kOsd, u"outline_color", 0);
  m_nOutlineType = ReadChoice(kOsd, u"outline_type", 0, 0, 1);
  m_nAliasing = ReadChoice(kOsd, u"aliasing", 0, 0, 1);
}

void CPageOSD::SaveSettings() {
  using namespace options;
  // Takes the fields into the members first; the colours are already there.
  UpdateData(TRUE);
  WriteInt(kOsd, u"font_size", m_nFontSize);
  WriteText(kOsd, u"font_face", m_strFontFace);
  WriteInt(kOsd, u"font_color", (int)m_crFontColor);
  WriteInt(kOsd, u"font_bold", m_bFontBold ? 1 : 0);
  WriteInt(kOsd, u"side_margin", m_nSideMargin);
  WriteInt(kOsd, u"upper_margin", m_nUpperMargin);
  WriteInt(kOsd, u"duration", m_nDuration);
  WriteInt(kOsd, u"draw_on_image", m_nDrawOnImage);
  WriteInt(kOsd, u"outline_color", (int)m_crOutlineColor);
  WriteInt(kOsd, u"outline_type", m_nOutlineType);
  WriteInt(kOsd, u"aliasing", m_nAliasing);
}

BOOL CPageOSD::FillFontList() {
  // A null map, from a missing or unfinished table, changes nothing and lets the timer go on.
  const CMapStringToPtr* map = m_pFonts != nullptr ? m_pFonts->MapIfReady() : nullptr;
  if (map == nullptr) return FALSE;
  m_comboFont.SetFontMap(map);
  m_comboFont.SetCurSel(m_comboFont.FindStringExact(-1, m_strFontFace));
  // Set last: from here on DoDataExchange takes the face from the combo, where the stored one has
  // just been looked up.
  m_bFontListFilled = true;
  return TRUE;
}

void CPageOSD::OnPaint() {
  CPaintDC dc(this);
  options::PaintColorSwatch(dc, this, IDC_OSD_FONT_COLOR, m_crFontColor);
  options::PaintColorSwatch(dc, this, IDC_OSD_OUTLINE_COLOR, m_crOutlineColor);
}

void CPageOSD::OnTimer(UINT_PTR nIDEvent) {
  // The timer ends with the first successful fill, so a later tick cannot reset the font the user
  // has selected since.
  if (nIDEvent == kFontListTimer && FillFontList()) KillTimer(kFontListTimer);
}

void CPageOSD::OnDrawPlace() {
  UpdateData(TRUE);
  SetModified();
}

void CPageOSD::OnBold() {
  m_bFontBold = IsDlgButtonChecked(IDC_OSD_BOLD) == BST_CHECKED;
  SetModified();
}

void CPageOSD::OnChanged() {
  if (!m_bShowing) SetModified();
}

void CPageOSD::OnChangeFontColor() {
  // Only the colour changes: the other fields keep what the user set.
  if (!options::ChooseColorFor(this, m_crFontColor)) return;
  // Has OnPaint redraw the swatch in the new colour; the profile gets it only on Apply.
  options::InvalidateColorSwatch(this, IDC_OSD_FONT_COLOR);
  SetModified();
}

void CPageOSD::OnChangeOutlineColor() {
  // Cancel leaves the member and the Apply button as they were.
  if (!options::ChooseColorFor(this, m_crOutlineColor)) return;
  options::InvalidateColorSwatch(this, IDC_OSD_OUTLINE_COLOR);
  SetModified();
}
