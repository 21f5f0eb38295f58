// Message boxes answer by policy and are recorded.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(MessageBox, DefaultPolicyPressesTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONHAND, IDOK},        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},   {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_RETRYCANCEL, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
  };
  PelkoSetMessageBoxPolicy(nullptr);
  for (auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBox, PolicyAnswersAndHistoryRecords) {
  PelkoClearMessageBoxHistory();
  PelkoSetMessageBoxPolicy([](const PelkoMessageBoxRecord& box) { return box.text == u"Stop?" ? IDNO : IDOK; });
  EXPECT_EQ(MessageBoxW(nullptr, u"Stop?", u"Pelko", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Fail to get Lock.", u"ZVN", MB_OK), IDOK);
  auto history = PelkoMessageBoxHistory();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].caption, u"Pelko");
  EXPECT_EQ(history[0].answer, IDNO);
  EXPECT_EQ(history[1].text, u"Fail to get Lock.");
  EXPECT_EQ(history[1].caption, u"ZVN");
  PelkoSetMessageBoxPolicy(nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, 0x0F), 0);  // no such box type
}

}  // namespace
