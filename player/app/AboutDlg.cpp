/*
 * Builds the About box's version line in the constructor, ready for the data exchange to show it.
 */
#include "AboutDlg.h"

#include "QuarnApp.h"
#include "resource.h"

namespace {
constexpr UINT kVersionLineString = 61258;  // "Version %1"
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {
  CString text;
  int a = 0, b = 0, c = 0, d = 0;
  GetQuarnApp()->GetVersionNumbers(text, &a, &b, &c, &d);
  CString numbers;
  numbers.Format(u"%d.%d (Build %d.%d)", a, b, c, d);
  // Zeroed, so the text is empty if the string fails to load.
  WCHAR format[64] = {};
  LoadStringW(AfxGetApp()->m_hInstance, kVersionLineString, format, 64);
  m_strVersion = format;
  // Numbers 1, 2, 3, 4 turn "Version %1" into "Version 1.2 (Build 3.4)".
  m_strVersion.Replace(u"%1", numbers);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
}

BOOL CAboutDlg::OnInitDialog() {
  SendMessage(WM_SETICON, ICON_BIG,
              reinterpret_cast<LPARAM>(LoadIconW(AfxGetApp()->m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME))));
  return CDialog::OnInitDialog();
}

void CAboutDlg::OnOK() { CDialog::OnOK(); }
