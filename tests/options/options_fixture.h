// The fixture of the option sheet's tests: a fresh profile, the stand-in
// main window, a complete font list, and a sheet run with the test's steps.
#pragma once

#include <functional>

#include "FontTable.h"
#include "OptionSheet.h"
#include "options_test_support.h"

namespace options_test {

// The installed faces, listed once for the whole program.
const CFontTable& ReadyFonts();

// Windows path of a native one, as the layer maps drive C:.
CString WinPathOf(const std::string& nativePath);

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a sheet modally; steps run once it is open. The sheet's result.
  INT_PTR RunSheet(COptionSheet& sheet, std::function<void()> steps);
  // Shows page `index` by a click on its tab; its window.
  HWND ShowPage(COptionSheet& sheet, int index);
  HWND Apply(COptionSheet& sheet) const { return ::GetDlgItem(sheet.m_hWnd, 12321); }
  void PressButton(COptionSheet& sheet, int id);

  StandInMainWindow m_main;
};

}  // namespace options_test
