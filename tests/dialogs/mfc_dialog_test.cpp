// CDialog with data exchange, the modal loop, reflection of notifications,
// colours and owner drawing back to the controls, and damaged init data.
#include <afxwin.h>

#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

// The owner-drawn button records the state of every DrawItem.
class CRecordingButton : public CButton {
 public:
  std::vector<UINT> states;
  std::vector<HDC> dcs;
  // Set when DDX_Control subclasses the button, so a test can tell that the object was bound to
  // its window.
  bool presubclassed = false;
  // The state is masked to three bits so that other flags cannot upset the exact comparisons in
  // the tests.
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    states.push_back(item->itemState & (ODS_SELECTED | ODS_DISABLED | ODS_FOCUS));
    // Kept for comparing handles; it must not be drawn on after DrawItem returns.
    dcs.push_back(item->hDC);
    FillRect(item->hDC, &item->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }

 protected:
  void PreSubclassWindow() override { presubclassed = true; }
};

// A static that keeps its own clicks and chooses its own colours.
class CClickStatic : public CStatic {
 public:
  int clicks = 0;
  // Lives as long as the object, because CtlColor hands it out and the painting that uses it
  // happens after that call returns.
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  ~CClickStatic() override { DeleteObject(brush); }

 protected:
  void OnClicked() { ++clicks; }
  // Returning a brush answers the reflected colour request here; a null one would pass the
  // question on to the parent.
  HBRUSH CtlColor(CDC* pDC, UINT) {
    pDC->SetBkColor(RGB(0, 0, 255));
    return brush;
  }
  // 77 differs from the 5 the dialog's handler gives, so the result of SendMessage tells which of
  // the two answered.
  void OnReflectedNotify(NMHDR*, LRESULT* result) { *result = 77; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickStatic, CStatic)
  ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
  ON_WM_CTLCOLOR_REFLECT()
  ON_NOTIFY_REFLECT(0x1000, OnReflectedNotify)
END_MESSAGE_MAP()

constexpr UINT kAct = WM_APP + 7;

// A test puts its steps in m_act, which runs inside the dialog's own message loop; that is how
// code gets to act while DoModal blocks.
class CTestDialog : public CDialog {
 public:
  explicit CTestDialog(CWnd* parent = nullptr) : CDialog(IDD_MFC, parent) {}
  CString m_text = u"from member";
  int m_number = 7;
  int m_check = 1;
  CRecordingButton m_owner;
  CClickStatic m_notify;
  int m_parentHeardNotifyStatic = 0;
  int m_parentNotifies = 0;
  std::function<void(CTestDialog&)> m_act;
  BOOL m_initResult = FALSE;

 protected:
  // Runs in both directions. A number that fails to parse throws out of the pass, so on the way
  // back m_text has been stored by then but m_check has not.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_LABEL, m_text);
    DDX_Text(pDX, IDC_NUMBER, m_number);
    DDX_Check(pDX, IDC_CHECK, m_check);
    DDX_Control(pDX, IDC_OWNER, m_owner);
    DDX_Control(pDX, IDC_NOTIFY, m_notify);
  }
  // The base call binds the controls and fills them, so it comes first. The message is posted, not
  // sent, so m_act runs after initialisation is over. With no m_act nothing is posted, which lets
  // OnAct call it unchecked.
  BOOL OnInitDialog() override {
    m_initResult = CDialog::OnInitDialog();
    if (m_act) PostMessage(kAct);
    return m_initResult;
  }
  LRESULT OnAct(WPARAM, LPARAM) {
    m_act(*this);
    return 0;
  }
  void OnNotifyStatic() { ++m_parentHeardNotifyStatic; }
  void OnCustomNotify(NMHDR*, LRESULT* result) {
    ++m_parentNotifies;
    *result = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_MESSAGE(kAct, OnAct)
  ON_STN_CLICKED(IDC_NOTIFY, OnNotifyStatic)
  ON_NOTIFY(0x1000, IDC_LABEL, OnCustomNotify)
END_MESSAGE_MAP()

class MfcDialog : public DialogTest {};

TEST_F(MfcDialog, DoModalExchangesDataBothWays) {
  CTestDialog dialog;
  dialog.m_act = [](CTestDialog& d) {
    // The first exchange put the members into the controls.
    CString shown;
    d.GetDlgItemText(IDC_LABEL, shown);
    EXPECT_EQ(shown, CString(u"from member"));
    EXPECT_EQ(d.GetDlgItemInt(IDC_NUMBER), 7u);
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_CHECK), 1u);
    EXPECT_TRUE(d.m_owner.presubclassed);
    d.SetDlgItemText(IDC_LABEL, u"typed");
    // The blanks around the number are accepted: " -12 " comes back as -12.
    d.SetDlgItemText(IDC_NUMBER, u" -12 ");
    Tap(VK_RETURN);
  };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.m_initResult);
  EXPECT_EQ(dialog.m_text, CString(u"typed"));
  EXPECT_EQ(dialog.m_number, -12);
  EXPECT_EQ(dialog.m_check, 1);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(MfcDialog, AParentlessModalIsOwnedByTheMainWindowsLastActivePopup) {
  CWinApp app(u"looks");
  HWND main = CreateWindowExW(0, u"Static", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND popup = CreateWindowExW(0, u"Static", u"popup", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, main, nullptr, nullptr, nullptr);
  // Makes the popup the last active one of its owner, which is what a dialog without a parent
  // looks for.
  SetActiveWindow(popup);
  CWnd mainWnd;
  mainWnd.Attach(main);
  app.m_pMainWnd = &mainWnd;
  HWND owner = nullptr;
  CTestDialog dialog;
  dialog.m_act = [&owner](CTestDialog& d) {
    // Read while the dialog is open, since its window is gone once DoModal returns.
    owner = ::GetWindow(d.m_hWnd, GW_OWNER);
    Tap(VK_ESCAPE);
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(owner, popup);
  // Cleared before mainWnd goes out of scope, as app outlives it. Detaching then leaves the handle
  // to DestroyWindow, which takes the owned popup down too.
  app.m_pMainWnd = nullptr;
  mainWnd.Detach();
  DestroyWindow(main);
}

TEST_F(MfcDialog, ANumberThatDoesNotParseKeepsTheDialogOpen) {
  // The history outlasts a test, and the count below must cover this dialog alone.
  PelkoClearMessageBoxHistory();
  CTestDialog dialog;
  dialog.m_act = [](CTestDialog& d) {
    d.SetDlgItemText(IDC_NUMBER, u"12x");
    EXPECT_FALSE(d.UpdateData(TRUE));
    EXPECT_EQ(FocusedId(), IDC_NUMBER);  // the failed control has the focus
    Tap(VK_RETURN);                      // OK fails the same way: the dialog stays
    Pump(d.m_hWnd);
    EXPECT_TRUE(IsWindowVisible(d.m_hWnd));
    // Cancel leaves without an exchange, so m_number still holds 7.
    Tap(VK_ESCAPE);
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_number, 7);
  const auto boxes = PelkoMessageBoxHistory();
  // One box from the direct UpdateData, one from OK.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Please enter an integer.");
}

TEST_F(MfcDialog, NotificationsColoursAndDrawingGoBackToTheControl) {
  CTestDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_MFC));
  dialog.ShowWindow(SW_SHOW);
  Pump(dialog.m_hWnd);

  // The static handles its own click: the parent's handler does not run.
  RECT r;
  dialog.m_notify.GetClientRect(&r);
  Click(dialog.m_notify.m_hWnd, 3, 3);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(dialog.m_notify.clicks, 1);
  EXPECT_EQ(dialog.m_parentHeardNotifyStatic, 0);

  // Its colour is its own.
  POINT inside{r.right - 2, r.bottom - 2};
  // The corner lies away from the text, so the brush shows there. The pixel is read in the
  // dialog's coordinates, hence the way through the screen's.
  ClientToScreen(dialog.m_notify.m_hWnd, &inside);
  ScreenToClient(dialog.m_hWnd, &inside);
  DWORD pixel = 0;
  ASSERT_TRUE(PelkoFramebufferPixel(dialog.m_hWnd, inside.x, inside.y, &pixel));
  // Blue sits in the low byte here, whereas the COLORREF RGB(0, 0, 255) is 0xFF0000.
  EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);

  // WM_NOTIFY: reflected to a control that has a handler, else the parent's ON_NOTIFY.
  NMHDR fromNotify{dialog.m_notify.m_hWnd, IDC_NOTIFY, 0x1000};
  EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, IDC_NOTIFY, (LPARAM)&fromNotify), 77);
  NMHDR fromLabel{dialog.GetDlgItem(IDC_LABEL)->m_hWnd, IDC_LABEL, 0x1000};
  EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, IDC_LABEL, (LPARAM)&fromLabel), 5);
  // Two notifications were sent, but the reflected one never got to the parent.
  EXPECT_EQ(dialog.m_parentNotifies, 1);

  // Owner drawing: focus, pressed, disabled, and a DC handed in WM_PAINT's wParam.
  dialog.m_owner.states.clear();
  // Pumping between the changes gives each state its own paint; without it they would merge into
  // one. Releasing and disabling share a pump, so the last three paints are focus, focus with
  // selected, then disabled, the focus having been lost.
  dialog.GotoDlgCtrl(&dialog.m_owner);
  Pump(dialog.m_hWnd);
  dialog.m_owner.SetState(TRUE);
  Pump(dialog.m_hWnd);
  dialog.m_owner.SetState(FALSE);
  dialog.m_owner.EnableWindow(FALSE);
  Pump(dialog.m_hWnd);
  const std::vector<UINT> states = dialog.m_owner.states;
  // Stops here if there are fewer, since size() - 3 is unsigned and would wrap.
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[states.size() - 3], (UINT)ODS_FOCUS);
  EXPECT_EQ(states[states.size() - 2], (UINT)(ODS_FOCUS | ODS_SELECTED));
  EXPECT_EQ(states.back(), (UINT)ODS_DISABLED);
  HDC memory = CreateCompatibleDC(nullptr);
  dialog.m_owner.SendMessage(WM_PAINT, (WPARAM)memory, 0);
  EXPECT_EQ(dialog.m_owner.dcs.back(), memory);
  DeleteDC(memory);
  dialog.DestroyWindow();
}

TEST_F(MfcDialog, DamagedInitDataFailsTheDialog) {
  CDialog modal(IDD_BADINIT);
  EXPECT_EQ(modal.DoModal(), -1);
  CDialog modeless;
  // Clears what the failed DoModal left, so the code checked below comes from Create.
  SetLastError(0);
  EXPECT_FALSE(modeless.Create(IDD_BADINIT));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_DATA_NOT_FOUND);
  EXPECT_EQ(modeless.m_hWnd, nullptr);
}

}  // namespace
