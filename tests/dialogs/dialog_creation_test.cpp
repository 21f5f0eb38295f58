// Dialogs built from the test resources: each control's id, class and place
// in pixels, computed here from the template's numbers and the font's metrics.
#include <cstring>

#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

// Base units of a font as the dialog manager defines them.
SIZE BaseUnits(int pointSize, const char16_t* face) {
  HDC screen = GetDC(nullptr);
  // Points become pixels at 96 dpi, rounded to nearest: 8 points give (768 + 36) / 72 = 11. The
  // negative height asks for the character height, without the internal leading.
  HFONT font = CreateFontW(-(pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                           face);
  HGDIOBJ old = SelectObject(screen, font);
  SIZE extent{};
  GetTextExtentPoint32W(screen, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  // A font still selected into a device context must not be deleted, so the old one goes back
  // first.
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  // 52 letters divided by 26 give twice the average width; adding 1 before halving rounds it. An
  // extent of 338 gives 13, then 14 / 2 = 7.
  return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Converts dialog units to pixels, halves rounded up, for values from 0 on: 121 units at base 6
// are 181.5 pixels, and (726 + 2) / 4 gives 182.
int Px(int units, int base, int per) { return (units * base + per / 2) / per; }

struct Expected {
  int line;
  int id;
  const char16_t* className;
  int x, y, cx, cy;  // dialog units
};
#define ROW(...) Expected{__LINE__, __VA_ARGS__}

// The count catches controls the rows don't name, and the lookup by id catches missing ones. A
// failed ASSERT leaves only this function; the calling test goes on.
void ExpectControls(HWND dialog, SIZE base, const std::vector<Expected>& rows) {
  int count = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++count;
  EXPECT_EQ(count, (int)rows.size());
  for (const Expected& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND c = GetDlgItem(dialog, row.id);
    ASSERT_NE(c, nullptr);
    WCHAR name[64];
    GetClassNameW(c, name, 64);
    EXPECT_EQ(std::u16string(name), std::u16string(row.className));
    RECT r;
    ASSERT_TRUE(PelkoGetWindowRectInParent(c, &r));
    EXPECT_EQ(r.left, Px(row.x, base.cx, 4));
    EXPECT_EQ(r.top, Px(row.y, base.cy, 8));
    // The size is converted on its own, not taken from two converted edges. At base 7, x 41 and
    // width 38 give 72 + 67 = 139, while the edge at 79 units would convert to 138.
    EXPECT_EQ(r.right - r.left, Px(row.cx, base.cx, 4));
    EXPECT_EQ(r.bottom - r.top, Px(row.cy, base.cy, 8));
  }
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class DialogCreation : public DialogTest {};

TEST_F(DialogCreation, ChannelPaneAndCompactWindowFromTheirTemplates) {
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr, nullptr,
                               nullptr, nullptr);
  // "MS Sans Serif" stands for a Japanese gothic here.
  const SIZE sans8 = BaseUnits(8, u"MS PGothic");
  HWND pane = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(193), owner, nullptr, 0);
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(GetWindowLongW(pane, GWL_STYLE) & WS_CHILD);
  RECT client;
  GetClientRect(pane, &client);
  EXPECT_EQ(client.right, Px(121, sans8.cx, 4));
  EXPECT_EQ(client.bottom, Px(154, sans8.cy, 8));
  ExpectControls(pane, sans8,
                 {ROW(1027, u"Button", 2, 2, 38, 12), ROW(1138, u"Button", 41, 2, 38, 12),
                  ROW(1030, u"Button", 80, 2, 38, 12), ROW(1033, u"Static", 2, 16, 117, 136)});
  EXPECT_EQ(GetWindowLongW(GetDlgItem(pane, 1027), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  // DS_SETFONT hands every control the dialog's font.
  EXPECT_EQ(SendDlgItemMessageW(pane, 1033, WM_GETFONT, 0, 0), SendMessageW(pane, WM_GETFONT, 0, 0));
  // Without this check the comparison above would also pass if both sides had no font.
  EXPECT_NE(SendMessageW(pane, WM_GETFONT, 0, 0), 0);

  const SIZE system10 = BaseUnits(10, u"MS PGothic");
  HWND compact = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(427), owner, nullptr, 0);
  ASSERT_NE(compact, nullptr);
  // The popup has the window as its owner, whereas the pane above, with WS_CHILD, has it as its
  // parent.
  EXPECT_EQ(GetWindow(compact, GW_OWNER), owner);
  ExpectControls(compact, system10, {ROW(1009, u"Button", 175, 2, 10, 10)});
  // A popup's template place is relative to its owner's client area.
  RECT placed;
  GetWindowRect(compact, &placed);
  // The owner is a popup without border or caption, so its client area starts at its own corner,
  // 100, 100.
  EXPECT_EQ(placed.left, 100);
  EXPECT_EQ(placed.top, 100);
}

TEST_F(DialogCreation, CustomControlClassesAndCopiesOfTheDialogClass) {
  WNDCLASSW grid{};
  grid.lpfnWndProc = PlainProc;
  grid.lpszClassName = u"CMultilineList";
  // The template names this class, so it must be registered before the dialog is made, or its
  // controls can't be created.
  ASSERT_NE(RegisterClassW(&grid), 0);
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  HWND page = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(429), owner, nullptr, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(IsWindowEnabled(page));
  EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  ExpectControls(page, BaseUnits(8, u"MS PGothic"),
                 {ROW(1136, u"CMultilineList", 0, 0, 103, 73), ROW(1137, u"CMultilineList", 0, 74, 103, 73)});
  // Destroying the owner takes the owned page and its controls along; a class can't be
  // unregistered while windows of it exist.
  DestroyWindow(owner);
  UnregisterClassW(u"CMultilineList", nullptr);

  // A copy of "#32770" under a new name still makes dialogs.
  WNDCLASSW copy{};
  // Fills in the dialog class's procedure and extra bytes, so the copy differs in its name only.
  ASSERT_TRUE(GetClassInfoW(nullptr, u"#32770", &copy));
  EXPECT_EQ(copy.cbWndExtra, DLGWINDOWEXTRA);
  copy.lpszClassName = u"Pelko_1Seg_Search";
  ASSERT_NE(RegisterClassW(&copy), 0);
  HWND keys = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_KEYS), nullptr, nullptr, 0);
  ASSERT_NE(keys, nullptr);
  // The low word is the default button's id; DC_HASDEFID in the high word says that there is one.
  EXPECT_EQ(SendMessageW(keys, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  DestroyWindow(keys);
  UnregisterClassW(u"Pelko_1Seg_Search", nullptr);
}

TEST_F(DialogCreation, ResourceCutShortFailsWithoutReadingPastIt) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_LOOKS), MAKEINTRESOURCEW(5));
  ASSERT_NE(found, nullptr);
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  const DWORD size = SizeofResource(nullptr, found);
  // The cuts leave nothing, part of the header, half the template, and all but its last byte.
  for (DWORD cut : {0u, 10u, size / 2, size - 1}) {
    // A copy that ends exactly where the cut is, so a read past it would be caught by the sanitizer.
    std::vector<uint8_t> shortened(data, data + cut);
    // Cleared so that an error left by an earlier call can't satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(PelkoCreateDialogFromTemplate(nullptr, shortened.data(), shortened.size(), nullptr, nullptr, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(9999), nullptr, RecordingDialogProc, 0), -1);
}

TEST_F(DialogCreation, MapDialogRectUsesTheDialogsFont) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_KEYS), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  const SIZE base = BaseUnits(9, u"MS PGothic");
  // Multiples of 4 across and 8 down convert without rounding: 40 units are exactly 10 base
  // widths, 16 are 2 base heights.
  RECT r{4, 8, 40, 16};
  ASSERT_TRUE(MapDialogRect(dialog, &r));
  EXPECT_EQ(r.left, base.cx);
  EXPECT_EQ(r.top, base.cy);
  EXPECT_EQ(r.right, 10 * base.cx);
  EXPECT_EQ(r.bottom, 2 * base.cy);
  RECT notDialog{0, 0, 4, 8};
  // A button has no dialog base units to convert with, so the call must fail.
  EXPECT_FALSE(MapDialogRect(GetDlgItem(dialog, IDOK), &notDialog));
}

}  // namespace
