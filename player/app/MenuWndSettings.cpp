/*
 * Moves the window's settings between the profile and its members by way of one table, kSettings,
 * which loading and saving both walk. LoadSettings takes the rows as they stand, because some
 * depend on members filled by earlier rows and some call a hook once their group is complete.
 * SaveSettings walks the same rows sorted by their save number and leaves out those with 0. Each
 * row's function turns an object into a Target, whose non-null pointer tells both walks what type
 * of value to read or write. The channel list and the program's version numbers are fetched here
 * too.
 */
#include "MenuWndSettings.h"

#include <algorithm>
#include <vector>

#include "BroadItem.h"
#include "ChannelLookup.h"
#include "ModuleVersion.h"
#include "Paths.h"

namespace {

// The backslash makes each section a nested registry key under the application's own.
// MenuWndTray.cpp and MenuWndUpdateCheck.cpp spell the general and update sections out again, so a
// renamed section has to change there as well.
constexpr const WCHAR* kGeneral = u"Settings\\general";
constexpr const WCHAR* kVideo = u"Settings\\video";
constexpr const WCHAR* kAudio = u"Settings\\audio";
constexpr const WCHAR* kOsd = u"Settings\\osd";
constexpr const WCHAR* kPlayback = u"Settings\\playback";
constexpr const WCHAR* kFilter = u"Settings\\filter";
constexpr const WCHAR* kUpdate = u"Settings\\update";
constexpr const WCHAR* kDefaultFontFace = u"MS PGothic";  // string 61375

using S = CMenuWndSettings;

// The member a value is kept in.
struct Target {
  // A row sets exactly one of the three pointers. BOOL members use this one, since BOOL is an int.
  // Loading and saving test text, then colour, and otherwise dereference number without a test, so
  // a row that set none would crash.
  int* number = nullptr;
  COLORREF* colour = nullptr;
  CString* text = nullptr;
};

// What LoadSettings does right after a row, before the next one.
enum class After { Nothing, VideoRect, OsdChoice, Offsets };

// One value of the profile and its member. Rows stand in load order; save is
// the value's place in SaveSettings' order (0: not saved).
struct Setting {
  const WCHAR* section;
  const WCHAR* key;
  int intDefault;
  // The type is chosen by Target::text, not by this field. For capture_folder the default goes
  // unused, because FolderSetting supplies its own.
  const WCHAR* stringDefault;  // non-null for string values
  // The numbers run from 1 to 49 without a repeat. std::sort does not keep equal elements in
  // order, so a repeated number would leave the order of those two writes open.
  int save;
  After after;
  // A lambda without captures converts to a plain function pointer, which lets the table be
  // constexpr and still reach the members of whichever object is passed in.
  Target (*member)(S&);
};

// Row order matters in a few places. The three ratio rows precede RecomputeVideoRect,
// draw_on_image closes the osd group before ApplyOsdChoice, and all eight offsets are in place
// before ApplyPictureOffsets. The two play screen mode rows must stay above full_screen, whose
// loading reads their members.
constexpr Setting kSettings[] = {
    {kGeneral, u"LastVideoChannel", 0, nullptr, 0, After::Nothing, [](S& s) { return Target{&s.m_nLastChannel}; }},
    {kGeneral, u"ShowCaption", 0, nullptr, 1, After::Nothing, [](S& s) { return Target{&s.m_bShowCaption}; }},
    {kGeneral, u"ShowChannel", 1, nullptr, 2, After::Nothing, [](S& s) { return Target{&s.m_bShowChannel}; }},
    {kGeneral, u"LastMenu", 320, nullptr, 0, After::Nothing, [](S& s) { return Target{&s.m_nChannelWindowPage}; }},
    {kGeneral, u"play_at_start", 0, nullptr, 7, After::Nothing, [](S& s) { return Target{&s.m_nPlayAtStart}; }},
    {kGeneral, u"ui_mode", 3, nullptr, 14, After::Nothing, [](S& s) { return Target{&s.m_nSavedLayoutKind}; }},
    {kAudio, u"amp", 2, nullptr, 0, After::Nothing, [](S& s) { return Target{&s.m_nAmp}; }},
    {kVideo, u"screen_ratio", 0, nullptr, 3, After::Nothing, [](S& s) { return Target{&s.m_nScreenRatio}; }},
    {kVideo, u"horizontal_ratio", 0, nullptr, 4, After::Nothing, [](S& s) { return Target{&s.m_nHorizontalRatio}; }},
    {kVideo, u"vertical_ratio", 0, nullptr, 5, After::VideoRect, [](S& s) { return Target{&s.m_nVerticalRatio}; }},
    {kGeneral, u"timeshift_dur", 120, nullptr, 6, After::Nothing, [](S& s) { return Target{&s.m_nTimeshiftDuration}; }},
    {kOsd, u"font_face", 0, kDefaultFontFace, 20, After::Nothing, [](S& s) { return Target{nullptr, nullptr, &s.m_osd.fontFace}; }},
    {kOsd, u"font_size", 14, nullptr, 21, After::Nothing, [](S& s) { return Target{&s.m_osd.fontSize}; }},
    {kOsd, u"font_color", 0xFFFF, nullptr, 22, After::Nothing, [](S& s) { return Target{nullptr, &s.m_osd.fontColor}; }},
    {kOsd, u"font_bold", 0, nullptr, 23, After::Nothing, [](S& s) { return Target{&s.m_osd.fontBold}; }},
    {kOsd, u"font_hide", 0, nullptr, 24, After::Nothing, [](S& s) { return Target{&s.m_osd.fontHide}; }},
    {kOsd, u"align", 0, nullptr, 25, After::Nothing, [](S& s) { return Target{&s.m_osd.align}; }},
    {kOsd, u"side_margin", 1, nullptr, 26, After::Nothing, [](S& s) { return Target{&s.m_osd.sideMargin}; }},
    {kOsd, u"upper_margin", 1, nullptr, 27, After::Nothing, [](S& s) { return Target{&s.m_osd.upperMargin}; }},
    {kOsd, u"outline_color", 0, nullptr, 29, After::Nothing, [](S& s) { return Target{nullptr, &s.m_osd.outlineColor}; }},
    {kOsd, u"outline_type", 0, nullptr, 28, After::Nothing, [](S& s) { return Target{&s.m_osd.outlineType}; }},
    {kOsd, u"aliasing", 1, nullptr, 30, After::Nothing, [](S& s) { return Target{&s.m_osd.aliasing}; }},
    {kOsd, u"duration", 2, nullptr, 31, After::Nothing, [](S& s) { return Target{&s.m_osd.duration}; }},
    {kOsd, u"draw_on_image", 0, nullptr, 19, After::OsdChoice, [](S& s) { return Target{&s.m_osd.drawOnImage}; }},
    {kVideo, u"colorkey", 0x1E1E1E, nullptr, 9, After::Nothing, [](S& s) { return Target{nullptr, &s.m_crColorKey}; }},
    {kVideo, u"proportion", 1, nullptr, 10, After::Nothing, [](S& s) { return Target{&s.m_bProportion}; }},
    {kVideo, u"use_play_screen_mode", 0, nullptr, 12, After::Nothing, [](S& s) { return Target{&s.m_nUsePlayScreenMode}; }},
    {kVideo, u"play_screen_mode", 0, nullptr, 13, After::Nothing, [](S& s) { return Target{&s.m_nPlayScreenMode}; }},
    {kVideo, u"full_screen", 0, nullptr, 11, After::Nothing, [](S& s) { return Target{&s.m_nScreenMode}; }},
    {kVideo, u"always_top", 0, nullptr, 15, After::Nothing, [](S& s) { return Target{&s.m_bAlwaysTop}; }},
    {kVideo, u"play_top", 0, nullptr, 16, After::Nothing, [](S& s) { return Target{&s.m_bPlayTop}; }},
    {kVideo, u"vertical_flip_in", 0, nullptr, 33, After::Nothing, [](S& s) { return Target{&s.m_bVerticalFlipIn}; }},
    {kVideo, u"vertical_flip_out", 0, nullptr, 34, After::Nothing, [](S& s) { return Target{&s.m_bVerticalFlipOut}; }},
    {kVideo, u"brightness", 128, nullptr, 35, After::Nothing, [](S& s) { return Target{&s.m_nBrightness}; }},
    {kVideo, u"saturation", 64, nullptr, 37, After::Nothing, [](S& s) { return Target{&s.m_nSaturation}; }},
    {kVideo, u"contrast", 64, nullptr, 36, After::Nothing, [](S& s) { return Target{&s.m_nContrast}; }},
    {kAudio, u"mute", 0, nullptr, 17, After::Nothing, [](S& s) { return Target{&s.m_bMute}; }},
    {kAudio, u"volume", 40, nullptr, 18, After::Nothing, [](S& s) { return Target{&s.m_nVolume}; }},
    {kVideo, u"repeat", 0, nullptr, 32, After::Nothing, [](S& s) { return Target{&s.m_bRepeat}; }},
    {kGeneral, u"capture_folder", 0, u"", 0, After::Nothing, [](S& s) { return Target{nullptr, nullptr, &s.m_strCaptureFolder}; }},
    {kGeneral, u"capture_num", 1, nullptr, 39, After::Nothing, [](S& s) { return Target{&s.m_nCaptureNum}; }},
    {kGeneral, u"prevfile", 0, u"", 38, After::Nothing, [](S& s) { return Target{nullptr, nullptr, &s.m_strPrevFile}; }},
    {kPlayback, u"custom_seek", 10, nullptr, 40, After::Nothing, [](S& s) { return Target{&s.m_nCustomSeek}; }},
    {kPlayback, u"custom_seek_middle", 60, nullptr, 41, After::Nothing, [](S& s) { return Target{&s.m_nCustomSeekMiddle}; }},
    {kFilter, u"offset_in_left", 0, nullptr, 42, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[0]}; }},
    {kFilter, u"offset_in_right", 0, nullptr, 43, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[1]}; }},
    {kFilter, u"offset_in_top", 0, nullptr, 44, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[2]}; }},
    {kFilter, u"offset_in_bottom", 0, nullptr, 45, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[3]}; }},
    {kFilter, u"offset_out_left", 0, nullptr, 46, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[4]}; }},
    {kFilter, u"offset_out_right", 0, nullptr, 47, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[5]}; }},
    {kFilter, u"offset_out_top", 0, nullptr, 48, After::Nothing, [](S& s) { return Target{&s.m_nOffsets[6]}; }},
    {kFilter, u"offset_out_bottom", 0, nullptr, 49, After::Offsets, [](S& s) { return Target{&s.m_nOffsets[7]}; }},
    {kGeneral, u"play_at_latest", 0, nullptr, 0, After::Nothing, [](S& s) { return Target{&s.m_bPlayAtLatest}; }},
    {kUpdate, u"update_prog", 1, nullptr, 8, After::Nothing, [](S& s) { return Target{&s.m_bUpdateProg}; }},
};

// Going through CString compares the characters, with case; comparing the two pointers directly
// would only tell whether they are the same address.
bool IsKey(const Setting& row, const WCHAR* key) { return CString(row.key) == key; }

// An empty folder setting becomes its folder under the data folder, written back and made.
CString FolderSetting(CWinApp* app, const WCHAR* key, const WCHAR* folderName) {
  // A folder already set is returned as it is and is not created here. For an empty one the two
  // parts are joined with nothing between them, so the separator has to come from the end of
  // GetDataFolder's result.
  CString folder = app->GetProfileString(kGeneral, key, u"");
  if (folder.IsEmpty()) {
    folder = GetDataFolder() + folderName;
    app->WriteProfileString(kGeneral, key, folder);
    CreateDirectoryPath(folder);
  }
  return folder;
}

}  // namespace

CMenuWndSettings::CMenuWndSettings() = default;
CMenuWndSettings::~CMenuWndSettings() = default;

void CMenuWndSettings::LoadSettings(int) {
  CWinApp* app = AfxGetApp();
  // GetProfileInt returns an unsigned value, so a missing region arrives as 0xFFFFFFFF and the
  // cast turns it back into -1. The region is set before the count is taken, because the channel
  // lookups read it.
  m_nRegion = (int)app->GetProfileInt(kGeneral, u"region", -1);
  m_nChannelCount = GetChannelCount();
  m_strLastChannelType = app->GetProfileString(kGeneral, u"LastChannelType", u"Video");
  // The default above covers only a missing value. One stored as an empty string comes back empty
  // and is replaced here.
  if (m_strLastChannelType.IsEmpty()) m_strLastChannelType = u"Video";
  // This mode is not a profile value: each load sets it to 2, which the caption code in
  // MenuWndView.cpp treats as captions not drawn over the picture.
  m_nCaptionDisplayMode = 2;

  for (const Setting& row : kSettings) {
    const Target target = row.member(*this);
    // The two keys with rules of their own are picked out by name first; otherwise they would fall
    // into the plain text and number branches below.
    if (IsKey(row, u"capture_folder")) {
      m_strCaptureFolder = FolderSetting(app, row.key, u"キャプチャフォルダ\\");
    } else if (IsKey(row, u"full_screen")) {
      // The screen mode follows the play screen mode when asked to, and is normal while nothing plays.
      if (m_nUsePlayScreenMode != 0 && m_nPlayScreenMode == 2) {
        // With use 1 and play mode 2 the stored value is read. With use 0 and no player the mode
        // becomes 0. In the remaining cases, such as use 0 during playback or use 1 with play mode
        // 0, the member keeps its value, so a reload leaves the mode on screen alone.
        m_nScreenMode = (int)app->GetProfileInt(row.section, row.key, row.intDefault);
      } else if (m_nUsePlayScreenMode == 0 && !HasPlayer()) {
        m_nScreenMode = 0;
      }
      // Taken after whichever case applied, so the copy also follows a mode that was merely kept.
      m_nSavedScreenMode = m_nScreenMode;
    } else if (target.text != nullptr) {
      *target.text = app->GetProfileString(row.section, row.key, row.stringDefault);
    } else if (target.colour != nullptr) {
      *target.colour = (COLORREF)app->GetProfileInt(row.section, row.key, row.intDefault);
    } else {
      *target.number = (int)app->GetProfileInt(row.section, row.key, row.intDefault);
    }
    // The hook runs inside the loop and sees only the members loaded so far; rows further down
    // still hold their earlier values.
    switch (row.after) {
      case After::VideoRect: RecomputeVideoRect(); break;
      case After::OsdChoice: ApplyOsdChoice(); break;
      case After::Offsets: ApplyPictureOffsets(); break;
      case After::Nothing: break;
    }
  }
  // The recording folder is kept in the profile only; its readers read it there.
  FolderSetting(app, u"rec_folder", u"録画フォルダ\\");
}

// Writes the members back without checking the results. Rows numbered 0, such as LastMenu and amp,
// are loaded here but not written, so changes to their members do not reach the profile through
// this method.
void CMenuWndSettings::SaveSettings() {
  CWinApp* app = AfxGetApp();
  std::vector<size_t> order;
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (kSettings[i].save > 0) order.push_back(i);
  }
  // Indexes are sorted rather than rows, since the table is constant and its own order is needed
  // for loading.
  std::sort(order.begin(), order.end(), [](size_t a, size_t b) { return kSettings[a].save < kSettings[b].save; });
  for (size_t i : order) {
    const Setting& row = kSettings[i];
    const Target target = row.member(*this);
    if (IsKey(row, u"ui_mode")) {
      // Loading fills m_nSavedLayoutKind from this key, while m_nLayoutKind starts at -1 until a
      // layout is set.
      app->WriteProfileInt(row.section, row.key, m_nLayoutKind);  // the current layout, not the loaded one
    } else if (target.text != nullptr) {
      app->WriteProfileString(row.section, row.key, *target.text);
    } else if (target.colour != nullptr) {
      app->WriteProfileInt(row.section, row.key, (int)*target.colour);
    } else {
      app->WriteProfileInt(row.section, row.key, *target.number);
    }
  }
}

// The channel lookups read the region and its table, scanned, preset or built in.
void CMenuWndSettings::LoadChannelList() {
  // Emptied first, so a second call replaces the list instead of adding to it.
  m_channels.RemoveAll();
  const int count = GetChannelCount();
  for (int i = 0; i < count; ++i) {
    int frequency = 0, bitRate = 0;
    CString bname, sname;
    // An index whose lookup fails is skipped, so the list can be shorter than count and a position
    // in it need not equal the lookup index. Of the four results only sname is kept.
    if (GetChannelInfo(i, &frequency, &bname, &sname, &bitRate)) m_channels.AddTail(CBroadItem(sname, 0));
  }
}

// All four number pointers must be valid, since they are written without a test. If the version
// block cannot be loaded, the fixed text is used and parsed in the same way.
void CMenuWndSettings::GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d) {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CModuleVersion version;
  text = version.LoadVersionInfo(path) ? version.QueryString(u"ProductVersion") : CString(u"2, 1, 4, 0");
  *a = *b = *c = *d = 0;
  // Parsing stops at the first mismatch and the zeros set above remain for the rest: "2, 1" gives
  // 2, 1, 0, 0. The separator has to be a comma, and the blank after it is optional.
  swscanf(text, u"%d, %d, %d, %d", a, b, c, d);
}

