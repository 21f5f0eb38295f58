/*
 * Moves the page's settings between the profile, the members and the controls. ReadSettings fills
 * the members when the page opens, DoDataExchange carries them to the controls and back, and
 * SaveSettings stores them on OK or Apply. Filling an edit control raises the same change notice
 * as typing, so m_bShowing is set meanwhile and OnChanged then leaves the Apply button alone.
 * After Apply the main window gets a posted message.
 */
#include "PageMain.h"

#include <shlobj.h>

#include <memory>

#include "BrowseFolder.h"
#include "MainWindowMessages.h"
#include "OptionPageSupport.h"
#include "OptionProfile.h"
#include "OptionsResource.h"

namespace {

// In the order of the stored number, as the combo's index is saved as play_screen_mode; a further
// mode also needs a wider range in ReadSettings.
const LPCTSTR kScreenModes[] = {u"画面最大化", u"画面全体化", u"最終再生画面"};

// SHBrowseForFolderW hands its caller a list to free; held in a unique_ptr, it is freed on both
// returns of BrowseFolder.
struct ItemIdListFree {
  void operator()(ITEMIDLIST* list) const { ILFree(list); }
};

}  // namespace

BEGIN_MESSAGE_MAP(CPageMain, CPropertyPage)
  ON_BN_CLICKED(IDC_MAIN_USE_SCREEN_MODE, OnUsePlayScreenMode)
  ON_BN_CLICKED(IDC_MAIN_TRAY, OnChanged)
  ON_BN_CLICKED(IDC_MAIN_UPDATE, OnChanged)
  ON_BN_CLICKED(IDC_MAIN_PLAY_AT_START, OnChanged)
  ON_BN_CLICKED(IDC_MAIN_SHOW_MESSAGES, OnChanged)
  ON_CBN_SELCHANGE(IDC_MAIN_SCREEN_MODE, OnChanged)
  ON_EN_CHANGE(IDC_MAIN_REC_FOLDER, OnChanged)
  ON_EN_CHANGE(IDC_MAIN_CAPTURE_FOLDER, OnChanged)
  ON_BN_CLICKED(IDC_MAIN_REC_BROWSE, OnBrowseRecFolder)
  ON_BN_CLICKED(IDC_MAIN_CAPTURE_BROWSE, OnBrowseCaptureFolder)
END_MESSAGE_MAP()

CPageMain::CPageMain() : CPropertyPage(IDD_PAGE_MAIN) {}

CPageMain::~CPageMain() = default;

void CPageMain::DoDataExchange(CDataExchange* pDX) {
  // The earlier value is put back at the end, not false: within OnInitDialog the flag must stay
  // set after each of the two exchanges.
  const bool showing = m_bShowing;
  m_bShowing = m_bShowing || !pDX->m_bSaveAndValidate;
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MAIN_SCREEN_MODE, m_comboScreenMode);
  DDX_Control(pDX, IDC_MAIN_LANGUAGE, m_comboLanguage);
  DDX_Check(pDX, IDC_MAIN_TRAY, m_bTray);
  DDX_Check(pDX, IDC_MAIN_USE_SCREEN_MODE, m_bUsePlayScreenMode);
  options::ExchangeComboIndex(pDX, m_comboScreenMode, m_nPlayScreenMode);
  DDX_Check(pDX, IDC_MAIN_PLAY_AT_START, m_bPlayAtStart);
  DDX_Check(pDX, IDC_MAIN_SHOW_MESSAGES, m_bShowMessages);
  DDX_Check(pDX, IDC_MAIN_UPDATE, m_bUpdateProg);
  DDX_Text(pDX, IDC_MAIN_REC_FOLDER, m_strRecFolder);
  DDX_Text(pDX, IDC_MAIN_CAPTURE_FOLDER, m_strCaptureFolder);
  m_bShowing = showing;
}

BOOL CPageMain::OnInitDialog() {
  m_hMainWnd = options::AppMainWindow();
  // The base call shows the members through DoDataExchange and attaches the combos, so the members
  // must be read before it and the combos filled after it.
  ReadSettings();
  m_bShowing = true;
  CPropertyPage::OnInitDialog();
  for (LPCTSTR mode : kScreenModes) m_comboScreenMode.AddString(mode);
  m_comboLanguage.AddString(u"Korean");
  m_comboLanguage.AddString(u"English");
  for (int folder : {IDC_MAIN_REC_FOLDER, IDC_MAIN_CAPTURE_FOLDER})
    ::SendDlgItemMessageW(m_hWnd, folder, EM_LIMITTEXT, MAX_PATH - 1, 0);
  m_comboScreenMode.EnableWindow(m_bUsePlayScreenMode);
  // The first exchange met an empty combo, where no index can be selected; this one selects the
  // screen mode.
  UpdateData(FALSE);
  m_bShowing = false;
  options::EnableSheetApply(this, FALSE);
  return TRUE;
}

void CPageMain::OnOK() {
  SaveSettings();
  CPropertyPage::OnOK();
}

// Nothing to undo: edits reach the profile only through SaveSettings.
void CPageMain::OnCancel() {}

BOOL CPageMain::OnApply() {
  // Stored before the message is posted, so that its handler can already read the new values.
  SaveSettings();
  ::PostMessageW(m_hMainWnd, WM_OPTIONS_APPLIED, 0, (LPARAM)::GetParent(m_hWnd));
  OnOK();
  return TRUE;
}

void CPageMain::ReadSettings() {
  using namespace options;
  m_bTray = ReadInt(kGeneral, u"tray", 0) != 0;
  m_bUsePlayScreenMode = ReadInt(kVideo, u"use_play_screen_mode", 0) != 0;
  m_nPlayScreenMode = ReadChoice(kVideo, u"play_screen_mode", 0, 0, 2);
  m_bPlayAtStart = ReadInt(kGeneral, u"play_at_start", 1) != 0;
  m_bShowMessages = ReadInt(kOsd, u"font_hide", 0) == 0;
  m_bUpdateProg = ReadInt(kUpdate, u"update_prog", 1) != 0;
  m_strRecFolder = ReadText(kGeneral, u"rec_folder", u"", MAX_PATH - 1);
  m_strCaptureFolder = ReadText(kGeneral, u"capture_folder", u"", MAX_PATH - 1);
}

void CPageMain::SaveSettings() {
  using namespace options;
  UpdateData(TRUE);
  WriteInt(kGeneral, u"tray", m_bTray);
  WriteInt(kGeneral, u"play_at_start", m_bPlayAtStart);
  WriteInt(kOsd, u"font_hide", m_bShowMessages ? 0 : 1);
  WriteInt(kVideo, u"use_play_screen_mode", m_bUsePlayScreenMode);
  WriteInt(kVideo, u"play_screen_mode", m_nPlayScreenMode);
  WriteInt(kUpdate, u"update_prog", m_bUpdateProg);
  WriteText(kGeneral, u"rec_folder", m_strRecFolder);
  WriteText(kGeneral, u"capture_folder", m_strCaptureFolder);
}

BOOL CPageMain::BrowseFolder(UINT nTitleID, CString& folder) {
  CString start = folder;
  if (start.IsEmpty() || start.Right(1) != u"\\") start += u"\\";
  const CString title = options::LoadAppString(nTitleID, MAX_PATH);
  WCHAR displayName[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = m_hWnd;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &BrowseFolderCallback;
  // This points to the characters of start, which must stay alive and unchanged until the dialog
  // returns.
  info.lParam = (LPARAM)(LPCTSTR)start;
  const std::unique_ptr<ITEMIDLIST, ItemIdListFree> chosen(SHBrowseForFolderW(&info));
  WCHAR path[MAX_PATH] = {};
  // The list is null after a cancel, and an item without a file system path fails too; folder is
  // then unchanged.
  if (chosen == nullptr || !SHGetPathFromIDListW(chosen.get(), path)) return FALSE;
  folder = path;
  // A drive root such as "D:\" already ends in a backslash and gets no second one.
  if (folder.Right(1) != u"\\") folder += u"\\";
  return TRUE;
}

void CPageMain::OnUsePlayScreenMode() {
  m_bUsePlayScreenMode = IsDlgButtonChecked(IDC_MAIN_USE_SCREEN_MODE) == BST_CHECKED;
  m_comboScreenMode.EnableWindow(m_bUsePlayScreenMode);
  SetModified();
}

void CPageMain::OnChanged() {
  if (!m_bShowing) SetModified();
}

void CPageMain::OnBrowseRecFolder() {
  // What the user typed or ticked so far stays when the fields are shown again.
  UpdateData(TRUE);
  // The UpdateData(FALSE) below raises change notices that OnChanged ignores, so a chosen folder
  // is marked as a change here.
  if (BrowseFolder(IDS_BROWSE_REC_FOLDER, m_strRecFolder)) SetModified();
  UpdateData(FALSE);
}

void CPageMain::OnBrowseCaptureFolder() {
  UpdateData(TRUE);
  if (BrowseFolder(IDS_BROWSE_CAPTURE_FOLDER, m_strCaptureFolder)) SetModified();
  UpdateData(FALSE);
}
