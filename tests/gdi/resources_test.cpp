// The player's compiled resources: strings, menu 131 and accelerator table
// 128 read back through the resource functions with their texts intact.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The returned length leaves out the terminator and is 0 for a missing id, so the string is built
// from the count and comes out empty in that case. A text of more than 299 characters would be
// cut.
std::u16string LoadText(UINT id) {
  WCHAR buffer[300];
  const int length = LoadStringW(nullptr, id, buffer, 300);
  return std::u16string(buffer, length);
}

TEST(Resources, StringTableKeepsJapaneseTextsBlanksAndEscapes) {
  EXPECT_EQ(LoadText(57344), u"Pelko");
  EXPECT_EQ(LoadText(61375), u"MS PGothic");
  EXPECT_EQ(LoadText(159), u" ミュート ");
  EXPECT_EQ(LoadText(61289), u"%1秒次へ\tCtrl+Left");
  EXPECT_EQ(LoadText(61409), u"녹음중");
  EXPECT_NE(LoadText(61328).find(u"。\nサイト"), std::u16string::npos);  // a real line break

  // A short buffer gets a terminated prefix; a missing id gives 0 and "".
  WCHAR small[4];
  // Four slots hold three characters and the terminator, and the count returned is that of the
  // characters copied.
  EXPECT_EQ(LoadStringW(nullptr, 57344, small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"Pel");
  // The marker shows that a failed load writes the terminator itself and does not leave the buffer
  // as it was.
  small[0] = u'x';
  EXPECT_EQ(LoadStringW(nullptr, 60000, small, 4), 0);
  EXPECT_EQ(small[0], 0);

  // bufferMax 0 answers a pointer to the text in the resource.
  const WCHAR* direct = nullptr;
  // With size 0 the buffer argument is really the address of a pointer. The text in the resource
  // need not end in a null, so the returned length has to bound it.
  EXPECT_EQ(LoadStringW(nullptr, 57344, reinterpret_cast<LPWSTR>(&direct), 0), 5);
  EXPECT_EQ(std::u16string(direct, 5), u"Pelko");
}

TEST(Resources, Menu131HasTheContextMenuInOrder) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(131), RT_MENU);
  ASSERT_NE(found, nullptr);
  const void* data = LockResource(LoadResource(nullptr, found));
  std::vector<PelkoMenuTemplateItem> top;
  ASSERT_TRUE(PelkoReadMenuTemplate(data, SizeofResource(nullptr, found), top));
  // The template has a single top entry, and the context menu proper is the popup below it.
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].text, u"menu");
  const std::vector<PelkoMenuTemplateItem>& items = top[0].items;
  ASSERT_EQ(items.size(), 24u);  // positions 0..23, separators counted
  EXPECT_EQ(items[0].text, u"開ける");
  ASSERT_EQ(items[0].items.size(), 3u);
  EXPECT_EQ(items[0].items[0].text, u"TVチャンネル");
  // This command sits two popups deep, which checks that nested levels are read into their own
  // parents.
  EXPECT_EQ(items[0].items[0].items[0].id, 40700u);
  EXPECT_EQ(items[1].text, u"閉じる\tF4");
  EXPECT_TRUE(items[2].separator);
  EXPECT_EQ(items[3].id, 32975u);
  EXPECT_EQ(items[3].flags & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(items[8].items.size(), 11u);
  EXPECT_EQ(items[9].items[4].text, u"4 : 3 画面モード\tCtrl+F6");
  EXPECT_EQ(items[10].items[0].items[2].id, 32983u);
  EXPECT_EQ(items[10].items[2].flags & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // Masking with both bits and comparing with both proves that each is set; a plain test for
  // non-zero would pass with one.
  EXPECT_EQ(items[14].flags & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED | MF_GRAYED));
  EXPECT_EQ(items[15].flags & (MF_CHECKED | MF_DISABLED), static_cast<UINT>(MF_CHECKED | MF_DISABLED));
  EXPECT_EQ(items[21].text, u"about Pelko...");
  EXPECT_EQ(items[23].text, u"終了\tAlt+F4");
  EXPECT_EQ(items[23].id, 57665u);

  // Truncated templates are refused rather than over-read.
  std::vector<PelkoMenuTemplateItem> none;
  EXPECT_FALSE(PelkoReadMenuTemplate(data, 20, none));
}

TEST(Resources, Accelerators128CarryTheKeysOfTheCommandTable) {
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(128));
  ASSERT_NE(table, nullptr);
  // A null destination only asks for the number of entries, which sizes the vector for the second
  // call.
  const int count = CopyAcceleratorTableW(table, nullptr, 0);
  std::vector<ACCEL> keys(count);
  ASSERT_EQ(CopyAcceleratorTableW(table, keys.data(), count), count);
  // Modifiers must match exactly, so Ctrl+O would not be found under Ctrl+Shift+O. FVIRTKEY is
  // left out of the comparison and checked separately below. Commands are 16-bit unsigned values,
  // so -1 cannot be mistaken for one.
  auto find = [&](BYTE modifiers, WORD key) -> int {
    for (const ACCEL& a : keys)
      if ((a.fVirt & (FCONTROL | FALT | FSHIFT)) == modifiers && a.key == key) return a.cmd;
    return -1;
  };
  struct Case { BYTE modifiers; WORD key; int cmd; } cases[] = {
      {0, 0x20, 32842},                      // Space
      {FCONTROL, 'O', 32823},
      {FCONTROL, '0', 40709},
      {FCONTROL | FALT, '2', 32773},
      {FALT, 0x0D, 32775},                   // Alt+Enter
      {FCONTROL, 0x0D, 32963},
      {FCONTROL | FALT | FSHIFT, 'A', 32845},
      {FALT, 'X', 57665},
      {0, 0x22, 32835},                      // PageDown
      {FALT, '0', 40759},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.modifiers, c.key), c.cmd) << c.key;
  // With FVIRTKEY set, key is a virtual-key code and not a character, which the lookups above
  // depend on.
  for (const ACCEL& a : keys) EXPECT_TRUE(a.fVirt & FVIRTKEY);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // The first call ended the handle, so a second one fails.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST(Resources, MissingResourcesReportWhatWasMissing) {
  // The error is cleared so that the code read next can only come from the lookup.
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(999), RT_MENU), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // Menus exist but none has id 999, so the name was missing above; here no resource has the type
  // at all, which gives the other error.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), u"JPEG"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // A name of "#" and decimal digits means the same as the numeric id.
  EXPECT_NE(FindResourceW(nullptr, u"#131", RT_MENU), nullptr);
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_VERSION), nullptr);
}

}  // namespace
