// CListCtrl inside an MFC dialog: an owner-drawn list draws its own rows
// (the parent's WM_DRAWITEM comes back to the list's DrawItem), and a label
// is renamed through EditLabel with the parent's ON_NOTIFY deciding.
#include <afxcmn.h>
#include <afxwin.h>

#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

class CRowDrawingList : public CListCtrl {
 public:
  std::vector<UINT> drawn;
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    drawn.push_back(item->itemID);
    FillRect(item->hDC, &item->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
};

class CListDialog : public CDialog {
 public:
  CListDialog() : CDialog(IDD_LOOKS) {}
  CRowDrawingList m_rows;
  CListCtrl m_names;
  int parentDrawItems = 0;
  std::u16string renamedTo;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_rows.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER, CRect(4, 4, 150, 80),
                  this, 2001);
    m_rows.InsertColumn(0, u"", LVCFMT_LEFT, 140);
    for (int i = 0; i < 3; ++i) m_rows.InsertItem(i, u"row");
    m_names.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(160, 4, 300, 80), this, 2002);
    m_names.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    m_names.InsertItem(0, u"Old name");
    return TRUE;
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id == 2001) ++parentDrawItems;
    CDialog::OnDrawItem(id, item);
  }
  void OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    const auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    renamedTo = info->item.pszText ? info->item.pszText : u"(dropped)";
    *result = TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListDialog, CDialog)
  ON_WM_DRAWITEM()
  ON_NOTIFY(LVN_ENDLABELEDITW, 2002, OnEndLabelEdit)
END_MESSAGE_MAP()

class MfcListCtrl : public DialogTest {};

TEST_F(MfcListCtrl, OwnerDrawnRowsComeBackToTheListAndALabelIsRenamed) {
  CListDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_LOOKS));
  dialog.ShowWindow(SW_SHOW);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(dialog.m_rows.drawn, (std::vector<UINT>{0, 1, 2}));
  EXPECT_EQ(dialog.parentDrawItems, 3);  // the parent hears it first, then hands it on

  dialog.m_names.SetFocus();
  CWnd* edit = dialog.m_names.EditLabel(0);
  ASSERT_NE(edit, nullptr);
  CString shown;
  edit->GetWindowText(shown);
  EXPECT_EQ(shown, CString(u"Old name"));
  Type(u"New name");
  Tap(VK_RETURN);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(dialog.renamedTo, u"New name");
  EXPECT_EQ(dialog.m_names.GetItemText(0, 0), CString(u"New name"));
  EXPECT_TRUE(dialog.IsWindowVisible());  // Enter renamed; it did not press OK
  dialog.DestroyWindow();
}

}  // namespace
