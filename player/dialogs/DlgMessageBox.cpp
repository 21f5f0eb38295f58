/*
 * Lays out a message dialog around its measured texts and reports the button pressed and the state
 * of the check box. The texts and the style are set before the dialog opens; OnInitDialog then
 * makes the font, and LayOut measures with it, resizes the window and places the controls. OK, Yes
 * and No all leave through EndWith, which reads the check box before closing.
 */
#include "DlgMessageBox.h"

#include <algorithm>

#include "dialogs_scan_ids.h"

namespace {

constexpr UINT kIconId = 128;
constexpr int kMargin = 10;
constexpr int kSideRoom = 30;       // beyond the wider text
constexpr int kBelowTexts = 80;     // beyond the two texts' heights
constexpr int kCheckGap = 20;       // between the message's top margin and the check box
constexpr int kCheckMarkRoom = 20;  // the check mark beside its text
constexpr int kButtonLift = 30;     // between a button's bottom and the dialog's
constexpr int kButtonGap = 5;       // each side of the centre for Yes and No

// DT_CALCRECT draws nothing and only sets the rectangle's size, using the font selected into the
// DC. Lines break only where the text itself has line breaks, and an ampersand is measured as a
// character.
SIZE MeasureText(CDC& dc, const CString& text) {
  RECT r{0, 0, 0, 0};
  dc.DrawText(text, &r, DT_CALCRECT | DT_NOPREFIX);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMessageBox, CDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

CDlgMessageBox::CDlgMessageBox(CWnd* pParent) : CDialog(IDD_CHECK_MESSAGE_BOX, pParent) {}

CDlgMessageBox::~CDlgMessageBox() = default;

void CDlgMessageBox::SetStyle(int buttons, int fontHeight) {
  m_nButtons = buttons;
  m_nFontHeight = fontHeight;
  // The old font is deleted first because a CFont can hold only one handle; this may run before
  // the dialog opens and again in OnInitDialog.
  m_font.DeleteObject();
  m_font.CreateFont(fontHeight, 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, u"MS PGothic");
}

BOOL CDlgMessageBox::DestroyWindow() {
  m_font.DeleteObject();
  return CDialog::DestroyWindow();
}

void CDlgMessageBox::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CHECK_MESSAGE_CHECK, m_nChecked);
}

BOOL CDlgMessageBox::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG,
              reinterpret_cast<LPARAM>(LoadIconW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr,
                                                 MAKEINTRESOURCEW(kIconId))));
  // DestroyWindow deletes the font, so it is made again each time the dialog opens.
  SetStyle(m_nButtons, m_nFontHeight);
  LayOut();
  return TRUE;
}

// The client area holds the texts with their margins and the buttons below;
// it is never narrower than the buttons need.
void CDlgMessageBox::LayOut() {
  CClientDC dc(this);
  // Measured in the font that the controls get at the end; another font would give them the wrong
  // sizes.
  CFont* old = dc.SelectObject(&m_font);
  const SIZE message = MeasureText(dc, m_strMessage);
  const SIZE check = MeasureText(dc, m_strCheckText);
  dc.SelectObject(old);

  CWnd* ok = GetDlgItem(IDOK);
  CWnd* yes = GetDlgItem(IDYES);
  CWnd* no = GetDlgItem(IDNO);
  CRect button;
  ok->GetWindowRect(&button);
  // The OK button's size stands for all three. At 75 pixels wide, Yes and No need 2 * (75 + 5) =
  // 160.
  const int buttonsWidth = m_nButtons == MB_YESNO ? 2 * (button.Width() + kButtonGap) : button.Width();

  // For a message 200 by 40 and a check text 150 by 13 with Yes and No, the widest of 200, 170 and
  // 160 is 200, so the client area becomes 230 wide and 40 + 13 + 80 = 133 high.
  const int width = std::max({message.cx, check.cx + kCheckMarkRoom, buttonsWidth}) + kSideRoom;
  const int height = message.cy + check.cy + kBelowTexts;
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // Resized about its centre, where the template placed it.
  const int outerWidth = width + window.Width() - client.Width();
  const int outerHeight = height + window.Height() - client.Height();
  // Half the difference is negative when the window grows: 300 wide at left 100, grown to 400,
  // moves to left 50.
  SetWindowPos(nullptr, window.left + (window.Width() - outerWidth) / 2, window.top + (window.Height() - outerHeight) / 2,
               outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);

  GetDlgItem(IDC_CHECK_MESSAGE_TEXT)->SetWindowPos(nullptr, kMargin, kMargin, message.cx, message.cy, SWP_NOZORDER);
  GetDlgItem(IDC_CHECK_MESSAGE_CHECK)
      ->SetWindowPos(nullptr, kMargin, message.cy + kCheckGap, check.cx + kCheckMarkRoom, check.cy, SWP_NOZORDER);
  SetDlgItemText(IDC_CHECK_MESSAGE_TEXT, m_strMessage);
  SetDlgItemText(IDC_CHECK_MESSAGE_CHECK, m_strCheckText);

  const int top = height - kButtonLift - button.Height();
  const int centre = width / 2;
  // Any value other than MB_YESNO shows OK alone. Nothing here hides the buttons left out, so the
  // template has to start with them hidden.
  if (m_nButtons == MB_YESNO) {
    yes->SetWindowPos(nullptr, centre - kButtonGap - button.Width(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    no->SetWindowPos(nullptr, centre + kButtonGap, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    yes->ShowWindow(SW_SHOW);
    no->ShowWindow(SW_SHOW);
  } else {
    ok->SetWindowPos(nullptr, centre - button.Width() / 2, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ok->ShowWindow(SW_SHOW);
  }
  SetFont(m_font);
  GetDlgItem(IDC_CHECK_MESSAGE_TEXT)->SetFont(m_font);
  GetDlgItem(IDC_CHECK_MESSAGE_CHECK)->SetFont(m_font);
}

// UpdateData comes first because it reads the check box into m_nChecked while the window exists.
// Cancelling does not pass through here and leaves m_nChecked as it was.
void CDlgMessageBox::EndWith(int result) {
  UpdateData(TRUE);
  EndDialog(result);
}

void CDlgMessageBox::OnOK() { EndWith(IDOK); }
void CDlgMessageBox::OnYes() { EndWith(IDYES); }
void CDlgMessageBox::OnNo() { EndWith(IDNO); }
