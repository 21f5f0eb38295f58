// The font thread lists the installed faces while the user interface runs;
// the table becomes readable only once the thread has published it.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "FontTable.h"
#include "base/unicode.h"
#include "ThreadFont.h"
#include "kernel/clock.h"

namespace {

const CFontObj* Find(const CMapStringToPtr& map, LPCTSTR face) {
  void* record = nullptr;
  return map.Lookup(face, record) ? static_cast<const CFontObj*>(record) : nullptr;
}

TEST(FontThread, PublishesTheFacesOnceComplete) {
  CFontTable fonts;
  auto* thread = new CThreadFont(&fonts);  // deletes itself when done
  ASSERT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
  thread->SetThreadPriority(THREAD_PRIORITY_NORMAL);
  thread->ResumeThread();
  // The user interface keeps working and looks now and then.
  const CMapStringToPtr* map = nullptr;
  const uint64_t giveUp = PelkoNow() + 60000;
  while ((map = fonts.MapIfReady()) == nullptr && PelkoNow() < giveUp) Sleep(5);
  ASSERT_NE(map, nullptr);
  EXPECT_GT(map->GetCount(), 3);
  // The Windows faces the layer maps are faces of their own, TrueType as what draws them.
  for (LPCTSTR face : {u"MS PGothic", u"MS Gothic", u"MS UI Gothic", u"Arial"}) {
    const CFontObj* record = Find(*map, face);
    ASSERT_NE(record, nullptr) << PelkoUtf16ToUtf8(face);
    EXPECT_TRUE(record->IsTrueType());
  }
}

TEST(FontThread, TheFirstReportOfAFaceDecidesItsMark) {
  CFontTable fonts;
  CThreadFont thread(&fonts);
  thread.m_bAutoDelete = FALSE;
  ENUMLOGFONTEXW reported{};
  std::u16string_view name = u"Pelko Test Face";
  std::copy(name.begin(), name.end(), reported.elfLogFont.lfFaceName);
  CThreadFont::EnumFontProc(&reported.elfLogFont, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&thread));
  CThreadFont::EnumFontProc(&reported.elfLogFont, nullptr, 0, reinterpret_cast<LPARAM>(&thread));
  std::u16string_view other = u"Pelko Bitmap Face";
  ENUMLOGFONTEXW second{};
  std::copy(other.begin(), other.end(), second.elfLogFont.lfFaceName);
  CThreadFont::EnumFontProc(&second.elfLogFont, nullptr, 0, reinterpret_cast<LPARAM>(&thread));
  EXPECT_EQ(fonts.MapIfReady(), nullptr);
  thread.Run();  // here on this thread: the real faces join, then the table is published
  const CMapStringToPtr* map = fonts.MapIfReady();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(Find(*map, u"Pelko Test Face"), nullptr);
  EXPECT_TRUE(Find(*map, u"Pelko Test Face")->IsTrueType());
  ASSERT_NE(Find(*map, u"Pelko Bitmap Face"), nullptr);
  EXPECT_FALSE(Find(*map, u"Pelko Bitmap Face")->IsTrueType());
}

}  // namespace
