/*
 * Lets the user edit the colour key, screen saver flag, time-shift length and amplification, which
 * are read from the profile when the page opens and written back on OK or Apply. DoDataExchange
 * carries all of them but the colour key, which the combo and colour dialog handlers put straight
 * into m_crColorKey. While the page fills its own controls, m_bShowing keeps their change
 * notifications from marking the page as modified.
 */
#include "PageSystem.h"

#include "MainWindowMessages.h"
#include "OptionPageSupport.h"
#include "OptionProfile.h"
#include "OptionsResource.h"

namespace {

// The colour keys of the combo's items, in their order.
constexpr COLORREF kColorKeyPresets[] = {0x0A0A0A, 0x141414, 0x1E1E1E};
constexpr int kAmpMin = 1, kAmpMax = 3;

// Returns the combo index of a key, so 0x141414 gives 1. A key outside the table gives CB_ERR.
int PresetOf(COLORREF key) {
  for (int i = 0; i < (int)std::size(kColorKeyPresets); ++i)
    if (kColorKeyPresets[i] == key) return i;
  return CB_ERR;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageSystem, CPropertyPage)
  ON_WM_PAINT()
  ON_CBN_SELCHANGE(IDC_SYSTEM_COLORKEY, OnColorKeyPreset)
  ON_BN_CLICKED(IDC_SYSTEM_COLORKEY_OTHER, OnOtherColorKey)
  ON_BN_CLICKED(IDC_SYSTEM_STOP_SCREEN_SAVER, OnChanged)
  ON_EN_CHANGE(IDC_SYSTEM_TIMESHIFT, OnChanged)
  ON_CBN_SELCHANGE(IDC_SYSTEM_AMP, OnChanged)
END_MESSAGE_MAP()

CPageSystem::CPageSystem() : CPropertyPage(IDD_PAGE_SYSTEM) {}

CPageSystem::~CPageSystem() = default;

void CPageSystem::DoDataExchange(CDataExchange* pDX) {
  // Keeps the caller's flag and puts it back at the end. OnInitDialog sets m_bShowing before the
  // base class runs this exchange, and a plain reset to false here would end that protection too
  // early.
  const bool showing = m_bShowing;
  m_bShowing = m_bShowing || !pDX->m_bSaveAndValidate;
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SYSTEM_COLORKEY, m_comboColorKey);
  DDX_Control(pDX, IDC_SYSTEM_AMP, m_comboAmp);
  DDX_Control(pDX, IDC_SYSTEM_TIMESHIFT, m_editTimeshift);
  DDX_Control(pDX, IDC_SYSTEM_TIMESHIFT_SPIN, m_spinTimeshift);
  DDX_Check(pDX, IDC_SYSTEM_STOP_SCREEN_SAVER, m_bStopScreenSaver);
  if (pDX->m_bSaveAndValidate) m_nTimeshiftMinutes = (int)m_editTimeshift.GetValue();
  else m_editTimeshift.SetValue((float)m_nTimeshiftMinutes);
  // The combo counts from 0 and m_nAmp from 1, so an amplification of 2 is shown as index 1 and
  // turned back into 2.
  int ampIndex = m_nAmp - 1;
  options::ExchangeComboIndex(pDX, m_comboAmp, ampIndex);
  m_nAmp = ampIndex + 1;
  m_bShowing = showing;
}

BOOL CPageSystem::OnInitDialog() {
  m_hMainWnd = options::AppMainWindow();
  // The settings must be in the members first, because the base OnInitDialog runs the exchange
  // that copies them into the controls.
  ReadSettings();
  m_bShowing = true;
  CPropertyPage::OnInitDialog();
  // For a key that is no preset this passes CB_ERR (-1), which leaves the combo with nothing
  // selected.
  m_comboColorKey.SetCurSel(PresetOf(m_crColorKey));
  m_spinTimeshift.SetBuddyEdit(&m_editTimeshift);
  m_spinTimeshift.SetRange(1.0f, 120.0f);
  m_spinTimeshift.SetStep(1.0f);
  m_spinTimeshift.SetValue((float)m_nTimeshiftMinutes);
  UpdateData(FALSE);
  m_bShowing = false;
  options::EnableSheetApply(this, FALSE);
  return TRUE;
}

void CPageSystem::OnOK() {
  SaveSettings();
  CPropertyPage::OnOK();
}

// Cancelling has nothing to undo: edits stay in the members and controls until SaveSettings runs.
void CPageSystem::OnCancel() {}

BOOL CPageSystem::OnApply() {
  // The settings are written before the message is posted, so a receiver that reads them finds the
  // new values.
  SaveSettings();
  ::PostMessageW(m_hMainWnd, WM_OPTIONS_APPLIED, 0, 0);
  OnOK();
  return TRUE;
}

void CPageSystem::ReadSettings() {
  using namespace options;
  m_crColorKey = ReadColor(kVideo, u"colorkey", 0x1E1E1E);
  // Any stored value but 0 becomes 1, the checked state of the box.
  m_bStopScreenSaver = ReadInt(kGeneral, u"use_screen_saver", 1) != 0;
  m_nTimeshiftMinutes = ReadClamped(kGeneral, u"timeshift_dur", 120, 1, 120);
  m_nAmp = ReadClamped(kAudio, u"amp", 2, kAmpMin, kAmpMax);
}

void CPageSystem::SaveSettings() {
  using namespace options;
  // Fetches what the controls hold now. m_crColorKey is not part of the exchange and is already
  // current.
  UpdateData(TRUE);
  WriteInt(kVideo, u"colorkey", (int)m_crColorKey);
  WriteInt(kGeneral, u"use_screen_saver", m_bStopScreenSaver);
  WriteInt(kGeneral, u"timeshift_dur", m_nTimeshiftMinutes);
  WriteInt(kAudio, u"amp", m_nAmp);
}

void CPageSystem::SelectColorKeyPreset() {
  const int preset = PresetOf(m_crColorKey);
  if (preset != CB_ERR) m_comboColorKey.SetCurSel(preset);
}

void CPageSystem::OnPaint() {
  CPaintDC dc(this);
  options::PaintColorSwatch(dc, this, IDC_SYSTEM_COLORKEY_SWATCH, m_crColorKey);
}

void CPageSystem::OnColorKeyPreset() {
  const int selected = m_comboColorKey.GetCurSel();
  // Without a selection GetCurSel returns -1, which must not index the table.
  if (selected < 0 || selected >= (int)std::size(kColorKeyPresets)) return;
  m_crColorKey = kColorKeyPresets[selected];
  options::InvalidateColorSwatch(this, IDC_SYSTEM_COLORKEY_SWATCH);
  SetModified();
}

void CPageSystem::OnOtherColorKey() {
  // Takes typed but unsaved values into the members first. Otherwise the UpdateData(FALSE) below
  // would overwrite them in the controls with older ones.
  UpdateData(TRUE);
  if (!options::ChooseColorFor(this, m_crColorKey)) return;
  SelectColorKeyPreset();
  UpdateData(FALSE);
  options::InvalidateColorSwatch(this, IDC_SYSTEM_COLORKEY_SWATCH);
  SetModified();
}

void CPageSystem::OnChanged() {
  if (!m_bShowing) SetModified();
}
