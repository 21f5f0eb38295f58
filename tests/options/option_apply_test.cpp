// Apply and OK: which changes enable Apply, what OK and Cancel store, the
// order in which values, messages and OnOK come, the video page's sliders
// and steps, the colour key's combo and swatch, and the system dialogs the
// pages open, answered by their policies.
#include <functional>
#include <string>

#include "MainWindowMessages.h"
#include "OptionsResource.h"
#include "commdlg/choose_color.h"
#include "options_fixture.h"
#include "scratch_folder.h"
#include "shell/browsefolder.h"
#include "user/input_injection.h"

using namespace options_test;

namespace {

class OptionApply : public OptionsTest {
 protected:
  // Makes each colour dialog opened from now on answer OK with this colour, without a user. The
  // colour is captured by value because the policy is called after this function has returned.
  void AnswerColor(COLORREF color) {
    PelkoSetChooseColorPolicy([color](const PelkoChooseColorRecord&) {
      PelkoChooseColorAnswer answer;
      answer.ok = true;
      answer.color = color;
      return answer;
    });
  }
};

// One way to change a page: the page's index, the action on its window, and the source line that
// names the row when it fails.
struct ChangeRow {
  int line;
  int page;
  std::function<void(HWND page)> change;
};
// A macro so that __LINE__ is taken where the row is written. The variable arguments pass page and
// action on as they stand.
#define CHANGE(...) ChangeRow{__LINE__, __VA_ARGS__}

TEST_F(OptionApply, EachKindOfChangeEnablesApplyAndApplyDisablesItAgain) {
  ScratchFolder folder("pelko-options");
  const std::u16string chosen(WinPathOf(folder.Native()).GetString());
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord&) { return PelkoBrowseFolderAnswer{true, chosen}; });
  AnswerColor(RGB(1, 2, 3));
  // This helper and the next three return a function instead of acting at once, because the table
  // is built before a sheet or page window exists.
  auto click = [](int id) { return [id](HWND page) { ClickControl(page, id); }; };
  auto choose = [](int id, int index) { return [id, index](HWND page) { ChooseComboItem(page, id, index); }; };
  auto type = [](int id, std::u16string text) { return [id, text](HWND page) { TypeInto(page, id, text); }; };
  auto key = [](int id, UINT vk) {
    return [id, vk](HWND page) {
      // Injected keys go to the window with the focus, so the slider is focused first. TRUE as the
      // last argument says that the other one is a control's handle and not a direction.
      SendMessageW(GetAncestor(page, GA_ROOT), WM_NEXTDLGCTL, (WPARAM)Control(page, id), TRUE);
      PelkoInjectKey(vk, 0, TRUE, 0);
      PelkoInjectKey(vk, 0, FALSE, 0);
      RunQueue();
    };
  };
  const ChangeRow rows[] = {
      CHANGE(0, click(IDC_MAIN_TRAY)),
      CHANGE(0, click(IDC_MAIN_USE_SCREEN_MODE)),
      CHANGE(0, click(IDC_MAIN_PLAY_AT_START)),
      CHANGE(0, click(IDC_MAIN_SHOW_MESSAGES)),
      CHANGE(0, type(IDC_MAIN_REC_FOLDER, u"E:\\")),
      CHANGE(0, click(IDC_MAIN_REC_BROWSE)),
      CHANGE(0, click(IDC_MAIN_CAPTURE_BROWSE)),
      CHANGE(1, click(IDC_OSD_ON_IMAGE)),
      CHANGE(1, choose(IDC_OSD_FONT, 0)),
      CHANGE(1, type(IDC_OSD_SIZE, u"9")),
      CHANGE(1, click(IDC_OSD_SIZE_SPIN)),
      CHANGE(1, click(IDC_OSD_BOLD)),
      CHANGE(1, click(IDC_OSD_FONT_COLOR_CHANGE)),
      CHANGE(1, choose(IDC_OSD_OUTLINE_TYPE, 1)),
      CHANGE(1, choose(IDC_OSD_ALIASING, 1)),
      CHANGE(1, click(IDC_OSD_OUTLINE_COLOR_CHANGE)),
      CHANGE(1, type(IDC_OSD_SIDE_MARGIN, u"3")),
      CHANGE(1, type(IDC_OSD_UPPER_MARGIN, u"3")),
      CHANGE(1, type(IDC_OSD_DURATION, u"3")),
      CHANGE(2, key(IDC_VIDEO_BRIGHTNESS, VK_RIGHT)),
      CHANGE(2, click(IDC_VIDEO_CONTRAST_UP)),
      CHANGE(2, click(IDC_VIDEO_SATURATION_DOWN)),
      CHANGE(2, click(IDC_VIDEO_RESET)),
      CHANGE(3, choose(IDC_SYSTEM_COLORKEY, 1)),
      CHANGE(3, click(IDC_SYSTEM_COLORKEY_OTHER)),
      CHANGE(3, click(IDC_SYSTEM_STOP_SCREEN_SAVER)),
      CHANGE(3, type(IDC_SYSTEM_TIMESHIFT, u"30")),
      CHANGE(3, choose(IDC_SYSTEM_AMP, 0)),
  };
  for (const ChangeRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line);
    // The sheet opens on the page stored here, so each row starts directly on the page it changes.
    OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", row.page);
    // A new sheet for each row, but the store is shared: what an earlier row applied is what later
    // sheets load.
    COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
    RunSheet(sheet, [&] {
      HWND page = sheet.GetPage(row.page)->m_hWnd;
      // Checked before the change as well, so that an Apply button enabled from the start cannot
      // pass for an effect of the change.
      EXPECT_FALSE(IsWindowEnabled(Apply(sheet)));
      row.change(page);
      EXPECT_TRUE(IsWindowEnabled(Apply(sheet)));
      PressButton(sheet, IDC_SHEET_APPLY);
      EXPECT_FALSE(IsWindowEnabled(Apply(sheet)));
    });
  }
}

TEST_F(OptionApply, OpeningAPageDisablesApply) {
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    ClickControl(sheet.m_pageMain.m_hWnd, IDC_MAIN_TRAY);
    EXPECT_TRUE(IsWindowEnabled(Apply(sheet)));
    ShowPage(sheet, 2);
    // The tray box was clicked and Apply never pressed, yet opening another page greys the button.
    // A disabled Apply therefore does not prove that nothing is pending.
    EXPECT_FALSE(IsWindowEnabled(Apply(sheet)));
  });
}

TEST_F(OptionApply, OkWithoutApplySavesExactlyThePagesOpened) {
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  EXPECT_EQ(RunSheet(sheet, [&] {
              ShowPage(sheet, 2);
              PressButton(sheet, IDOK);
            }),
            IDOK);
  // Nothing was changed on the sheet, so this is the default being written: a page is saved
  // because it was opened, not because it was edited.
  EXPECT_EQ(StoredValue("Settings\\general", "tray"), "0");          // general page
  EXPECT_EQ(StoredValue("Settings\\update", "update_prog"), "1");
  EXPECT_EQ(StoredValue("Settings\\video", "brightness"), "128");    // video page
  EXPECT_EQ(StoredValue("Settings\\osd", "font_size"), std::nullopt);  // OSD page, never opened
  // Lies in the same section as brightness but belongs to the system page, which shows that saving
  // goes by page and not by section.
  EXPECT_EQ(StoredValue("Settings\\video", "colorkey"), std::nullopt);  // system page, never opened
  EXPECT_EQ(StoredValue("Settings\\audio", "amp"), std::nullopt);
  EXPECT_EQ(StoredValue("Settings\\general", "active_page"), "2");
  // Each page told the main window (the video page twice: once more from its OnOK).
  RunQueue();
  // The messages are compared after the queue has run. "options applied" appears once for each of
  // the two opened pages.
  ASSERT_EQ(m_main.m_log, (std::vector<std::string>{"video adjust", "video adjust", "options applied", "options applied"}));
}

TEST_F(OptionApply, CancelWritesNothing) {
  AnswerColor(RGB(9, 9, 9));
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  // Changes something on each of the four pages before cancelling, so that each would have
  // something to write if Cancel saved by mistake.
  EXPECT_EQ(RunSheet(sheet, [&] {
              ClickControl(sheet.m_pageMain.m_hWnd, IDC_MAIN_TRAY);
              ClickControl(ShowPage(sheet, 1), IDC_OSD_FONT_COLOR_CHANGE);
              ClickControl(ShowPage(sheet, 2), IDC_VIDEO_RESET);
              ChooseComboItem(ShowPage(sheet, 3), IDC_SYSTEM_AMP, 2);
              PressButton(sheet, IDCANCEL);
            }),
            IDCANCEL);
  for (const char* key : {"tray", "play_at_start", "rec_folder", "timeshift_dur", "use_screen_saver"})
    EXPECT_EQ(StoredValue("Settings\\general", key), std::nullopt) << key;
  // nullopt means that the entry does not exist, which is stricter than finding a default value in
  // it.
  for (const char* key : {"font_color", "font_size", "font_hide"}) EXPECT_EQ(StoredValue("Settings\\osd", key), std::nullopt) << key;
  EXPECT_EQ(StoredValue("Settings\\video", "brightness"), std::nullopt);
  EXPECT_EQ(StoredValue("Settings\\audio", "amp"), std::nullopt);
  // Delivers whatever is still posted; without it an empty log could just mean that a message had
  // not arrived yet.
  RunQueue();
  EXPECT_TRUE(m_main.m_log.empty());
}

// Pages that log their OnOK, with what is stored at that moment.
class LoggedPageMain : public CPageMain {
 public:
  // Keeps a reference, so the log must outlive the page. The test passes the main window's own
  // log, which puts page calls and window messages in one sequence.
  explicit LoggedPageMain(std::vector<std::string>& log) : m_log(log) {}
  void OnOK() override {
    // Reads the store before calling the base class, so the line shows what was saved by the time
    // OnOK began; "-" stands for a missing entry.
    m_log.push_back("main OnOK, tray " + StoredValue("Settings\\general", "tray").value_or("-"));
    CPageMain::OnOK();
  }
  std::vector<std::string>& m_log;
};

class LoggedPageVideo : public CPageVideo {
 public:
  explicit LoggedPageVideo(std::vector<std::string>& log) : m_log(log) {}
  void OnOK() override {
    // Logged before the base call, because the base OnOK notifies the main window again and its
    // message has to follow this line.
    m_log.push_back("video OnOK, brightness " + StoredValue("Settings\\video", "brightness").value_or("-"));
    CPageVideo::OnOK();
  }
  std::vector<std::string>& m_log;
};

TEST_F(OptionApply, ValuesAreStoredBeforeTheMainWindowHearsAndOnOkComesLast) {
  // Describes the store as it is when called; the results are compared below as the snapshot of
  // each message's arrival.
  m_main.m_snapshot = [] {
    return "tray " + StoredValue("Settings\\general", "tray").value_or("-") + ", brightness " +
           StoredValue("Settings\\video", "brightness").value_or("-");
  };
  // A plain property sheet is used so that the logging pages can take the place of the usual ones.
  // With two pages added, the video page has index 1 here and not 2.
  CPropertySheet sheet(u"オプション");
  LoggedPageMain general(m_main.m_log);
  LoggedPageVideo video(m_main.m_log);
  sheet.AddPage(&general);
  sheet.AddPage(&video);
  HWND sheetWindow = nullptr;
  // DoModal returns after the sheet has closed, so the steps are queued beforehand and run while
  // it is open.
  m_main.RunSoon([&] {
    // Saved while the sheet is open, to be compared after DoModal with the handle that the general
    // page sent.
    sheetWindow = sheet.m_hWnd;
    ClickControl(general.m_hWnd, IDC_MAIN_TRAY);
    sheet.SetActivePage(1);
    RunQueue();
    ClickControl(video.m_hWnd, IDC_VIDEO_BRIGHTNESS_UP);
    ClickControl(sheet.m_hWnd, IDC_SHEET_APPLY);
    // Closes the sheet after Apply. The log below has one OnOK for each page, so cancelling at
    // this point adds none.
    ClickControl(sheet.m_hWnd, IDCANCEL);
  });
  sheet.DoModal();
  RunQueue();
  // Brightness 129 is the default 128 plus one step up. The first "video adjust" falls between the
  // two OnOK lines, while both "options applied" come after everything else.
  EXPECT_EQ(m_main.m_log, (std::vector<std::string>{"main OnOK, tray 1", "video adjust", "video OnOK, brightness 129",
                                                    "video adjust", "options applied", "options applied"}));
  ASSERT_EQ(m_main.m_arrivals.size(), 4u);
  // The video page's message handler finds the new values stored.
  EXPECT_EQ(m_main.m_arrivals[0].snapshot, "tray 1, brightness 129");
  // Arrivals follow the order of the messages in the log: 0 and 1 are the video adjustments, 2 and
  // 3 the general and the video page reporting that options were applied.
  EXPECT_EQ(m_main.m_arrivals[0].lParam, 0);
  // The general page names the sheet's window, the others nothing.
  EXPECT_EQ(m_main.m_arrivals[2].lParam, (LPARAM)sheetWindow);
  EXPECT_EQ(m_main.m_arrivals[2].snapshot, "tray 1, brightness 129");
  EXPECT_EQ(m_main.m_arrivals[3].lParam, 0);
}

TEST_F(OptionApply, DraggingASliderChangesNothingUntilItIsLetGo) {
  OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 2);
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    HWND page = sheet.m_pageVideo.m_hWnd;
    HWND slider = Control(page, IDC_VIDEO_BRIGHTNESS);
    RECT thumb;
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    // Starts at the middle of the thumb, so that the press grabs it and does not page the slider,
    // and ends 40 pixels to the right.
    POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2}, to{from.x + 40, from.y};
    // The thumb's rectangle is relative to the slider, while the injected mouse works in screen
    // coordinates.
    ClientToScreen(slider, &from);
    ClientToScreen(slider, &to);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, from.x, from.y);
    PelkoInjectMouseMove(to.x, to.y);
    RunQueue();
    // The control's own position already follows the mouse, but the page has not taken the value
    // over: its text and the Apply button stay as they were.
    EXPECT_GT(SendMessageW(slider, TBM_GETPOS, 0, 0), 128);
    EXPECT_EQ(Shown(page, IDC_VIDEO_BRIGHTNESS_TEXT), "128");
    EXPECT_FALSE(IsWindowEnabled(Apply(sheet)));
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, to.x, to.y);
    RunQueue();
    // How far 40 pixels move the value depends on the slider's width, so the text is compared with
    // the position reached and not with a fixed number.
    const std::string released = std::to_string(SendMessageW(slider, TBM_GETPOS, 0, 0));
    EXPECT_NE(released, "128");
    EXPECT_EQ(Shown(page, IDC_VIDEO_BRIGHTNESS_TEXT), released);
    EXPECT_TRUE(IsWindowEnabled(Apply(sheet)));
  });
}

TEST_F(OptionApply, StepsStopAtTheEndsOfTheRangesAndResetRestoresTheDefaults) {
  CWinApp& app = OptionsApp();
  app.WriteProfileInt(u"Settings\\general", u"active_page", 2);
  // Brightness and contrast start at their upper ends, 255 and 127, and saturation at its lower
  // end, 0.
  app.WriteProfileInt(u"Settings\\video", u"brightness", 255);
  app.WriteProfileInt(u"Settings\\video", u"contrast", 127);
  app.WriteProfileInt(u"Settings\\video", u"saturation", 0);
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    HWND page = sheet.m_pageVideo.m_hWnd;
    // The rows run in order on the same page. The first three push against an end and change
    // nothing; the last two step back inside, from 255 to 254 and from 0 to 1.
    struct {
      int button, text;
      const char* shown;
    } steps[] = {{IDC_VIDEO_BRIGHTNESS_UP, IDC_VIDEO_BRIGHTNESS_TEXT, "255"},
                 {IDC_VIDEO_CONTRAST_UP, IDC_VIDEO_CONTRAST_TEXT, "127"},
                 {IDC_VIDEO_SATURATION_DOWN, IDC_VIDEO_SATURATION_TEXT, "0"},
                 {IDC_VIDEO_BRIGHTNESS_DOWN, IDC_VIDEO_BRIGHTNESS_TEXT, "254"},
                 {IDC_VIDEO_SATURATION_UP, IDC_VIDEO_SATURATION_TEXT, "1"}};
    for (const auto& step : steps) {
      ClickControl(page, step.button);
      EXPECT_EQ(Shown(page, step.text), step.shown) << step.button;
    }
    // The buttons must move the slider along with the text, or the two would show different
    // values.
    EXPECT_EQ(SendMessageW(Control(page, IDC_VIDEO_BRIGHTNESS), TBM_GETPOS, 0, 0), 254);
    PressButton(sheet, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\video", "brightness"), "254");
  EXPECT_EQ(StoredValue("Settings\\video", "contrast"), "127");
  EXPECT_EQ(StoredValue("Settings\\video", "saturation"), "1");

  // A second sheet loads the values just saved, 254, 127 and 1, so all three differ from the
  // defaults and the reset has something to restore.
  COptionSheet again(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(again, [&] {
    ClickControl(again.m_pageVideo.m_hWnd, IDC_VIDEO_RESET);
    // Brightness goes back to 128, the other two to 64.
    for (int slider : {IDC_VIDEO_BRIGHTNESS, IDC_VIDEO_CONTRAST, IDC_VIDEO_SATURATION})
      EXPECT_EQ(SendMessageW(Control(again.m_pageVideo.m_hWnd, slider), TBM_GETPOS, 0, 0), slider == IDC_VIDEO_BRIGHTNESS ? 128 : 64);
    EXPECT_TRUE(IsWindowEnabled(Apply(again)));
    PressButton(again, IDOK);
  });
  EXPECT_EQ(StoredValue("Settings\\video", "brightness"), "128");
  EXPECT_EQ(StoredValue("Settings\\video", "contrast"), "64");
  EXPECT_EQ(StoredValue("Settings\\video", "saturation"), "64");
}

TEST_F(OptionApply, ACustomColourKeyKeepsThePresetChosenAndShowsInTheSwatch) {
  OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 3);
  std::vector<PelkoChooseColorRecord> asked;
  // The policy captures this by reference, so assigning to it between clicks changes what the next
  // dialog returns.
  COLORREF answer = RGB(0x40, 0x80, 0xC0);
  PelkoSetChooseColorPolicy([&](const PelkoChooseColorRecord& record) {
    asked.push_back(record);
    PelkoChooseColorAnswer a;
    a.ok = true;
    a.color = answer;
    return a;
  });
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    HWND page = sheet.m_pageSystem.m_hWnd;
    // Item 1 is the preset RGB(20, 20, 20), which is also the colour the first dialog is expected
    // to open on.
    ChooseComboItem(page, IDC_SYSTEM_COLORKEY, 1);
    ClickControl(page, IDC_SYSTEM_COLORKEY_OTHER);
    // The dialog returned a colour that is not a preset, so the combo keeps the item chosen
    // before; the swatch is what shows the real key.
    EXPECT_EQ(Shown(page, IDC_SYSTEM_COLORKEY), "RGB(20, 20, 20)");
    RECT r;
    GetWindowRect(Control(page, IDC_SYSTEM_COLORKEY_SWATCH), &r);
    // Two probes: the middle of the swatch for its fill, and the top left corner for its frame.
    POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, edge{r.left, r.top};
    ScreenToClient(page, &inside);
    ScreenToClient(page, &edge);
    // The pixel is compared as red, green, blue from the high byte down. A COLORREF holds them the
    // other way round, so the same colour would be 0xC08040 there.
    EXPECT_EQ(PixelAt(page, inside.x, inside.y), 0x4080C0u);
    EXPECT_EQ(PixelAt(page, edge.x, edge.y), 0xFFFFFFu);  // framed in white
    // A preset chosen by the colour dialog selects its item.
    answer = 0x0A0A0A;
    ClickControl(page, IDC_SYSTEM_COLORKEY_OTHER);
    EXPECT_EQ(Shown(page, IDC_SYSTEM_COLORKEY), "RGB(10, 10, 10)");
    // Back to the custom colour before OK. The last preset selected is RGB(10, 10, 10), so the
    // stored value below must come from the key itself and not from the combo.
    answer = RGB(0x40, 0x80, 0xC0);
    ClickControl(page, IDC_SYSTEM_COLORKEY_OTHER);
    PressButton(sheet, IDOK);
  });
  // Stored as the decimal COLORREF: 0xC0 x 65536 + 0x80 x 256 + 0x40 = 12615744.
  EXPECT_EQ(StoredValue("Settings\\video", "colorkey"), std::to_string(RGB(0x40, 0x80, 0xC0)));
  // The dialog opens on the key of the moment, owned by the page's window.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].initial, (COLORREF)0x141414);
  // The second dialog opens on the first one's answer, even though the combo still named a preset
  // at that moment.
  EXPECT_EQ(asked[1].initial, RGB(0x40, 0x80, 0xC0));
  EXPECT_NE(asked[0].owner, nullptr);
}

TEST_F(OptionApply, TheFolderBrowserStartsAtTheFolderWithItsTitleAndAChoiceEndsInABackslash) {
  // Two separate folders, so that the path the dialog starts at cannot be mistaken for the path it
  // returns.
  ScratchFolder start("pelko-options-start");
  ScratchFolder other("pelko-options-other");
  const CString startPath = WinPathOf(start.Native());
  OptionsApp().WriteProfileString(u"Settings\\general", u"rec_folder", startPath);
  std::vector<PelkoBrowseFolderRecord> asked;
  // FALSE makes the policy answer as a cancelled dialog, true as a confirmed one. It is captured
  // by reference and switched between the two clicks.
  bool choose = false;
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord& record) {
    asked.push_back(record);
    // The path is filled in even for a cancelled dialog, so the checks after the first click would
    // notice a page that took it without looking at the result.
    return PelkoBrowseFolderAnswer{choose, std::u16string(WinPathOf(other.Native()).GetString())};
  });
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    HWND page = sheet.m_pageMain.m_hWnd;
    ClickControl(page, IDC_MAIN_REC_BROWSE);  // cancelled
    EXPECT_EQ(WindowText(Control(page, IDC_MAIN_REC_FOLDER)), std::u16string(startPath.GetString()));
    // A cancelled dialog is no change, so Apply stays disabled.
    EXPECT_FALSE(IsWindowEnabled(Apply(sheet)));
    choose = true;
    ClickControl(page, IDC_MAIN_CAPTURE_BROWSE);
    PressButton(sheet, IDOK);
  });
  // One record for each click, the cancelled dialog included; the two pages' buttons differ in the
  // title they pass.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].title, u"保存するフォルダを選択してください。");
  EXPECT_EQ(asked[0].selection, std::u16string(startPath.GetString()));
  EXPECT_EQ(asked[1].title, u"キャプチャを保存するフォルダを選択してください。");
  EXPECT_EQ(StoredValue("Settings\\general", "capture_folder"),
            PelkoUtf16ToUtf8(std::u16string(WinPathOf(other.Native()).GetString())) + "\\");
  // The recording folder is saved as it was loaded, with no backslash added. The ending belongs to
  // choosing a folder in the dialog, not to saving the page.
  EXPECT_EQ(StoredValue("Settings\\general", "rec_folder"), PelkoUtf16ToUtf8(std::u16string(startPath.GetString())));
}

}  // namespace
