// Every setting of the four pages driven through its control: what the page
// shows on a fresh profile, the change the user makes, and what OK leaves in
// the registry file; and stored values the pages cannot show.
#include <functional>
#include <string>

#include "OptionsResource.h"
#include "commdlg/choose_color.h"
#include "options_fixture.h"
#include "scratch_folder.h"
#include "shell/browsefolder.h"

using namespace options_test;

namespace {

// The colour a swatch shows, as a COLORREF.
std::string SwatchShown(HWND page, int id) {
  // GetWindowRect answers in screen coordinates and PixelAt is given page client coordinates, so
  // the centre is converted in between. Sampling the middle keeps clear of the swatch's border.
  RECT r;
  GetWindowRect(Control(page, id), &r);
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(page, &centre);
  const DWORD rgb = PixelAt(page, centre.x, centre.y);
  // The pixel comes as 0xRRGGBB while a COLORREF holds red in its low byte, so the channels are
  // taken apart and put together again. A yellow pixel 0xFFFF00 becomes 0x00FFFF and reads
  // "65535", the form in which the registry value is compared.
  return std::to_string(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
}

std::string Number(long long value) { return std::to_string(value); }

// One setting, taken through its whole life: the text expected at first, the user's action, and
// the text expected in the registry after OK. For a swatch, both texts are decimal COLORREFs,
// because SwatchShown reports that form.
struct Row {
  // The checks sit in loops, so a failure's own line would be the same for every row; this one
  // tells which row it was.
  int line;
  int page;
  int shownId;  // the control that shows the value
  bool swatch;  // shownId is a colour swatch
  const char* section;
  const char* key;
  std::string shown;  // on a fresh profile
  // Runs while the sheet is open, with the window of the row's page, after the shown value has
  // been checked.
  std::function<void(HWND page)> change;
  // For a swatch this is also what it must show right after the change, before OK.
  std::string stored;
};
#define ROW(...) Row{__LINE__, __VA_ARGS__}

// The three channels of each colour differ, so swapping red and blue cannot go unnoticed:
// RGB(0x12, 0x34, 0x56) is 0x563412, stored as 5649426.
constexpr COLORREF kPickedFontColor = RGB(0x12, 0x34, 0x56);
constexpr COLORREF kPickedOutlineColor = RGB(0xAB, 0xCD, 0xEF);

class OptionSettings : public OptionsTest {};

TEST_F(OptionSettings, EverySettingShowsItsDefaultAndStoresTheUsersChange) {
  ScratchFolder folder("pelko-options");
  const CString shots = WinPathOf(folder.Native());
  // Shared by the colour policy and the pickColor actions: one policy answers for both swatches,
  // and the row being run decides what it answers.
  COLORREF nextColor = 0;
  PelkoSetChooseColorPolicy([&](const PelkoChooseColorRecord&) {
    PelkoChooseColorAnswer answer;
    answer.ok = true;
    answer.color = nextColor;
    return answer;
  });
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord&) {
    return PelkoBrowseFolderAnswer{true, std::u16string(shots.GetString())};
  });
  // These makers return actions that run long after the maker has returned, so the ids, indexes
  // and texts are captured by copy.
  auto click = [](int id) { return [id](HWND page) { ClickControl(page, id); }; };
  auto choose = [](int id, int index) { return [id, index](HWND page) { ChooseComboItem(page, id, index); }; };
  auto type = [](int id, std::u16string text) { return [id, text](HWND page) { TypeInto(page, id, text); }; };
  auto none = [](HWND) {};
  // The colour is set before the click because the policy reads it while the click is being
  // handled. nextColor is captured by reference, since a copy would never reach the policy.
  auto pickColor = [&](int id, COLORREF color) {
    return [&nextColor, id, color](HWND page) {
      nextColor = color;
      ClickControl(page, id);
    };
  };
  auto chooseFace = [](const char16_t* face) {
    return [face](HWND page) {
      // The face's position depends on the fonts listed, so it is looked up when the row runs. The
      // -1 starts the search at the top, and the exact form does not accept a face that merely
      // begins with the name. A missing face gives CB_ERR, which is -1 and fails the check below;
      // that leaves only this action, and the other rows still run.
      const int index = (int)SendMessageW(Control(page, IDC_OSD_FONT), CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face);
      ASSERT_GE(index, 0);
      ChooseComboItem(page, IDC_OSD_FONT, index);
    };
  };
  // The folder box answers without a closing backslash, and the page is expected to store the path
  // with one.
  const std::string shotsText = PelkoUtf16ToUtf8(std::u16string(shots.GetString())) + "\\";

  // The rows run in this order on one sheet, page by page. A stored number is not always the list
  // index: the third amplification item, index 2, is stored as 3, and the first colour key item as
  // its colour, 0x0A0A0A. The box that governs the start screen mode is ticked before an item is
  // chosen from its list.
  const Row rows[] = {
      ROW(0, IDC_MAIN_TRAY, false, "general", "tray", "0", click(IDC_MAIN_TRAY), "1"),
      ROW(0, IDC_MAIN_USE_SCREEN_MODE, false, "video", "use_play_screen_mode", "0", click(IDC_MAIN_USE_SCREEN_MODE), "1"),
      ROW(0, IDC_MAIN_SCREEN_MODE, false, "video", "play_screen_mode", "画面最大化", choose(IDC_MAIN_SCREEN_MODE, 2), "2"),
      ROW(0, IDC_MAIN_PLAY_AT_START, false, "general", "play_at_start", "1", click(IDC_MAIN_PLAY_AT_START), "0"),
      // Checked shows the messages: "font_hide" is its opposite.
      ROW(0, IDC_MAIN_SHOW_MESSAGES, false, "osd", "font_hide", "1", click(IDC_MAIN_SHOW_MESSAGES), "1"),
      ROW(0, IDC_MAIN_REC_FOLDER, false, "general", "rec_folder", "", type(IDC_MAIN_REC_FOLDER, u"D:\\録画\\"), "D:\\録画\\"),
      ROW(0, IDC_MAIN_CAPTURE_FOLDER, false, "general", "capture_folder", "", click(IDC_MAIN_CAPTURE_BROWSE), shotsText),
      // Hidden, yet read and written.
      ROW(0, IDC_MAIN_UPDATE, false, "update", "update_prog", "1", none, "1"),

      ROW(1, IDC_OSD_ON_IMAGE, false, "osd", "draw_on_image", "0", click(IDC_OSD_ON_IMAGE), "1"),
      ROW(1, IDC_OSD_FONT, false, "osd", "font_face", "MS PGothic", chooseFace(u"MS Gothic"), "MS Gothic"),
      ROW(1, IDC_OSD_SIZE, false, "osd", "font_size", "12", type(IDC_OSD_SIZE, u"20"), "20"),
      ROW(1, IDC_OSD_BOLD, false, "osd", "font_bold", "1", click(IDC_OSD_BOLD), "0"),
      ROW(1, IDC_OSD_FONT_COLOR, true, "osd", "font_color", Number(0x00FFFF),
          pickColor(IDC_OSD_FONT_COLOR_CHANGE, kPickedFontColor), Number(kPickedFontColor)),
      ROW(1, IDC_OSD_OUTLINE_TYPE, false, "osd", "outline_type", "薄く", choose(IDC_OSD_OUTLINE_TYPE, 1), "1"),
      ROW(1, IDC_OSD_ALIASING, false, "osd", "aliasing", "普通", choose(IDC_OSD_ALIASING, 1), "1"),
      ROW(1, IDC_OSD_OUTLINE_COLOR, true, "osd", "outline_color", Number(0),
          pickColor(IDC_OSD_OUTLINE_COLOR_CHANGE, kPickedOutlineColor), Number(kPickedOutlineColor)),
      ROW(1, IDC_OSD_SIDE_MARGIN, false, "osd", "side_margin", "10", type(IDC_OSD_SIDE_MARGIN, u"25"), "25"),
      ROW(1, IDC_OSD_UPPER_MARGIN, false, "osd", "upper_margin", "00", type(IDC_OSD_UPPER_MARGIN, u"5"), "5"),
      ROW(1, IDC_OSD_DURATION, false, "osd", "duration", "02", type(IDC_OSD_DURATION, u"7"), "7"),

      ROW(2, IDC_VIDEO_BRIGHTNESS_TEXT, false, "video", "brightness", "128", click(IDC_VIDEO_BRIGHTNESS_UP), "129"),
      ROW(2, IDC_VIDEO_CONTRAST_TEXT, false, "video", "contrast", "64", click(IDC_VIDEO_CONTRAST_DOWN), "63"),
      ROW(2, IDC_VIDEO_SATURATION_TEXT, false, "video", "saturation", "64", click(IDC_VIDEO_SATURATION_UP), "65"),

      ROW(3, IDC_SYSTEM_COLORKEY, false, "video", "colorkey", "RGB(30, 30, 30)", choose(IDC_SYSTEM_COLORKEY, 0),
          Number(0x0A0A0A)),
      ROW(3, IDC_SYSTEM_STOP_SCREEN_SAVER, false, "general", "use_screen_saver", "1",
          click(IDC_SYSTEM_STOP_SCREEN_SAVER), "0"),
      ROW(3, IDC_SYSTEM_TIMESHIFT, false, "general", "timeshift_dur", "120", type(IDC_SYSTEM_TIMESHIFT, u"45"), "45"),
      ROW(3, IDC_SYSTEM_AMP, false, "audio", "amp", "2", choose(IDC_SYSTEM_AMP, 2), "3"),
  };

  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  const INT_PTR result = RunSheet(sheet, [&] {
    for (const Row& row : rows) {
      // Names the row also for failures raised inside the helpers and actions called below.
      SCOPED_TRACE(testing::Message() << "row of line " << row.line);
      HWND page = ShowPage(sheet, row.page);
      EXPECT_EQ(row.swatch ? SwatchShown(page, row.shownId) : Shown(page, row.shownId), row.shown);
      row.change(page);
      // A swatch has no text of its own to read later, so its repainting is checked at once, while
      // the page is still shown.
      if (row.swatch) {
        EXPECT_EQ(SwatchShown(page, row.shownId), row.stored);
      }
    }
    // Apply is enabled only once a page has reported a change, so it is looked at after the edits
    // and before OK closes the sheet.
    EXPECT_TRUE(IsWindowEnabled(Apply(sheet)));
    PressButton(sheet, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // Read only after all edits and OK, so a page that overwrote another row's value would show
  // here.
  for (const Row& row : rows)
    EXPECT_EQ(StoredValue(std::string("Settings\\") + row.section, row.key), row.stored) << "row of line " << row.line;
}

TEST_F(OptionSettings, UncheckingTheStartScreenModeDisablesItsListWhichIsStillSaved) {
  // The box starts ticked so that the list is enabled, and the stored mode 1 differs from the item
  // 2 chosen below: a final "2" proves that the disabled list was written, not that the old value
  // survived.
  OptionsApp().WriteProfileInt(u"Settings\\video", u"use_play_screen_mode", 1);
  OptionsApp().WriteProfileInt(u"Settings\\video", u"play_screen_mode", 1);
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    HWND page = sheet.m_pageMain.m_hWnd;
    EXPECT_TRUE(IsWindowEnabled(Control(page, IDC_MAIN_SCREEN_MODE)));
    ChooseComboItem(page, IDC_MAIN_SCREEN_MODE, 2);
    ClickControl(page, IDC_MAIN_USE_SCREEN_MODE);
    EXPECT_FALSE(IsWindowEnabled(Control(page, IDC_MAIN_SCREEN_MODE)));
    PressButton(sheet, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\video", "use_play_screen_mode"), "0");
  EXPECT_EQ(StoredValue("Settings\\video", "play_screen_mode"), "2");
}

TEST_F(OptionSettings, AFaceTheListDoesNotHaveIsSavedEmpty) {
  OptionsApp().WriteProfileString(u"Settings\\osd", u"font_face", u"No Such Face Anywhere");
  // Opens the sheet on the OSD page, so that page's window exists without a call to ShowPage.
  OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 1);
  COptionSheet onOsd(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(onOsd, [&] {
    EXPECT_EQ(Shown(onOsd.m_pageOSD.m_hWnd, IDC_OSD_FONT), "<none>");
    EXPECT_GT(SendMessageW(Control(onOsd.m_pageOSD.m_hWnd, IDC_OSD_FONT), CB_GETCOUNT, 0, 0), 0);
    PressButton(onOsd, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\osd", "font_face"), "");
}

// Stored values a page cannot show open as something it can, and OK stores that.
TEST_F(OptionSettings, HostileStoredValuesOpenAndSaveAsValuesThePagesHold) {
  CWinApp& app = OptionsApp();
  // 403 characters, longer than a MAX_PATH buffer holds. The expected value is the first 259,
  // which leaves room for the closing zero.
  const std::u16string longFolder = u"C:\\" + std::u16string(400, u'x');
  const std::u16string longFace(80, u'F');
  // One bad value to store and what OK must leave in its place. When text is set, number is
  // ignored.
  struct Hostile {
    int line;
    const char16_t* section;
    const char16_t* key;
    int number;
    const char16_t* text;  // a string value instead of the number
    std::string stored;
  };
#define HOSTILE(...) Hostile{__LINE__, __VA_ARGS__}
  // Ranged numbers go to the nearer end (brightness 300 to 255, duration 1 to 2), and list indexes
  // outside the list fall back to the first item. The tick boxes take any nonzero value as ticked,
  // but draw_on_image takes 2 as 0. Colours lose their top byte, so -1 becomes 0xFFFFFF.
  const Hostile values[] = {
      HOSTILE(u"Settings\\video", u"play_screen_mode", 7, nullptr, "0"),
      HOSTILE(u"Settings\\video", u"use_play_screen_mode", 5, nullptr, "1"),
      HOSTILE(u"Settings\\general", u"tray", -3, nullptr, "1"),
      HOSTILE(u"Settings\\general", u"rec_folder", 0, longFolder.c_str(),
              PelkoUtf16ToUtf8(longFolder.substr(0, MAX_PATH - 1))),
      HOSTILE(u"Settings\\osd", u"draw_on_image", 2, nullptr, "0"),
      HOSTILE(u"Settings\\osd", u"outline_type", -1, nullptr, "0"),
      HOSTILE(u"Settings\\osd", u"aliasing", 99, nullptr, "0"),
      HOSTILE(u"Settings\\osd", u"font_size", 100000, nullptr, "50"),
      HOSTILE(u"Settings\\osd", u"side_margin", -7, nullptr, "0"),
      HOSTILE(u"Settings\\osd", u"duration", 1, nullptr, "2"),
      HOSTILE(u"Settings\\osd", u"font_color", -1, nullptr, Number(0xFFFFFF)),
      HOSTILE(u"Settings\\osd", u"font_face", 0, longFace.c_str(), ""),
      HOSTILE(u"Settings\\video", u"brightness", 300, nullptr, "255"),
      HOSTILE(u"Settings\\video", u"contrast", -20, nullptr, "0"),
      HOSTILE(u"Settings\\video", u"saturation", 128, nullptr, "127"),
      HOSTILE(u"Settings\\video", u"colorkey", 0x7F123456, nullptr, Number(0x123456)),
      HOSTILE(u"Settings\\general", u"timeshift_dur", 0, nullptr, "1"),
      HOSTILE(u"Settings\\audio", u"amp", 0, nullptr, "1"),
      // Outside 0..3: the sheet opens on the first page (and keeps the page it closes on).
      HOSTILE(u"Settings\\general", u"active_page", 9, nullptr, "3"),
  };
  // All values are written before the sheet is constructed, so that it cannot have read anything
  // earlier.
  for (const Hostile& v : values) {
    if (v.text) {
      app.WriteProfileString(v.section, v.key, v.text);
    } else {
      app.WriteProfileInt(v.section, v.key, v.number);
    }
  }
  // The sheet is given page 2 here, yet must open on page 0 because the stored page 9 is out of
  // range.
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 2, &ReadyFonts());
  RunSheet(sheet, [&] {
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(Shown(sheet.m_pageMain.m_hWnd, IDC_MAIN_SCREEN_MODE), "画面最大化");
    // A property page is created when it is first shown, so each one is visited to have it load
    // and save its values. The visit ends on page 3, which is why active_page is expected as "3".
    for (int page = 1; page < 4; ++page) ShowPage(sheet, page);
    // 0x123456 is none of the three listed colours, so the list shows no choice, but the colour
    // itself is still stored.
    EXPECT_EQ(Shown(sheet.m_pageSystem.m_hWnd, IDC_SYSTEM_COLORKEY), "<none>");
    PressButton(sheet, IDOK);
  });
  for (const Hostile& v : values)
    EXPECT_EQ(StoredValue(PelkoUtf16ToUtf8(v.section), PelkoUtf16ToUtf8(v.key)), v.stored) << "line " << v.line;

  // A huge amplification is held at 3 as well.
  ClearOptionsProfile();
  // The table above already tried 0 for this key, and a key holds one value per run, so the upper
  // end needs a cleared profile and a second sheet.
  app.WriteProfileInt(u"Settings\\audio", u"amp", 1000);
  app.WriteProfileInt(u"Settings\\general", u"active_page", 3);
  COptionSheet again(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(again, [&] {
    EXPECT_EQ(Shown(again.m_pageSystem.m_hWnd, IDC_SYSTEM_AMP), "3");
    PressButton(again, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\audio", "amp"), "3");
}

}  // namespace

namespace {

// Reads a combo box from top to bottom. CB_GETLBTEXT is not told the buffer's size, so an item
// must stay below 256 characters, its closing zero included.
std::vector<std::string> Items(HWND combo) {
  std::vector<std::string> items;
  const int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    WCHAR text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
    items.push_back(PelkoUtf16ToUtf8(text));
  }
  return items;
}

// The lists' items in their order, the system page's from the template's initialisation data.
TEST_F(OptionSettings, EachListOffersItsItemsInOrder) {
  using Texts = std::vector<std::string>;
  struct List {
    int line, page, id;
    Texts items;
  };
  // The order matters as well as the texts, because other tests choose items by index and several
  // settings store that index.
  const List lists[] = {
      {__LINE__, 0, IDC_MAIN_SCREEN_MODE, {"画面最大化", "画面全体化", "最終再生画面"}},
      {__LINE__, 0, IDC_MAIN_LANGUAGE, {"Korean", "English"}},
      {__LINE__, 1, IDC_OSD_OUTLINE_TYPE, {"薄く", "厚く"}},
      {__LINE__, 1, IDC_OSD_ALIASING, {"普通", "柔らかく"}},
      {__LINE__, 3, IDC_SYSTEM_COLORKEY, {"RGB(10, 10, 10)", "RGB(20, 20, 20)", "RGB(30, 30, 30)"}},
      {__LINE__, 3, IDC_SYSTEM_AMP, {"1", "2", "3"}},
  };
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    // ShowPage comes first because the control can only be looked up once its page has a window.
    for (const List& list : lists)
      EXPECT_EQ(Items(Control(ShowPage(sheet, list.page), list.id)), list.items) << "line " << list.line;
    // The update check and the language choice stay hidden.
    HWND general = ShowPage(sheet, 0);
    // IsWindowVisible is also false for a control whose page is hidden, so the check means
    // something only while page 0 is the one shown.
    for (int id : {IDC_MAIN_UPDATE, IDC_MAIN_LANGUAGE_CHECK, IDC_MAIN_LANGUAGE})
      EXPECT_FALSE(IsWindowVisible(Control(general, id))) << id;
  });
}

}  // namespace
