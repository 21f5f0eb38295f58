// The colour dialog through its policy: the initial colour and the custom
// colours it is shown, what OK and Cancel leave in the record, the basic
// colours, and CColorDialog around it.
#include <afxwin.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <string>

#include "commdlg/choose_color_dialog.h"
#include "mfc/colordialog.h"

namespace {

class ChooseColorDialog : public ::testing::Test {
 protected:
  void TearDown() override { PelkoSetChooseColorPolicy(nullptr); }
};

TEST_F(ChooseColorDialog, OkSetsTheColourAndCancelLeavesTheRecord) {
  COLORREF custom[16] = {};
  custom[3] = RGB(1, 2, 3);
  CHOOSECOLORW cc{sizeof cc};
  cc.rgbResult = RGB(0, 255, 255);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  PelkoChooseColorRecord seen{};
  PelkoSetChooseColorPolicy([&](const PelkoChooseColorRecord& dialog) {
    seen = dialog;
    PelkoChooseColorAnswer answer{true, PelkoBasicColors()[8]};
    answer.setCustom = true;
    answer.custom = dialog.custom;
    answer.custom[0] = RGB(9, 9, 9);
    return answer;
  });
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(seen.initial, RGB(0, 255, 255));
  EXPECT_EQ(seen.custom[3], RGB(1, 2, 3));
  EXPECT_EQ(seen.flags, (DWORD)(CC_RGBINIT | CC_FULLOPEN));
  EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
  EXPECT_EQ(custom[0], RGB(9, 9, 9));
  EXPECT_EQ(custom[3], RGB(1, 2, 3));

  // Without CC_RGBINIT the dialog starts on black.
  cc.Flags = 0;
  cc.rgbResult = RGB(7, 7, 7);
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(seen.initial, RGB(0, 0, 0));

  PelkoSetChooseColorPolicy(nullptr);
  cc.rgbResult = RGB(5, 5, 5);
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(5, 5, 5));

  cc.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);
  cc.lStructSize = 4;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

TEST_F(ChooseColorDialog, FortyEightBasicColoursFromPinkToWhite) {
  const auto& basic = PelkoBasicColors();
  EXPECT_EQ(basic.size(), 48u);
  EXPECT_EQ(basic.front(), RGB(255, 128, 128));
  EXPECT_EQ(basic[40], RGB(0, 0, 0));
  EXPECT_EQ(basic.back(), RGB(255, 255, 255));
}

TEST_F(ChooseColorDialog, ColorDialogRunsItAndKeepsTheCustomColours) {
  PelkoSetChooseColorPolicy([](const PelkoChooseColorRecord& dialog) {
    PelkoChooseColorAnswer answer{true, dialog.initial == RGB(0, 255, 255) ? RGB(10, 10, 10) : RGB(20, 20, 20)};
    answer.setCustom = true;
    answer.custom = dialog.custom;
    answer.custom[15] = RGB(1, 1, 1);
    return answer;
  });
  CColorDialog dialog(RGB(0, 255, 255));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetColor(), RGB(10, 10, 10));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[15], RGB(1, 1, 1));
  CColorDialog another;  // the custom colours are still there for the next one
  PelkoChooseColorRecord seen{};
  PelkoSetChooseColorPolicy([&](const PelkoChooseColorRecord& d) {
    seen = d;
    return PelkoChooseColorAnswer{};
  });
  EXPECT_EQ(another.DoModal(), IDCANCEL);
  EXPECT_EQ(seen.custom[15], RGB(1, 1, 1));
}

// A CColorDialog of the program's own: bound to the window while it is open,
// its OnInitDialog and message map take part, OK still reaches the dialog.
class CBoundColorDialog : public CColorDialog {
 public:
  using CColorDialog::CColorDialog;
  HWND windowAtInit = nullptr;
  std::u16string titleAtInit;
  int oks = 0;
  int pings = 0;

 protected:
  BOOL OnInitDialog() override {
    windowAtInit = m_hWnd;
    CString title;
    GetWindowText(title);
    titleAtInit = (LPCTSTR)title;
    PostMessage(WM_APP + 5);
    return CColorDialog::OnInitDialog();
  }
  LRESULT OnPing(WPARAM, LPARAM) {
    ++pings;
    PostMessage(WM_COMMAND, IDOK);
    return 0;
  }
  void OnOK() override {
    ++oks;
    CColorDialog::OnOK();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBoundColorDialog, CColorDialog)
  ON_MESSAGE(WM_APP + 5, OnPing)
END_MESSAGE_MAP()

TEST_F(ChooseColorDialog, TheObjectIsBoundToTheWindowWhileItIsOpen) {
  // The policy plays a person at the real window.
  PelkoSetChooseColorPolicy([](const PelkoChooseColorRecord& record) { return PelkoRunChooseColorDialog(record); });
  CBoundColorDialog dialog(RGB(0, 128, 255));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_NE(dialog.windowAtInit, nullptr);
  EXPECT_EQ(dialog.titleAtInit, u"色の設定");
  EXPECT_EQ(dialog.pings, 1);
  EXPECT_EQ(dialog.oks, 1);
  EXPECT_EQ(dialog.GetColor(), RGB(0, 128, 255));  // what the window answered
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(dialog.windowAtInit));
  EXPECT_TRUE(CWnd::FromHandlePermanent(dialog.windowAtInit) == nullptr);
}

}  // namespace
