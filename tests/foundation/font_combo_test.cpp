// The font list box: the faces in alphabetical order whatever their case,
// and the double line that closes a group of items.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>
#include <vector>

#include "FontCombo.h"

namespace {

// The map holds bare pointers to the objects that `records` owns. Each object has its own
// allocation, so its address stays the same when the vector grows.
class FontComboTest : public ::testing::Test {
 protected:
  CWnd parent;
  CFontCombo combo;
  CMapStringToPtr map;
  std::vector<std::unique_ptr<CFontObj>> records;

  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 200, 200, 300, 200, nullptr,
                                nullptr));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(10, 10, 210, 150), &parent, 100));
  }
  // The child window goes before its parent.
  void TearDown() override {
    combo.DestroyWindow();
    parent.DestroyWindow();
  }
  void Add(LPCTSTR face, bool trueType) {
    records.push_back(std::make_unique<CFontObj>(trueType ? CFontObj::kTrueType : 0));
    map.SetAt(face, records.back().get());
  }
  std::vector<CString> Items() const {
    std::vector<CString> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      items.push_back(text);
    }
    return items;
  }
};

TEST_F(FontComboTest, FacesInAlphabeticalOrderWhateverTheirCase) {
  // A null map has to leave the list empty.
  combo.SetFontMap(nullptr);
  EXPECT_EQ(combo.GetCount(), 0);
  Add(u"Arial", true);
  Add(u"MS Gothic", true);
  // Comparing bare character codes would put this face last, as 'a' (0x61) comes after 'M' (0x4D).
  // The style given to Create has no CBS_SORT either.
  Add(u"arial black", false);
  combo.SetFontMap(&map);
  EXPECT_EQ(Items(), (std::vector<CString>{u"Arial", u"arial black", u"MS Gothic"}));
}

TEST_F(FontComboTest, ADoubleLineUnderTheLastItemWithData) {
  for (LPCTSTR face : {u"A", u"B", u"C", u"D"}) combo.AddString(face);
  // Items 0 and 1 form the group, so the double line belongs under item 1, the last one whose data
  // is not zero.
  const DWORD_PTR data[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) combo.SetItemData(i, data[i]);

  constexpr int kRow = 24, kWidth = 200;
  CClientDC screen(&parent);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, kWidth, 4 * kRow);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.SetBkColor(RGB(255, 255, 255));
  TEXTMETRICW metrics{};
  dc.GetTextMetrics(&metrics);
  // The second line lies at tmHeight + 2 and has to fall inside the 24-pixel row, or it would be
  // looked for in the next item.
  ASSERT_LT(metrics.tmHeight + 2, kRow);
  for (int i = 0; i < 4; ++i) {
    // Drawing into a memory bitmap through a hand-made request keeps the pixels independent of
    // what is on screen.
    DRAWITEMSTRUCT item{ODT_COMBOBOX, 100, (UINT)i, ODA_DRAWENTIRE, 0, combo.m_hWnd, dc.GetSafeHdc(),
                        RECT{0, i * kRow, kWidth, (i + 1) * kRow}, data[i]};
    combo.DrawItem(&item);
  }
  // Lines from the left to the right edge, right of any text.
  auto lineAt = [&](int y) { return dc.GetPixel(kWidth - 3, y) == RGB(0, 0, 0); };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // With a text height of 16, item 1 starts at 24 and has its lines at 40 and 42, with row 41
    // clear between them.
    const int top = i * kRow + metrics.tmHeight;
    EXPECT_EQ(lineAt(top), i == 1);
    EXPECT_FALSE(lineAt(top + 1));
    EXPECT_EQ(lineAt(top + 2), i == 1);
  }
  // A bitmap must not be selected in a device context when it is deleted.
  dc.SelectObject(old);
}

}  // namespace
