// The colour dialog through its policy: the initial colour and the custom
// colours it is shown, what OK and Cancel leave in the record, the basic
// colours, and CColorDialog around it.
#include <afxwin.h>
#include <commdlg.h>
#include <gtest/gtest.h>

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

}  // namespace
