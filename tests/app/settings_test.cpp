// The main window's settings: defaults of a fresh profile, what is saved and in
// which order, the folders made on first start, the channel count and list of
// each kind of region, and the screen mode a start comes up in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "Darv_1Seg.h"
#include "MenuWndSettings.h"
#include "RegionTables.h"
#include "device/tuner_control.h"
#include "kernel/clock.h"
#include "lists_test_support.h"

using namespace app_test;

namespace {

// The sections SetUp clears before each test. A test that stores values under a further section
// needs that section added here, or a later test in the same process may load them in place of the
// defaults.
const WCHAR* const kSections[] = {u"Settings\\general", u"Settings\\video", u"Settings\\audio", u"Settings\\osd",
                                  u"Settings\\playback", u"Settings\\filter", u"Settings\\update", u"CHANNEL",
                                  u"PRESET2"};

class Settings : public ::testing::Test {
 protected:
  // Clearing before the test rather than after it gives each test a fresh profile even when an
  // earlier one stopped halfway.
  void SetUp() override {
    for (const WCHAR* section : kSections) ClearSection(section);
  }
};


// Every value a fresh profile loads, as the settings list gives it.
TEST_F(Settings, AFreshProfileGivesEveryDefault) {
  // The settings object is used on its own, with no window created for it.
  CMenuWndSettings w;
  w.LoadSettings();
  // One setting to check. The source line and the key go only into the failure message.
  struct Row {
    int line;
    const char* key;
    // Wide enough to take flags, signed numbers such as the region's -1 and unsigned colour values
    // without changing them, so that one table can compare them all.
    long long got;
    long long expected;
  };
  const auto& o = w.m_osd;
  // Of the eight picture offsets only the first and the last are sampled here.
  const Row rows[] = {
      {__LINE__, "region", w.m_nRegion, -1},           {__LINE__, "LastVideoChannel", w.m_nLastChannel, 0},
      {__LINE__, "ShowCaption", w.m_bShowCaption, 0},  {__LINE__, "ShowChannel", w.m_bShowChannel, 1},
      {__LINE__, "LastMenu", w.m_nChannelWindowPage, 320}, {__LINE__, "play_at_start", w.m_nPlayAtStart, 0},
      {__LINE__, "ui_mode", w.m_nSavedLayoutKind, 3},  {__LINE__, "timeshift_dur", w.m_nTimeshiftDuration, 120},
      {__LINE__, "amp", w.m_nAmp, 2},                  {__LINE__, "screen_ratio", w.m_nScreenRatio, 0},
      {__LINE__, "horizontal_ratio", w.m_nHorizontalRatio, 0}, {__LINE__, "vertical_ratio", w.m_nVerticalRatio, 0},
      {__LINE__, "font_size", o.fontSize, 14},         {__LINE__, "font_color", o.fontColor, 0xFFFF},
      {__LINE__, "font_bold", o.fontBold, 0},          {__LINE__, "font_hide", o.fontHide, 0},
      {__LINE__, "align", o.align, 0},                 {__LINE__, "side_margin", o.sideMargin, 1},
      {__LINE__, "upper_margin", o.upperMargin, 1},    {__LINE__, "outline_color", o.outlineColor, 0},
      {__LINE__, "outline_type", o.outlineType, 0},    {__LINE__, "aliasing", o.aliasing, 1},
      {__LINE__, "duration", o.duration, 2},           {__LINE__, "draw_on_image", o.drawOnImage, 0},
      {__LINE__, "colorkey", w.m_crColorKey, 0x1E1E1E}, {__LINE__, "proportion", w.m_bProportion, 1},
      {__LINE__, "use_play_screen_mode", w.m_nUsePlayScreenMode, 0}, {__LINE__, "play_screen_mode", w.m_nPlayScreenMode, 0},
      {__LINE__, "full_screen", w.m_nScreenMode, 0},   {__LINE__, "always_top", w.m_bAlwaysTop, 0},
      {__LINE__, "play_top", w.m_bPlayTop, 0},         {__LINE__, "vertical_flip_in", w.m_bVerticalFlipIn, 0},
      {__LINE__, "vertical_flip_out", w.m_bVerticalFlipOut, 0}, {__LINE__, "brightness", w.m_nBrightness, 128},
      {__LINE__, "saturation", w.m_nSaturation, 64},   {__LINE__, "contrast", w.m_nContrast, 64},
      {__LINE__, "mute", w.m_bMute, 0},                {__LINE__, "volume", w.m_nVolume, 40},
      {__LINE__, "repeat", w.m_bRepeat, 0},            {__LINE__, "capture_num", w.m_nCaptureNum, 1},
      {__LINE__, "custom_seek", w.m_nCustomSeek, 10},  {__LINE__, "custom_seek_middle", w.m_nCustomSeekMiddle, 60},
      {__LINE__, "offset_in_left", w.m_nOffsets[0], 0}, {__LINE__, "offset_out_bottom", w.m_nOffsets[7], 0},
      {__LINE__, "play_at_latest", w.m_bPlayAtLatest, 0}, {__LINE__, "update_prog", w.m_bUpdateProg, 1},
      {__LINE__, "caption display mode", w.m_nCaptionDisplayMode, 2},
  };
  // A plain expectation, not an assertion, so one run reports every default that differs instead
  // of stopping at the first.
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected) << "line " << row.line << ": " << row.key;
  // The string values do not fit the numeric table and are checked one by one.
  EXPECT_EQ(w.m_strLastChannelType, CString(u"Video"));
  EXPECT_EQ(o.fontFace, CString(u"MS PGothic"));
  EXPECT_TRUE(w.m_strPrevFile.IsEmpty());
}

// Each step the main window takes after a group of values finds the whole
// group loaded, once per load and in the list's order.
TEST_F(Settings, EachStepAfterItsValuesSeesThemLoaded) {
  // Replaces the three steps with ones that only note their name and one value of the group they
  // follow. Since the base versions are not called, the steps have no other effect in this test. A
  // step called before its group was loaded would note the old value, for example "video rect 0"
  // instead of "video rect 9".
  class StepsSeen : public CMenuWndSettings {
   public:
    // One entry for each call, so a step that is skipped or called twice changes the length as
    // well as the content.
    std::vector<std::string> steps;

   protected:
    void RecomputeVideoRect() override { steps.push_back("video rect " + std::to_string(m_nVerticalRatio)); }
    void ApplyOsdChoice() override { steps.push_back("osd " + std::to_string(m_osd.drawOnImage)); }
    void ApplyPictureOffsets() override { steps.push_back("offsets " + std::to_string(m_nOffsets[7])); }
  };
  // The three stored values differ from their default 0; otherwise a step that ran too early could
  // not be told from one that ran in time.
  App().WriteProfileInt(u"Settings\\video", u"vertical_ratio", 9);
  App().WriteProfileInt(u"Settings\\osd", u"draw_on_image", 1);
  App().WriteProfileInt(u"Settings\\filter", u"offset_out_bottom", 4);
  StepsSeen w;
  w.LoadSettings();
  // Comparing the whole vector checks the values, the order and the number of calls at once.
  EXPECT_EQ(w.steps, (std::vector<std::string>{"video rect 9", "osd 1", "offsets 4"}));
}

// A value that is stored but empty is not a missing one, so a default given for a missing value
// does not cover this case and the load has to replace the empty string itself.
TEST_F(Settings, AnEmptyChannelTypeLoadsAsVideo) {
  App().WriteProfileString(u"Settings\\general", u"LastChannelType", u"");
  CMenuWndSettings w;
  w.LoadSettings();
  EXPECT_EQ(w.m_strLastChannelType, CString(u"Video"));
}

// Folders named by neither value are made under the documents folder and written back.
TEST_F(Settings, FirstStartMakesTheSnapshotAndRecordingFolders) {
  CMenuWndSettings w;
  // The load itself makes the folders; the test creates nothing beforehand.
  w.LoadSettings();
  // The test run must have this variable set, because a null pointer from getenv cannot initialise
  // a string.
  const std::string documents = getenv("XDG_DOCUMENTS_DIR");
  for (const char* name : {"キャプチャフォルダ", "録画フォルダ"}) {
    struct stat st {};
    EXPECT_EQ(stat((documents + "/Pelko/" + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
  }
  const CString capture = App().GetProfileString(u"Settings\\general", u"capture_folder");
  // Eleven characters are the nine of the folder name and the backslash on either side of it; for
  // the recording folder below it is six and two. The stored path must end with a backslash.
  EXPECT_EQ(capture.Right(11), CString(u"\\キャプチャフォルダ\\"));
  // The member and the stored value must agree, so that this run and the next start use the same
  // folder.
  EXPECT_EQ(w.m_strCaptureFolder, capture);
  EXPECT_EQ(App().GetProfileString(u"Settings\\general", u"rec_folder").Right(8), CString(u"\\録画フォルダ\\"));
}

TEST_F(Settings, SaveWritesTheSavedValuesInOrderAndTheyReadBack) {
  CMenuWndSettings w;
  w.LoadSettings();
  w.m_nVolume = 77;
  w.m_osd.fontFace = u"IPAGothic";
  w.m_osd.fontColor = 0x123456;
  // A negative offset checks that the sign survives being stored and read back as a profile
  // integer.
  w.m_nOffsets[5] = -3;
  // The current layout is set here, while the load fills m_nSavedLayoutKind. The two are separate
  // members, and the check after the second load reads the other one.
  w.m_nLayoutKind = 1;
  w.m_strPrevFile = u"C:\\録画\\a.ksv";
  // Recording is on only around the save. Clearing the list just before it drops whatever was
  // noted earlier, so the list holds the writes of SaveSettings alone.
  App().recording = true;
  App().writes.clear();
  w.SaveSettings();
  App().recording = false;
  // Section, key and kind of each write, in order. A newly saved setting needs its entry at the
  // matching place. Some values that are loaded are absent because the save does not write them,
  // among them region, LastVideoChannel and play_at_latest.
  const std::vector<std::string> expected = {
      "Settings\\general\\ShowCaption int",       "Settings\\general\\ShowChannel int",
      "Settings\\video\\screen_ratio int",        "Settings\\video\\horizontal_ratio int",
      "Settings\\video\\vertical_ratio int",      "Settings\\general\\timeshift_dur int",
      "Settings\\general\\play_at_start int",     "Settings\\update\\update_prog int",
      "Settings\\video\\colorkey int",            "Settings\\video\\proportion int",
      "Settings\\video\\full_screen int",         "Settings\\video\\use_play_screen_mode int",
      "Settings\\video\\play_screen_mode int",    "Settings\\general\\ui_mode int",
      "Settings\\video\\always_top int",          "Settings\\video\\play_top int",
      "Settings\\audio\\mute int",                "Settings\\audio\\volume int",
      "Settings\\osd\\draw_on_image int",         "Settings\\osd\\font_face string",
      "Settings\\osd\\font_size int",             "Settings\\osd\\font_color int",
      "Settings\\osd\\font_bold int",             "Settings\\osd\\font_hide int",
      "Settings\\osd\\align int",                 "Settings\\osd\\side_margin int",
      "Settings\\osd\\upper_margin int",          "Settings\\osd\\outline_type int",
      "Settings\\osd\\outline_color int",         "Settings\\osd\\aliasing int",
      "Settings\\osd\\duration int",              "Settings\\video\\repeat int",
      "Settings\\video\\vertical_flip_in int",    "Settings\\video\\vertical_flip_out int",
      "Settings\\video\\brightness int",          "Settings\\video\\contrast int",
      "Settings\\video\\saturation int",          "Settings\\general\\prevfile string",
      "Settings\\general\\capture_num int",       "Settings\\playback\\custom_seek int",
      "Settings\\playback\\custom_seek_middle int", "Settings\\filter\\offset_in_left int",
      "Settings\\filter\\offset_in_right int",    "Settings\\filter\\offset_in_top int",
      "Settings\\filter\\offset_in_bottom int",   "Settings\\filter\\offset_out_left int",
      "Settings\\filter\\offset_out_right int",   "Settings\\filter\\offset_out_top int",
      "Settings\\filter\\offset_out_bottom int",
  };
  EXPECT_EQ(App().writes, expected);

  // A second object has none of the values set above, so what it shows must have come from the
  // profile.
  CMenuWndSettings again;
  again.LoadSettings();
  EXPECT_EQ(again.m_nVolume, 77);
  EXPECT_EQ(again.m_osd.fontFace, CString(u"IPAGothic"));
  EXPECT_EQ(again.m_osd.fontColor, 0x123456u);
  EXPECT_EQ(again.m_nOffsets[5], -3);
  EXPECT_EQ(again.m_nSavedLayoutKind, 1) << "the current layout is what is saved";
  EXPECT_EQ(again.m_strPrevFile, CString(u"C:\\録画\\a.ksv"));
}

// Without a player; the main window's tests load the settings while it plays.
TEST_F(Settings, ScreenModeAtLoad) {
  // The fields use, play and stored go into the profile; before is the mode the object already
  // holds when the load begins.
  struct Row {
    int line;
    int use, play, stored;
    int before, expected;
  };
  // The starting mode 1 differs from the stored mode 3 and from the normal mode 0, so the result
  // tells which of the three was taken: 3, 1 and 0 for the three rows.
  const Row rows[] = {
      {__LINE__, 1, 2, 3, 1, 3},  // the play screen mode asks for the stored full-screen mode
      {__LINE__, 1, 1, 3, 1, 1},  // another play screen mode keeps the current one
      {__LINE__, 0, 2, 3, 1, 0},  // not used and nothing plays: normal
  };
  for (const Row& row : rows) {
    // Names the table row in the message of any check that fails inside this round.
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    App().WriteProfileInt(u"Settings\\video", u"use_play_screen_mode", row.use);
    App().WriteProfileInt(u"Settings\\video", u"play_screen_mode", row.play);
    App().WriteProfileInt(u"Settings\\video", u"full_screen", row.stored);
    CMenuWndSettings w;
    // Set before the load, since the second row expects the load to keep the mode it finds.
    w.m_nScreenMode = row.before;
    w.LoadSettings();
    EXPECT_EQ(w.m_nScreenMode, row.expected);
    // The saved mode has to follow the mode chosen by the load, not the number stored in the
    // profile: in the third row it is 0 although 3 is stored.
    EXPECT_EQ(w.m_nSavedScreenMode, row.expected);
  }
}

// Collects the names from head to tail and checks on the way that each item has number 0. An empty
// list gives an empty vector.
std::vector<CString> ChannelNames(const CMenuWndSettings& w) {
  std::vector<CString> names;
  for (POSITION pos = w.m_channels.GetHeadPosition(); pos != nullptr;) {
    // GetNext returns the item at the position and then moves the position on; it becomes null
    // after the last item, which ends the loop.
    const CBroadItem& item = w.m_channels.GetNext(pos);
    EXPECT_EQ(item.number, 0);
    names.push_back(item.name);
  }
  return names;
}

// Region -3 takes its channels from the section PRESET2, where MaxCH gives the count and the
// subsections CH0 and CH1 give the names. A region of zero or more, here 31, is looked up in the
// built-in table.
TEST_F(Settings, ChannelsOfAUserPresetAndOfABuiltInRegion) {
  App().WriteProfileInt(u"PRESET2", u"MaxCH", 2);
  App().WriteProfileString(u"PRESET2\\CH0", u"SName", u"ＮＨＫ総合");
  App().WriteProfileString(u"PRESET2\\CH1", u"SName", u"テレビ東京");
  App().WriteProfileInt(u"Settings\\general", u"region", -3);
  CMenuWndSettings w;
  w.LoadSettings();
  w.LoadChannelList();
  EXPECT_EQ(w.m_nChannelCount, 2);
  EXPECT_EQ(ChannelNames(w), (std::vector<CString>{u"ＮＨＫ総合", u"テレビ東京"}));

  constexpr int kTokyo = 31;
  App().WriteProfileInt(u"Settings\\general", u"region", kTokyo);
  // The same object is loaded a second time on purpose: the region's channels must replace the two
  // of the preset, and a list that was only added to would fail the count below.
  w.LoadSettings();
  w.LoadChannelList();
  std::vector<CString> expected;
  for (const RegionStationSlot& slot : RegionStationTable[kTokyo]) {
    // An empty station name ends the used slots of a region.
    if (slot.stationName[0] == 0) break;
    expected.push_back(slot.stationName);
  }
  // Without this check an empty table row would let the comparisons below pass with nothing
  // compared.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(w.m_nChannelCount, (int)expected.size());
  EXPECT_EQ(ChannelNames(w), expected);
}

// The scanned table as the tuner library writes it after a real scan of the sample broadcast.
TEST_F(Settings, ChannelsOfTheScannedTable) {
  PelkoTunerSetPresence(true, false);
  // The folder has to be named before the broadcast is reloaded from it.
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  // A faster clock shortens the scan; it is set back to 1 once the device is closed.
  PelkoSetClockSpeed(10);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"SettingsScanWindow";
  RegisterClassW(&wc);
  // A message-only window is never shown, but it gives the scan a real window handle to work with.
  const HWND window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  std::atomic<bool> done{false};
  // The search call does not return before the scan has ended, so it runs on a thread of its own
  // while this thread, which owns the window, keeps handling messages. A message sent to a window
  // from another thread waits until the owner handles it, so a plain join here could leave both
  // threads waiting.
  std::thread scan([&] {
    int reserved = 0;
    EXPECT_EQ(DMB_SearchChannel(window, &reserved, 0), 1);
    done = true;
  });
  while (!done) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  // The thread has to be joined before its object is destroyed, and before the window it was given
  // goes away.
  scan.join();
  DestroyWindow(window);
  DMB_CloseDevice(nullptr, 0);
  PelkoSetClockSpeed(1);

  CMenuWndSettings w;
  w.LoadSettings();
  w.LoadChannelList();
  // No region is stored, so the default -1 applies, and with it the list comes from the scanned
  // table. The sample broadcast yields three channels.
  EXPECT_EQ(w.m_nChannelCount, 3);
  EXPECT_EQ(w.m_channels.GetCount(), 3);
  for (const CString& name : ChannelNames(w)) EXPECT_FALSE(name.IsEmpty());
}

}  // namespace
