// The sheet itself: the page it opens on, the engraved title, and each
// page's looks: controls inside the page without overlaps, texts that fit,
// and a picture of each page left for a person to look at.
#include <algorithm>
#include <filesystem>
#include <string>

#include "OptionsResource.h"
#include "display/framebuffer.h"
#include "options_fixture.h"

using namespace options_test;

namespace {

class OptionSheetLooks : public OptionsTest {};

TEST_F(OptionSheetLooks, ClosingOnTheThirdTabReopensOnIt) {
  COptionSheet first(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(first, [&] {
    EXPECT_EQ(first.GetActiveIndex(), 0);
    ShowPage(first, 2);
  });
  EXPECT_EQ(StoredValue("Settings\\general", "active_page"), "2");
  COptionSheet second(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(second, [&] {
    EXPECT_EQ(second.GetActiveIndex(), 2);
    EXPECT_EQ(second.m_pageMain.m_hWnd, nullptr);  // only the page shown is made
  });
}

struct Ink {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
  void Add(int x, int y) {
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    ++count;
  }
};

int Brightness(DWORD rgb) { return (int)((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3; }

// The pixels of the title's place, between the tabs' left edge and OK,
// lighter and darker than the face colour.
void MeasureTitle(COptionSheet& sheet, Ink& light, Ink& dark) {
  RECT tabs, ok;
  GetWindowRect(sheet.GetTabControl()->m_hWnd, &tabs);
  GetWindowRect(GetDlgItem(sheet.m_hWnd, IDOK), &ok);
  POINT from{tabs.left, ok.top}, to{ok.left, ok.bottom};
  ScreenToClient(sheet.m_hWnd, &from);
  ScreenToClient(sheet.m_hWnd, &to);
  const int face = Brightness(GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
  for (int y = from.y; y < to.y; ++y)
    for (int x = from.x; x < to.x; ++x) {
      const int b = Brightness(PixelAt(sheet.m_hWnd, x, y));
      if (b > face + 4) light.Add(x, y);
      if (b < face - 24) dark.Add(x, y);
    }
}

TEST_F(OptionSheetLooks, TheTitleIsEngravedInTwoColoursOnePixelApartAndAnEmptyOneIsNotPainted) {
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    EXPECT_EQ(sheet.m_strTitle, CString(u"Pelko"));
    RunQueue();
    Ink light, dark;
    MeasureTitle(sheet, light, dark);
    ASSERT_GT(dark.count, 20);
    ASSERT_GT(light.count, 5);
    // The highlight copy lies one pixel right and below the shadow copy,
    // whose last column and row it shows beyond.
    EXPECT_EQ(light.right, dark.right + 1);
    EXPECT_EQ(light.bottom, dark.bottom + 1);
    EXPECT_GE(light.left, dark.left + 1);
    const std::string picture = (std::filesystem::temp_directory_path() / "options-sheet-title.png").string();
    PelkoSaveWindowImage(sheet.m_hWnd, PelkoUtf8ToUtf16(picture).c_str());

    sheet.m_strTitle.Empty();
    sheet.Invalidate();
    RunQueue();
    Ink noLight, noDark;
    MeasureTitle(sheet, noLight, noDark);
    EXPECT_EQ(noLight.count + noDark.count, 0);
  });
}

// Every visible control (and each swatch) inside the page, none on top of
// another but for the group boxes, and the texts within their controls.
void ExpectTidyPage(HWND page) {
  RECT pageRect;
  GetClientRect(page, &pageRect);
  struct Item {
    int id;
    RECT r;
    bool group;
    std::u16string text;
  };
  std::vector<Item> items;
  for (HWND c = GetWindow(page, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    WCHAR className[64] = {};
    GetClassNameW(c, className, 64);
    const std::u16string kind = className;
    const LONG style = GetWindowLongW(c, GWL_STYLE);
    const bool swatch = kind == u"Static" && !(style & WS_VISIBLE) && WindowText(c).empty();
    if (!(style & WS_VISIBLE) && !swatch) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, page, (POINT*)&r, 2);
    const bool group = kind == u"Button" && (style & 0xF) == BS_GROUPBOX;
    items.push_back(Item{GetDlgCtrlID(c), r, group, WindowText(c)});
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= pageRect.right && r.bottom <= pageRect.bottom)
        << "control " << GetDlgCtrlID(c) << " leaves the page";
    if (kind != u"Button" && kind != u"Static") continue;
    const std::u16string text = WindowText(c);
    if (text.empty()) continue;
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(c, WM_GETFONT, 0, 0));
    RECT need{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), (int)text.size(), &need, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    const int kind3 = style & 0xF;
    const int box = (kind == u"Button" && (kind3 == BS_AUTOCHECKBOX || kind3 == BS_AUTORADIOBUTTON)) ? 16 : 0;
    EXPECT_LE(need.right + box, r.right - r.left) << "text of control " << GetDlgCtrlID(c) << " does not fit: \""
                                                  << PelkoUtf16ToUtf8(text) << "\"";
    EXPECT_LE(need.bottom, r.bottom - r.top + 2) << "text of control " << GetDlgCtrlID(c) << " is too tall";
  }
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (items[i].group || items[j].group) continue;
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &items[i].r, &items[j].r))
          << "controls " << items[i].id << " \"" << PelkoUtf16ToUtf8(items[i].text) << "\" and " << items[j].id << " \""
          << PelkoUtf16ToUtf8(items[j].text) << "\" overlap";
    }
}

TEST_F(OptionSheetLooks, EachPageIsTidyAndLeavesItsPicture) {
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    const char* names[] = {"general", "osd", "video", "system"};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(names[i]);
      HWND page = ShowPage(sheet, i);
      RunQueue();
      ExpectTidyPage(page);
      const std::string picture =
          (std::filesystem::temp_directory_path() / (std::string("options-page-") + names[i] + ".png")).string();
      EXPECT_TRUE(PelkoSaveWindowImage(sheet.m_hWnd, PelkoUtf8ToUtf16(picture).c_str()));
    }
    // The OSD page's swatches: the text colour and the outline colour, framed in white.
    HWND osd = ShowPage(sheet, 1);
    RunQueue();
    for (auto [id, color] : {std::pair{IDC_OSD_FONT_COLOR, 0xFFFF00u}, std::pair{IDC_OSD_OUTLINE_COLOR, 0x000000u}}) {
      RECT r;
      GetWindowRect(Control(osd, id), &r);
      MapWindowPoints(nullptr, osd, (POINT*)&r, 2);
      EXPECT_EQ(PixelAt(osd, (r.left + r.right) / 2, (r.top + r.bottom) / 2), color) << id;
      EXPECT_EQ(PixelAt(osd, r.left, r.top), 0xFFFFFFu) << id;
      EXPECT_EQ(PixelAt(osd, r.right - 1, r.bottom - 1), 0xFFFFFFu) << id;
    }
  });
}

}  // namespace
