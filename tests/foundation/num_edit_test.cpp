// The number edit as the user types into it, and its spin button.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "NumEdit.h"
#include "NumSpinCtrl.h"
#include "user/input_injection.h"

namespace {

// Handles what is queued and returns without waiting for more. Injected text reaches the edit only
// when this runs.
void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

class NumEditTest : public ::testing::Test {
 protected:
  CWnd parent;
  CNumEdit edit;

  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 200, 200, 200, 100, nullptr,
                                nullptr));
    ::SetForegroundWindow(parent.m_hWnd);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 34), &parent, 100));
    // Injected keys go to the window with the focus, so Type() depends on this.
    edit.SetFocus();
    // The history outlives a single test; without this, boxes from an earlier one would be counted
    // here.
    PelkoClearMessageBoxHistory();
  }
  void TearDown() override {
    edit.DestroyWindow();
    parent.DestroyWindow();
    Pump();
  }

  CString Text() const {
    CString text;
    edit.GetWindowText(text);
    return text;
  }
  // Types at the end of the text.
  void Type(LPCWSTR typed) {
    const int end = ::GetWindowTextLengthW(edit.m_hWnd);
    // Puts the caret at the end and drops any selection. After a refused key the whole text is
    // selected, and the next character would replace it instead of following it.
    edit.SetSel(end, end);
    PelkoInjectText(typed);
    Pump();
  }
};

TEST_F(NumEditTest, TypingKeepsAValidNumber) {
  struct Row {
    LPCWSTR typed;
    LPCWSTR shown;
    bool allSelected;
    int line;
  };
  const Row typing[] = {
      {u"3", u"12", true, __LINE__},    // 123 is out of 1 to 50: 12 again, all selected
      {u"a", u"12", true, __LINE__},    // not a number
      {u" ", u"12", false, __LINE__},   // spaces are ignored
      {u"3xy", u"12", true, __LINE__},  // what follows a wrong character is dropped too
      {u".5", u"12.5", false, __LINE__},
  };
  for (const Row& row : typing) {
    SCOPED_TRACE(row.line);
    edit.SetRange(1, 50);
    // Each row starts again from 12, since the row before may have left another text, a selection
    // or more decimals.
    edit.SetValue(12);
    ASSERT_EQ(Text(), CString(u"12"));
    Type(row.typed);
    EXPECT_EQ(Text(), CString(row.shown));
    int start = -1, end = -1;
    edit.GetSel(start, end);
    // Rows with false leave the selection unchecked; they do not claim that nothing is selected.
    if (row.allSelected) {
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, Text().GetLength());
    }
  }
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());  // errors are told only when asked
}

TEST_F(NumEditTest, ALoneSignIsAcceptedWhileTypingAndReadsAsTheMinimum) {
  edit.SetRange(-5, 50);
  edit.SetWindowText(u"");
  Type(u"-");
  EXPECT_EQ(Text(), CString(u"-"));
  EXPECT_EQ(edit.IsValid(), CNumEdit::kLoneSign);
  // A sign alone has no value of its own, so the low end of the range, here -5, is returned.
  EXPECT_EQ(edit.GetValue(), -5.0f);
}

TEST_F(NumEditTest, LeadingDigitsAndDecimalsThatOnlyGrow) {
  edit.SetRange(0, 50);
  edit.SetValue(5);
  EXPECT_EQ(Text(), CString(u"05"));
  edit.SetWindowText(u"");
  // The typed text also sets the format of later values: one digit before the point and one after,
  // so 3 shows as 3.0 and no longer as 03.
  Type(u"2.5");
  EXPECT_EQ(Text(), CString(u"2.5"));
  edit.SetValue(3);
  EXPECT_EQ(Text(), CString(u"3.0"));
  // A value out of range is refused, not clamped, and the text stays. StepBy differs: 3 - 10 = -7
  // becomes 0.
  EXPECT_FALSE(edit.SetValue(51));
  EXPECT_EQ(Text(), CString(u"3.0"));
  edit.StepBy(-10);  // kept at the minimum
  EXPECT_EQ(Text(), CString(u"0.0"));
  edit.SetStep(2.5f);
  // The argument counts steps, not units: 0 + 3 * 2.5 = 7.5.
  edit.StepBy(3);
  EXPECT_EQ(Text(), CString(u"7.5"));
}

TEST_F(NumEditTest, TextsAndTheErrorsToldForThem) {
  edit.SetRange(1, 2000);
  struct Row {
    LPCWSTR text;
    int validity;
    int line;
  };
  const Row rows[] = {
      {u"12", CNumEdit::kValid, __LINE__},       {u"1e3", CNumEdit::kValid, __LINE__},
      {u"12abc", CNumEdit::kNotANumber, __LINE__}, {u"", CNumEdit::kNotANumber, __LINE__},
      {u"+", CNumEdit::kLoneSign, __LINE__},     {u"2001", CNumEdit::kOutOfRange, __LINE__},
      {u"0.5", CNumEdit::kOutOfRange, __LINE__},
  };
  // 1e3 passes because exponents are read, giving 1000, inside 1 to 2000; 0.5 is a number but lies
  // below 1.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(edit.IsValidText(row.text), row.validity);
  }
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());
  edit.SetShowErrors(1);
  edit.IsValidText(u"2001");
  edit.IsValidText(u"x");
  edit.IsValidText(u"-");
  const auto boxes = PelkoMessageBoxHistory();
  // Three bad texts give two boxes: a lone sign is reported by the return value only, as it may be
  // the start of a number.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Given value is out of range.\n");
  EXPECT_EQ(boxes[0].type & MB_ICONERROR, (UINT)MB_ICONERROR);
  EXPECT_EQ(boxes[1].text, u"Characters must be a number.\n");
}

TEST_F(NumEditTest, TheSpinButtonStepsItsBuddy) {
  CNumSpinCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(110, 10, 126, 34), &parent, 101));
  spin.SetBuddyEdit(&edit);
  EXPECT_EQ(Text(), CString(u"00"));
  spin.SetRange(1, 50);
  spin.SetValue(10);
  EXPECT_EQ(Text(), CString(u"10"));
  // The position rests at 500 whatever the value is; only the change in a notification counts.
  EXPECT_EQ(spin.GetPos(), 500);
  // Position 500 with a change of 3, as an up-down control reports it before moving: 10 + 3 = 13.
  NMUPDOWN change{{spin.m_hWnd, 101, UDN_DELTAPOS}, 500, 3};
  parent.SendMessage(WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(Text(), CString(u"13"));
  change = NMUPDOWN{{spin.m_hWnd, 101, UDN_DELTAPOS}, 998, 3};  // near the end: back to the middle
  parent.SendMessage(WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&change));
  // The handler writes the new position into the structure it was sent. The step itself is not
  // lost by this: 13 + 3 = 16.
  EXPECT_EQ(change.iPos, 500);
  EXPECT_EQ(Text(), CString(u"16"));
  EXPECT_EQ(spin.GetValue(), 16.0f);
}

}  // namespace
