/*
 * Builds the sheet from four member pages and draws a title on it. The constructor picks the start
 * page from the profile, and DestroyWindow writes the active index back. OnInitDialog prepares the
 * font and the text that OnPaint uses at each repaint; with an empty title OnPaint draws nothing.
 */
#include "OptionSheet.h"

#include "OptionPageSupport.h"
#include "OptionProfile.h"
#include "OptionsResource.h"

namespace {

// Must equal the number of AddPage calls in the constructor, as it bounds the stored page index to
// 0..3.
constexpr int kPageCount = 4;
constexpr int kTitleFontHeight = 15;
constexpr UINT kAppIcon = 128;

}  // namespace

BEGIN_MESSAGE_MAP(COptionSheet, CPropertySheet)
  ON_WM_PAINT()
END_MESSAGE_MAP()

COptionSheet::COptionSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, const CFontTable* pFonts)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage), m_pageOSD(pFonts) {
  AddPage(&m_pageMain);
  AddPage(&m_pageOSD);
  AddPage(&m_pageVideo);
  AddPage(&m_pageSystem);
  SetActivePage(options::ReadChoice(options::kGeneral, u"active_page", 0, 0, kPageCount - 1));
}

COptionSheet::~COptionSheet() = default;

void COptionSheet::RegisterWindowClass() {
  CWinApp* app = AfxGetApp();
  const HINSTANCE module = app != nullptr ? app->m_hInstance : nullptr;
  WNDCLASSEXW info{sizeof info};
  if (::GetClassInfoExW(module, OPTION_WINDOW_CLASS, &info)) return;
  if (!::GetClassInfoExW(nullptr, u"#32770", &info)) return;
  info.cbSize = sizeof info;
  info.hInstance = module;
  info.lpszClassName = OPTION_WINDOW_CLASS;
  ::RegisterClassExW(&info);
}

BOOL COptionSheet::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CPropertySheet::PreCreateWindow(cs)) return FALSE;
  // Registered before the first sheet exists, so that it can be found by class.
  RegisterWindowClass();
  cs.lpszClass = OPTION_WINDOW_CLASS;
  return TRUE;
}

BOOL COptionSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  CWinApp* app = AfxGetApp();
  if (HICON icon = ::LoadIconW(app != nullptr ? app->m_hInstance : nullptr, MAKEINTRESOURCEW(kAppIcon)))
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
  LOGFONTW title{};
  title.lfHeight = kTitleFontHeight;
  title.lfWeight = FW_BOLD;
  title.lfCharSet = DEFAULT_CHARSET;
  const CString face = options::ReadText(options::kCaption, u"font_face", u"MS PGothic", LF_FACESIZE - 1);
  // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator.
  wcsncpy(title.lfFaceName, face, LF_FACESIZE - 1);
  m_fontTitle.DeleteObject();
  m_fontTitle.CreateFontIndirect(&title);
  m_strTitle = options::LoadAppString(IDS_APP_TITLE, kTitleMaxChars);
  return result;
}

BOOL COptionSheet::DestroyWindow() {
  // Read before the base call, while the tab control still exists to give the active page.
  options::WriteInt(options::kGeneral, u"active_page", GetActiveIndex());
  return CPropertySheet::DestroyWindow();
}

void COptionSheet::OnPaint() {
  // Created before the early return: it validates the window, without which WM_PAINT would keep
  // coming.
  CPaintDC dc(this);
  CWnd* tabs = GetTabControl();
  CWnd* ok = GetDlgItem(IDOK);
  if (m_strTitle.IsEmpty() || tabs == nullptr || ok == nullptr) return;
  CRect tabRect, okRect;
  tabs->GetWindowRect(&tabRect);
  ok->GetWindowRect(&okRect);
  ScreenToClient(&tabRect);
  ScreenToClient(&okRect);
  // From the left edge of the tabs to the OK button, at the button's height.
  CRect text(tabRect.left, okRect.top, okRect.left, okRect.bottom);
  CRect raised = text;
  raised.OffsetRect(1, 1);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&m_fontTitle);
  // The highlight goes first, one pixel right and down; the shadow copy drawn over it gives the
  // engraved look.
  dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
  dc.DrawText(m_strTitle, &raised, DT_SINGLELINE | DT_VCENTER);
  dc.SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
  dc.DrawText(m_strTitle, &text, DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(old);
}
