// The OSD page opened while the font thread is still listing the faces: it
// waits for the complete list and then shows the stored face; until then
// OK keeps the stored face rather than an empty one. Small enough for the
// ThreadSanitizer pass.
#include <chrono>
#include <thread>

#include "OptionsResource.h"
#include "ThreadFont.h"
#include "options_fixture.h"

using namespace options_test;

namespace {

class OptionFontList : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 1);
  }
};

bool RunQueueUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    RunQueue();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(OptionFontList, APageOpenedWhileTheFacesAreListedShowsThemOnceTheListIsComplete) {
  CFontTable fonts;
  auto* lister = new CThreadFont(&fonts);  // deletes itself when done
  ASSERT_TRUE(lister->CreateThread(CREATE_SUSPENDED));
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &fonts);
  RunSheet(sheet, [&] {
    HWND page = sheet.m_pageOSD.m_hWnd;
    HWND combo = Control(page, IDC_OSD_FONT);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    lister->ResumeThread();
    ASSERT_TRUE(RunQueueUntil([&] { return SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0; }));
    EXPECT_EQ(Shown(page, IDC_OSD_FONT), "MS PGothic");
    PressButton(sheet, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\osd", "font_face"), "MS PGothic");
}

TEST_F(OptionFontList, OkBeforeTheListIsCompleteKeepsTheStoredFace) {
  OptionsApp().WriteProfileString(u"Settings\\osd", u"font_face", u"Arial");
  CFontTable neverListed;
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &neverListed);
  RunSheet(sheet, [&] {
    EXPECT_EQ(Shown(sheet.m_pageOSD.m_hWnd, IDC_OSD_FONT), "<none>");
    PressButton(sheet, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\osd", "font_face"), "Arial");
}

}  // namespace
