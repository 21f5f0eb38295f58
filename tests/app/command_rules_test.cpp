// The main window's command rules as plain functions: the menu's update
// rules over the player and window state, the context menu as it is made
// ready, and the moving and sizing geometry.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "CmdUpdateRules.h"
#include "ContextMenu.h"
#include "MainWindowCommands.h"
#include "PlayStateDisplay.h"
#include "SizingRules.h"
#include "base/unicode.h"
#include "resource.h"

namespace {

// ---- Update rules ----

// Every command whose rule decides whether it is enabled.
const std::vector<UINT> kEnableRuled = {
    ID_PLAY, ID_PAUSE, ID_STOP, ID_FILE_CLOSE, ID_CHANNEL_SCAN, ID_CHANNEL_LIST, ID_SPEED_UP, ID_SPEED_DOWN,
    ID_SEEK_BACK_CUSTOM, ID_SEEK_FORWARD_CUSTOM, ID_SEEK_BACK_MIDDLE, ID_SEEK_FORWARD_MIDDLE, ID_RECORD, ID_TIMESHIFT,
    32961, ID_VIEW_NORMAL_SIZE, ID_VIEW_DOUBLE_SIZE, ID_MAXIMIZE, ID_FULL_SCREEN, ID_TOGGLE_SKIN_LAYOUT,
    ID_RATIO_NORMAL, ID_RATIO_4_3, ID_RATIO_16_9, ID_OPTIONS, ID_ABOUT, ID_CAPTURE, ID_COPY_PICTURE, ID_VOLUME_UP,
    ID_VOLUME_DOWN, ID_DUAL_MONO_BOTH, ID_DUAL_MONO_MAIN, ID_DUAL_MONO_SUB, ID_CAPTION_OVERLAY, ID_SEEK_TO_START,
    ID_SEEK_TO_MIDDLE, ID_SEEK_TO_END, ID_STEP_FRAME, 32816, 32818, 32819, 32877};

// Enabled whenever a player exists, whatever it plays.
const std::set<UINT> kAnyPlayer = {ID_FILE_CLOSE,   ID_CAPTURE,       ID_COPY_PICTURE,   ID_SEEK_TO_START,
                                   ID_SEEK_TO_MIDDLE, ID_SEEK_TO_END, ID_VIEW_NORMAL_SIZE, ID_VIEW_DOUBLE_SIZE,
                                   ID_MAXIMIZE,     ID_RATIO_NORMAL,  ID_RATIO_4_3,      ID_RATIO_16_9,
                                   ID_DUAL_MONO_BOTH, ID_DUAL_MONO_MAIN, ID_DUAL_MONO_SUB, 32816,
                                   32818,           32819,            32877};
// Commands that stay on with no player and the tuner closed. The rows below take the volume pair
// away on mute, and the channel list, options and about items while the scan window is open.
const std::set<UINT> kIdleWindow = {ID_CHANNEL_LIST, ID_OPTIONS, ID_ABOUT, ID_VOLUME_UP, ID_VOLUME_DOWN};
// Speed, step and relative seek commands, expected only in the rows that play a file. A live
// player does not get them, even while time-shifting.
const std::set<UINT> kFileOnly = {ID_SPEED_UP, ID_SPEED_DOWN, ID_STEP_FRAME, ID_SEEK_BACK_CUSTOM,
                                  ID_SEEK_FORWARD_CUSTOM, ID_SEEK_BACK_MIDDLE, ID_SEEK_FORWARD_MIDDLE};

// The parts may overlap: an id found in several of them is kept once, so rows can combine groups
// freely.
std::set<UINT> Join(std::initializer_list<std::set<UINT>> parts) {
  std::set<UINT> all;
  for (const auto& p : parts) all.insert(p.begin(), p.end());
  return all;
}

// Takes its set by value, so the shared groups and `live` stay whole for the next row. An id that
// is not in the set is ignored.
std::set<UINT> Without(std::set<UINT> from, std::initializer_list<UINT> ids) {
  for (UINT id : ids) from.erase(id);
  return from;
}

// Sets only the tuner flag. The other fields keep CommandState's defaults, so a changed default
// there shifts the meaning of nearly every row in both tables.
CommandState Idle(bool tunerOpen = true) {
  CommandState s;
  s.tunerOpen = tunerOpen;
  return s;
}

// Builds on Idle(), so the tuner is open and nothing is recorded, shifted or scanned. In the table
// below state 3 offers pause, states 1 and 2 offer play, and state 4 offers neither.
CommandState Playing(PlayerKind kind, int state, bool video = true) {
  CommandState s = Idle();
  s.player = kind;
  s.playerState = state;
  s.hasVideo = video;
  return s;
}

// The state comes in by value and is changed as a copy, which lets a row alter a temporary such as
// Idle() inside one expression.
template <typename F>
CommandState With(CommandState s, F change) {
  change(s);
  return s;
}

// `enabled` is the whole expected set: a ruled command missing from it must come out disabled.
// `line` leads a failure back to its row.
struct EnableRow {
  CommandState state;
  std::set<UINT> enabled;
  int line;
};
// Variadic because the preprocessor splits arguments at commas inside braces, such as
// {ID_VOLUME_UP, ID_VOLUME_DOWN}. __VA_ARGS__ puts them back together. The name is redefined for
// each table, hence the #undef after each test.
#define ROW(...) EnableRow{__VA_ARGS__, __LINE__}

TEST(UpdateRules, EnableTableOverPlayerTunerScanRecordingTimeShiftMuteAndCaptions) {
  // The full set for a live picture with the tuner open and nothing else going on. The live rows
  // are written as differences from it. Closing the tuner or opening the scan window takes
  // ID_RECORD but leaves 32961; time-shifting takes both.
  const std::set<UINT> live = Join({kAnyPlayer, kIdleWindow, {ID_STOP, ID_CHANNEL_SCAN, ID_RECORD, ID_TIMESHIFT,
                                                              32961, ID_FULL_SCREEN}});
  const EnableRow rows[] = {
      ROW(Idle(), Join({kIdleWindow, {ID_PLAY, ID_CHANNEL_SCAN}})),
      ROW(Idle(false), kIdleWindow),
      ROW(With(Idle(), [](CommandState& s) { s.scanWindow = true; }), {ID_VOLUME_UP, ID_VOLUME_DOWN}),
      ROW(Playing(PlayerKind::Live, 3), live),
      // Recording keeps time-shift away; the record item stays for the stop.
      ROW(With(Playing(PlayerKind::Live, 3), [](CommandState& s) { s.recording = true; }),
          Without(live, {ID_TIMESHIFT})),
      // Live pauses only while time-shifting, and then cannot record.
      ROW(With(Playing(PlayerKind::Live, 3), [](CommandState& s) { s.timeShifting = true; }),
          Join({Without(live, {ID_RECORD, 32961}), {ID_PAUSE}})),
      ROW(With(Playing(PlayerKind::Live, 2), [](CommandState& s) { s.timeShifting = true; }),
          Join({Without(live, {ID_RECORD, 32961}), {ID_PLAY}})),
      ROW(With(Playing(PlayerKind::Live, 3), [](CommandState& s) { s.tunerOpen = false; }),
          Without(live, {ID_CHANNEL_SCAN, ID_RECORD})),
      ROW(With(Playing(PlayerKind::Live, 3), [](CommandState& s) { s.scanWindow = true; }),
          Without(live, {ID_CHANNEL_SCAN, ID_RECORD, ID_CHANNEL_LIST, ID_OPTIONS, ID_ABOUT})),
      // A sound-only file: no full screen, the compact layout may be toggled.
      ROW(Playing(PlayerKind::File, 3, false),
          Join({kAnyPlayer, kIdleWindow, kFileOnly, {ID_PAUSE, ID_STOP, ID_CHANNEL_SCAN, ID_TOGGLE_SKIN_LAYOUT}})),
      ROW(Playing(PlayerKind::File, 1),
          Join({kAnyPlayer, kIdleWindow, kFileOnly, {ID_PLAY, ID_STOP, ID_CHANNEL_SCAN, ID_FULL_SCREEN}})),
      // Being built: neither played nor stopped again.
      ROW(Playing(PlayerKind::File, 4), Join({kAnyPlayer, kIdleWindow, kFileOnly, {ID_CHANNEL_SCAN, ID_FULL_SCREEN}})),
      ROW(With(Idle(), [](CommandState& s) { s.muted = true; }), {ID_PLAY, ID_CHANNEL_SCAN, ID_CHANNEL_LIST,
                                                                  ID_OPTIONS, ID_ABOUT}),
      ROW(With(Idle(), [](CommandState& s) { s.captionsOn = true; }),
          Join({kIdleWindow, {ID_PLAY, ID_CHANNEL_SCAN, ID_CAPTION_OVERLAY}})),
      ROW(With(Idle(), [](CommandState& s) { s.optionsOpen = true; }),
          Without(Join({kIdleWindow, {ID_PLAY, ID_CHANNEL_SCAN}}), {ID_OPTIONS})),
  };
  for (const EnableRow& row : rows) {
    SCOPED_TRACE(row.line);
    // The loop runs over kEnableRuled and not over the row's set, so an id added to a set but not
    // to that list is never tested.
    for (UINT id : kEnableRuled) {
      const CommandUpdate u = CommandUpdateFor(id, row.state);
      EXPECT_TRUE(u.hasRule) << id;
      // `enabled` has three values: 1, 0 and -1 for a rule that does not decide it. Comparing with
      // 0 therefore also fails a rule that leaves the state undecided.
      EXPECT_EQ(u.enabled, row.enabled.count(id) ? 1 : 0) << "command " << id;
    }
  }
}
#undef ROW

// Like EnableRow, but `checked` lists the items with a check mark, and every other id in
// checkRuled must be explicitly unchecked.
struct CheckRow {
  CommandState state;
  std::set<UINT> checked;
  int line;
};
#define ROW(...) CheckRow{__VA_ARGS__, __LINE__}

TEST(UpdateRules, CheckTable) {
  const std::vector<UINT> checkRuled = {
      ID_REPEAT, ID_REPEAT_BUTTON, ID_KEEP_SCREEN_MODE, ID_VIEW_NORMAL_SIZE, ID_VIEW_DOUBLE_SIZE, ID_MAXIMIZE,
      ID_FULL_SCREEN, ID_TOGGLE_SKIN_LAYOUT, ID_ALWAYS_ON_TOP, ID_ON_TOP_WHILE_PLAYING, ID_RATIO_NORMAL, ID_RATIO_4_3,
      ID_RATIO_16_9, ID_FLIP_INPUT, ID_FLIP_OUTPUT, ID_MUTE, ID_DUAL_MONO_BOTH, ID_DUAL_MONO_MAIN, ID_DUAL_MONO_SUB,
      ID_CAPTION_OVERLAY};
  // Shortens the rows that differ from the idle state in a field or a few. The generic parameter
  // accepts each row's own lambda type.
  auto idle = [](auto change) { return With(Idle(), change); };
  const CheckRow rows[] = {
      // The natural shape and the 100 % view of a normal window.
      ROW(Idle(), {ID_VIEW_NORMAL_SIZE, ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.zoom = 2.0f; }), {ID_VIEW_DOUBLE_SIZE, ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.zoom = 1.5f; }), {ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.layoutKind = 0; }), {ID_TOGGLE_SKIN_LAYOUT, ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.screenMode = 1; }), {ID_MAXIMIZE, ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.screenMode = 2; }), {ID_FULL_SCREEN, ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.screenMode = 3; }), {ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.ratioMode = 1; }), {ID_VIEW_NORMAL_SIZE, ID_RATIO_4_3}),
      ROW(idle([](CommandState& s) { s.ratioMode = 2; }), {ID_VIEW_NORMAL_SIZE, ID_RATIO_16_9}),
      ROW(idle([](CommandState& s) {
            // All the independent flags at once, to show that each reaches its own item and none
            // disturbs another. The zoom is untouched, so the normal size item stays checked.
            s.repeat = s.keepProportion = s.alwaysOnTop = s.onTopWhilePlaying = true;
            s.flipInput = s.flipOutput = s.muted = true;
            // Modes 1 and 2 check 4:3 and 16:9, and the default checks the normal ratio. 5 is none
            // of these, so no ratio item may be checked.
            s.ratioMode = 5;
          }),
          {ID_REPEAT, ID_REPEAT_BUTTON, ID_KEEP_SCREEN_MODE, ID_VIEW_NORMAL_SIZE, ID_ALWAYS_ON_TOP,
           ID_ON_TOP_WHILE_PLAYING, ID_FLIP_INPUT, ID_FLIP_OUTPUT, ID_MUTE}),
      // The overlay item is checked only for captions on in mode 1.
      ROW(idle([](CommandState& s) { s.captionsOn = true; }), {ID_VIEW_NORMAL_SIZE, ID_RATIO_NORMAL}),
      ROW(idle([](CommandState& s) { s.captionsOn = true, s.captionMode = 1; }),
          {ID_VIEW_NORMAL_SIZE, ID_RATIO_NORMAL, ID_CAPTION_OVERLAY}),
      ROW(idle([](CommandState& s) { s.captionMode = 1; }), {ID_VIEW_NORMAL_SIZE, ID_RATIO_NORMAL}),
      // The decoder's dual-mono mode counts only with a player.
      ROW(idle([](CommandState& s) { s.dualMonoMode = 1; }), {ID_VIEW_NORMAL_SIZE, ID_RATIO_NORMAL}),
      ROW(With(Playing(PlayerKind::Live, 3), [](CommandState& s) { s.dualMonoMode = 2; }),
          {ID_VIEW_NORMAL_SIZE, ID_RATIO_NORMAL, ID_DUAL_MONO_SUB}),
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.line);
    // A checked value of -1 would fail here as well: these rules must clear the mark, not just
    // leave it alone.
    for (UINT id : checkRuled)
      EXPECT_EQ(CommandUpdateFor(id, row.state).checked, row.checked.count(id) ? 1 : 0) << "command " << id;
  }
}
#undef ROW

TEST(UpdateRules, CommandsWithoutRulesAndTheSeekTexts) {
  for (UINT id : std::vector<UINT>{ID_PLAY_PAUSE, ID_CHANNEL_NEXT, ID_CHANNEL_PREV, ID_CHANNEL_FIRST, ID_OPEN_FILES,
                                   ID_RECORD_STOP, ID_ESCAPE_FULL_SCREEN, ID_HELP_FILE, ID_PAGE_BACK, 32955, 40750})
    EXPECT_FALSE(CommandUpdateFor(id, Idle()).hasRule) << id;
  // Rules that only check leave the enabled state as the menu stores it.
  EXPECT_EQ(CommandUpdateFor(ID_MUTE, Idle()).enabled, -1);
  // The opposite case: ID_PLAY decides only whether it is enabled, so its check mark is left
  // undecided.
  EXPECT_EQ(CommandUpdateFor(ID_PLAY, Idle()).checked, -1);

  CommandState s = Playing(PlayerKind::File, 3);
  // The two step lengths differ so that a rule reading the wrong one is noticed. Back and forward
  // of a pair share one length.
  s.customSeek = 15;
  s.middleSeek = 90;
  // The rule gives a string id and a number, not finished text. FormatStepText, tested below,
  // joins the two.
  const struct {
    UINT id;
    UINT text;
    int seconds;
  } seeks[] = {{ID_SEEK_BACK_CUSTOM, 61289, 15},
               {ID_SEEK_FORWARD_CUSTOM, 61290, 15},
               {ID_SEEK_BACK_MIDDLE, 61292, 90},
               {ID_SEEK_FORWARD_MIDDLE, 61293, 90}};
  for (const auto& seek : seeks) {
    const CommandUpdate u = CommandUpdateFor(seek.id, s);
    EXPECT_EQ(u.textId, seek.text);
    EXPECT_EQ(u.textNumber, seek.seconds);
  }
  // %1 becomes the number, and the tab with the key name after it must survive. Texts are compared
  // as UTF-8 so that they can be held in std::string.
  EXPECT_EQ(PelkoUtf16ToUtf8(FormatStepText(u"%1秒次へ\tCtrl+Left", 15).GetString()), "15秒次へ\tCtrl+Left");
  // A text without the %1 mark comes back unchanged and the number is dropped.
  EXPECT_EQ(PelkoUtf16ToUtf8(FormatStepText(u"no step", 15).GetString()), "no step");
}

// ---- The context menu ----

struct Item {
  UINT id;  // 0 separator, -1 popup
  std::string text;
  bool grayed;
};

// Reads the menu back by position, because separators and popups have no id of their own to look
// them up by.
std::vector<Item> Items(HMENU menu) {
  std::vector<Item> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Cleared for each item, so a separator, which has no text, reads back as an empty string.
    WCHAR text[128] = {};
    GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
    // For a popup, GetMenuState also packs the submenu's item count into the high byte. Testing
    // the MF_GRAYED bit alone keeps that count out of the result.
    items.push_back({GetMenuItemID(menu, i), PelkoUtf16ToUtf8(text),
                     (GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED) != 0});
  }
  return items;
}

std::vector<std::string> Texts(HMENU menu) {
  std::vector<std::string> texts;
  for (const Item& item : Items(menu)) texts.push_back(item.text);
  return texts;
}

// Names count from zero, so a name shows its channel index. An entry can be reset afterwards to
// make a channel without information.
ChannelNames Stations(int count) {
  ChannelNames names;
  for (int i = 0; i < count; ++i) {
    CString name;
    name.Format(u"局%d", i);
    names.emplace_back(name);
  }
  return names;
}

class ContextMenu : public testing::Test {
 protected:
  void SetUp() override {
    // A null module means the running program, so the menu resource must be linked into the test
    // executable itself.
    m_menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_CONTEXT_MENU));
    ASSERT_NE(m_menu, nullptr);
    // A loaded menu resource is a menu bar, and the popup that gets shown is its first submenu. It
    // belongs to m_menu and is not destroyed separately.
    m_popup = GetSubMenu(m_menu, 0);
  }
  // DestroyMenu also destroys the submenus still attached, so m_popup and the channel submenu need
  // no cleanup of their own.
  void TearDown() override { DestroyMenu(m_menu); }
  // The channel items sit two levels down: the popup's first item opens a submenu whose first item
  // is the channel popup.
  HMENU Channels() { return GetSubMenu(GetSubMenu(m_popup, 0), 0); }
  HMENU m_menu = nullptr;
  HMENU m_popup = nullptr;
};

TEST_F(ContextMenu, ElevenChannelsCarryCtrlKeysUpToTheTenthAndTheCaptionMenuGoes) {
  PrepareContextMenu(m_popup, ContextMenuState{}, Stations(11));
  // The keys follow the digit row: index 0 gets Ctrl+1, index 8 gets Ctrl+9 and index 9 gets
  // Ctrl+0. Index 10 has no digit left and keeps only the tab.
  EXPECT_EQ(Texts(Channels()),
            (std::vector<std::string>{"局0\tCtrl+1", "局1\tCtrl+2", "局2\tCtrl+3", "局3\tCtrl+4", "局4\tCtrl+5",
                                      "局5\tCtrl+6", "局6\tCtrl+7", "局7\tCtrl+8", "局8\tCtrl+9", "局9\tCtrl+0",
                                      "局10\t"}));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(GetMenuItemID(Channels(), i), (UINT)(ID_CHANNEL_FIRST + i));
  // The popup lost "字幕設定"; the speed items stand between the two separators.
  EXPECT_EQ(GetMenuItemCount(m_popup), 23);
  for (const Item& item : Items(m_popup)) EXPECT_NE(item.text, "字幕設定");
  // Position 8 is counted in the prepared popup, after the caption submenu has been taken out.
  EXPECT_EQ(Texts(GetSubMenu(m_popup, 8)),
            (std::vector<std::string>{"再生\tSpace", "一時停止\tSpace", "停止\tS", "", "Rewind custom\tCtrl+Left",
                                      "Forward custom\tCtrl+Right", "Rewind custom middle\tAlt+Left",
                                      "Forward custom middle\tAlt+Right", "", "標準速度", "早送り\tCtrl+Up",
                                      "遅く\tCtrl+Down", "", "繰り返し再生\tAlt+R"}));
}

TEST_F(ContextMenu, AChannelWithoutInformationGetsNoItemAndNoChannelsLeaveTheSubmenuEmpty) {
  ChannelNames names = Stations(3);
  names[1].reset();
  // With false as the last argument the names carry no tab and no key.
  FillChannelSubmenu(Channels(), names, false);
  EXPECT_EQ(Texts(Channels()), (std::vector<std::string>{"局0", "局2"}));
  // The id comes from the channel index and not from the menu position: the second item stands for
  // channel 2, so the gap left by channel 1 is kept in the ids.
  EXPECT_EQ(GetMenuItemID(Channels(), 1), (UINT)(ID_CHANNEL_FIRST + 2));
  // Filling removes one item, not all of them, so channel 2 from the first call is still there. A
  // menu filled twice would therefore keep old channels.
  FillChannelSubmenu(Channels(), {}, true);  // takes channel 0's item as the placeholder it was
  EXPECT_EQ(Texts(Channels()), (std::vector<std::string>{"局2"}));
}

struct MenuRow {
  // The rows fill this by position, so reordering the members of ContextMenuState would silently
  // change what each row means.
  ContextMenuState state;
  // Positions 0, 3 and 4, and the channel list item (20, at 19 once the
  // caption submenu is gone) after the adjustment: text and grayed.
  std::vector<Item> items;
  int line;
};
#define ROW(...) MenuRow{__VA_ARGS__, __LINE__}

TEST_F(ContextMenu, RecordTimeShiftScanAndChannelListItemsFollowTheState) {
  // GetMenuItemID returns -1 for an item that opens a submenu, and as a UINT that is the value
  // expected here.
  const Item open{(UINT)-1, "開ける", false};
  const Item record{ID_RECORD, "録画\tCtrl+R", false};
  const Item timeShift{ID_TIMESHIFT, "タイムシフト", false};
  const Item list{ID_CHANNEL_LIST, "チャンネルリスト\tF8", false};
  // Works on a copy, so the plain items can be reused in the other rows.
  auto gray = [](Item item) {
    item.grayed = true;
    return item;
  };
  // While recording, the record position changes both its id and its text. The time-shift position
  // changes only its text and keeps ID_TIMESHIFT, so one command both starts and stops it.
  const Item stop{ID_RECORD_STOP, "録画停止\tCtrl+E", false};
  const Item shiftStop{ID_TIMESHIFT, "タイムシフト停止", false};
  const MenuRow rows[] = {
      ROW({}, {open, gray(record), gray(timeShift), gray(list)}),
      ROW({true, false}, {open, gray(record), gray(timeShift), list}),
      ROW({true, true}, {open, record, timeShift, list}),
      ROW({true, true, true}, {open, stop, gray(timeShift), list}),
      ROW({true, true, false, true}, {open, gray(record), shiftStop, list}),
      ROW({true, true, true, true}, {open, gray(stop), shiftStop, list}),
      ROW({false, false, false, false, true}, {gray(open), gray(record), gray(timeShift), gray(list)}),
  };
  for (const MenuRow& row : rows) {
    SCOPED_TRACE(row.line);
    // Loaded afresh for each row: preparing a menu removes the caption submenu and rewrites items,
    // so a second pass would start from shifted positions.
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_CONTEXT_MENU));
    HMENU popup = GetSubMenu(menu, 0);
    // Grayed as a stale state would leave it: a player enables it.
    EnableMenuItem(popup, 20, MF_BYPOSITION | MF_GRAYED);
    PrepareContextMenu(popup, row.state, Stations(2));
    const std::vector<Item> items = Items(popup);
    // These are positions after preparation. The channel list item grayed at 20 above is read back
    // at 19.
    const size_t positions[] = {0, 3, 4, 19};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(items[positions[i]].id, row.items[i].id) << positions[i];
      EXPECT_EQ(items[positions[i]].text, row.items[i].text) << positions[i];
      EXPECT_EQ(items[positions[i]].grayed, row.items[i].grayed) << positions[i];
    }
    // The scan dialog keeps the channel list out: the placeholder stays.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetSubMenu(popup, 0), 0)), row.state.scanWindow ? 1 : 2);
    DestroyMenu(menu);
  }
}
#undef ROW

// ---- Moving and sizing ----

SizingFrame Frame(bool docked = false, int channelButton = 0, const FrameMetrics& metrics = kFullFrameMetrics) {
  // Without arguments this is the plain full frame: 3 columns on each side, 23 rows above and 62
  // below the picture. A channel button width of 0 means that no strip is added.
  SizingFrame f;
  f.metrics = metrics;
  f.docked = docked;
  f.channelButtonWidth = channelButton;
  return f;
}

TEST(Sizing, MinimumWindowHoldsA320By240Picture) {
  // 320 picture columns plus the 3 + 3 of the frame. The channel strip adds 15 to make 341, and
  // the docked part adds 241 more to make 582.
  EXPECT_EQ(MinimumWindowSize(Frame()).cx, 326);
  EXPECT_EQ(MinimumWindowSize(Frame(false, kChannelStripWidth)).cx, 341);
  EXPECT_EQ(MinimumWindowSize(Frame(true, kChannelStripWidth)).cx, 582);
  // 240 picture rows plus 23 above and 62 below.
  EXPECT_EQ(MinimumWindowSize(Frame()).cy, 325);
}

// `edge` holds the WM_SIZING codes: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7
// bottom-left, 8 bottom-right.
struct SizingRow {
  UINT edge;
  RECT before;
  RECT after;
  float zoom;  // 0: unchanged
  int line;
};
#define ROW(...) SizingRow{__VA_ARGS__, __LINE__}

TEST(Sizing, LimitSizingKeepsThePictureProportionAndTheWorkAreaEdges) {
  // A 320 x 180 picture with a 60-row caption strip: Q = 240. The frame adds
  // 3 + 3 + 15 across and 23 + 62 down; the work area is 0,0 - 1920,1040.
  SizingInput in;
  in.videoWidth = 320;
  in.videoHeight = 180;
  // The strip counts as part of the picture height, which is why the expected zoom divides by 240
  // and not by 180.
  in.captionStripHeight = 60;
  in.frame = Frame(false, kChannelStripWidth);
  in.workArea = RECT{0, 0, 1920, 1040};
  // In the expected rectangles 21 and 85 are the frame's share across and down. For the first row
  // 661 - 21 = 640 columns, and 240 * 638 / 320 = 478.5 is cut to 478 rows. In the last two rows
  // the formula gives only 238 rows for 320 columns, so the minimum of 240 decides.
  const SizingRow rows[] = {
      // Right edge: the height follows, Q * (width - 2) / W = 240 * 638 / 320 = 478.
      ROW(2, {100, 100, 100 + 661, 200}, {100, 100, 761, 100 + 85 + 478}, 478.0f / 240),
      // Left edge on the bottom of the work area: the top moves instead.
      ROW(1, {100, 500, 761, 1040}, {100, 1040 - 85 - 478, 761, 1040}, 478.0f / 240),
      // Top-left: always the top.
      ROW(4, {100, 100, 761, 900}, {100, 900 - 85 - 478, 761, 900}, 478.0f / 240),
      // Bottom edge: the width follows, 478 * 320 / 240 + 0.5 = 637, plus 2.
      ROW(6, {100, 100, 400, 100 + 85 + 478}, {100, 100, 100 + 21 + 639, 663}, 478.0f / 240),
      // Bottom edge touching the right of the work area: the left edge moves.
      ROW(6, {1500, 100, 1920, 663}, {1920 - 21 - 639, 100, 1920, 663}, 478.0f / 240),
      // Top-right against the right: the right edge moves all the same.
      ROW(5, {1500, 100, 1920, 663}, {1500, 100, 1500 + 21 + 639, 663}, 478.0f / 240),
      // Too small: held to the minimum first, never below 240 picture rows.
      ROW(8, {100, 100, 200, 150}, {100, 100, 441, 100 + 85 + 240}, 1.0f),
      ROW(7, {100, 100, 200, 150}, {200 - 341, 100, 200, 100 + 85 + 240}, 1.0f),
  };
  for (const SizingRow& row : rows) {
    SCOPED_TRACE(row.line);
    // LimitSizingRect edits the rectangle in place, so each row works on a copy.
    RECT r = row.before;
    const SizingZoom zoom = LimitSizingRect(row.edge, r, in);
    EXPECT_EQ(r.left, row.after.left);
    EXPECT_EQ(r.top, row.after.top);
    EXPECT_EQ(r.right, row.after.right);
    EXPECT_EQ(r.bottom, row.after.bottom);
    EXPECT_TRUE(zoom.changed);
    // With the proportion kept, both directions must report the same zoom.
    EXPECT_FLOAT_EQ(zoom.x, row.zoom);
    EXPECT_FLOAT_EQ(zoom.y, row.zoom);
  }
}
#undef ROW

TEST(Sizing, WithoutProportionOnlyTheMinimumPictureHoldsAndBothZoomsFollow) {
  SizingInput in;
  in.keepProportion = false;
  in.videoWidth = 320;
  in.videoHeight = 180;
  in.frame = Frame();
  in.workArea = RECT{0, 0, 1920, 1040};
  // There is no channel strip, so the frame takes 6 across and leaves 640 columns, twice the video
  // width. The 200 rows are below the minimum of 240 and grow to it, giving a vertical zoom of 240
  // / 180 while the horizontal one stays 2.
  RECT r{0, 0, 6 + 640, 85 + 200};
  const SizingZoom zoom = LimitSizingRect(8, r, in);
  EXPECT_EQ(r.right, 646);
  EXPECT_EQ(r.bottom, 85 + 240);  // the window minimum
  EXPECT_FLOAT_EQ(zoom.x, 2.0f);
  EXPECT_FLOAT_EQ(zoom.y, 240.0f / 180);
}

TEST(Sizing, TheCompactBarStaysThirtyTwoHighAndNothingHappensWithoutAPictureSize) {
  SizingInput in;
  in.layoutKind = kLayoutCompact;
  in.videoWidth = 320;
  in.videoHeight = 180;
  in.frame = Frame(false, 0, kCompactFrameMetrics);
  in.workArea = RECT{0, 0, 1920, 1040};
  // The dragged edge gives way and the opposite one holds. Dragging the top of a 50-high bar keeps
  // the bottom at 60 and puts the top at 60 - 32 = 28; dragging the bottom keeps the top at 10 and
  // ends at 42.
  const struct {
    UINT edge;
    RECT before;
    RECT after;
  } rows[] = {{2, {10, 10, 900, 42}, {10, 10, 900, 42}},
              {3, {10, 10, 900, 60}, {10, 28, 900, 60}},
              {6, {10, 10, 900, 60}, {10, 10, 900, 42}},
              {1, {10, 1008, 900, 1040}, {10, 1008, 900, 1040}}};
  for (const auto& row : rows) {
    RECT r = row.before;
    // No zoom is reported even in the rows where the rectangle is corrected, since the compact bar
    // shows no picture to scale.
    EXPECT_FALSE(LimitSizingRect(row.edge, r, in).changed);
    EXPECT_EQ(r.top, row.after.top);
    EXPECT_EQ(r.bottom, row.after.bottom);
    EXPECT_EQ(r.right, row.after.right);
  }
  // No width, or no height and no caption strip to divide by: the rectangle stays.
  for (auto [width, height] : {std::pair{0, 180}, std::pair{320, 0}}) {
    // `in` still describes the compact bar, so the layout must be set back. Otherwise the fixed
    // bar height would apply instead of the missing picture size.
    in.layoutKind = kLayoutVideo;
    in.videoWidth = width;
    in.videoHeight = height;
    // Far below the minimum window on purpose: if the minimum were applied before the size check,
    // this rectangle would grow.
    RECT r{0, 0, 50, 50};
    EXPECT_FALSE(LimitSizingRect(2, r, in).changed);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 50);
  }
}

TEST(Sizing, MovingSnapsToTheWorkAreaWithinNinePixelsNotTen) {
  const RECT work{0, 0, 1920, 1040};
  // Each window is 330 x 325. The distance counts on both sides of an edge, so 9 and -9 both land
  // on 0. At the right, 1920 - 1911 = 9 moves the left to 1590, and at the bottom, 1040 - 1031 = 9
  // moves the top to 715.
  const struct {
    RECT before;
    POINT expected;
  } rows[] = {{{9, 9, 339, 334}, {0, 0}},          {{10, 10, 340, 335}, {10, 10}},
              {{-9, -9, 321, 316}, {0, 0}},        {{1581, 100, 1911, 425}, {1590, 100}},
              {{1580, 100, 1910, 425}, {1580, 100}}, {{100, 706, 430, 1031}, {100, 715}},
              {{100, 705, 430, 1030}, {100, 705}}};
  for (const auto& row : rows) {
    RECT r = row.before;
    SnapToWorkArea(r, work);
    EXPECT_EQ(r.left, row.expected.x);
    EXPECT_EQ(r.top, row.expected.y);
    // Snapping shifts the window as a whole, so its size must not change.
    EXPECT_EQ(r.right - r.left, 330);
    EXPECT_EQ(r.bottom - r.top, 325);
  }
}

TEST(Sizing, DoubleClickAreasAreThePictureAndTheTopBarLeftOfTheFullScreenButton) {
  const SizingFrame frame = Frame(true, kChannelStripWidth);
  const SIZE client{800, 500};
  // Left end of the full screen button in the top bar: column 699 still toggles, while 700 and
  // everything tested to the right of it does not.
  const int button = 700;
  // The picture begins at 3,23 inclusive. Its right end is 800 - 3 - 15 - 241 = 541, so column 540
  // is inside and 541 is not. Its bottom end is 500 - 62 = 438, already outside.
  const struct {
    POINT at;
    bool toggles;
  } rows[] = {{{400, 200}, true},  {{3, 23}, true},   {{2, 200}, false},   {{800 - 3 - 15 - 241 - 1, 200}, true},
              {{800 - 3 - 15 - 241, 200}, false},   {{400, 500 - 62}, false}, {{699, 5}, true},
              {{700, 5}, false},  {{760, 5}, false}};
  for (const auto& row : rows)
    EXPECT_EQ(DoubleClickTogglesFullScreen(row.at, client, frame, button), row.toggles)
        << row.at.x << "," << row.at.y;
}

}  // namespace

namespace {

// ---- Table 128, every key ----

struct Key {
  BYTE modifiers;  // FCONTROL, FALT, FSHIFT
  // A virtual-key code. For letters and digits this equals the upper-case character, so 'S' here
  // means the key and not the typed letter.
  WORD key;
  WORD command;
};
// Short names keep the table rows narrow. Together they are also the mask that picks the modifier
// bits out of a loaded entry.
constexpr BYTE C = FCONTROL, A = FALT, S = FSHIFT;

// The keys as the command table gives them, with the dead keys whose
// commands nothing handles.
const Key kTable128[] = {
    {0, 'S', ID_STOP}, {0, VK_SPACE, ID_PLAY_PAUSE}, {0, VK_F4, ID_FILE_CLOSE}, {C, 'O', ID_OPEN_FILES},
    {C, '1', 40700}, {C, '2', 40701}, {C, '3', 40702}, {C, '4', 40703}, {C, '5', 40704},
    {C, '6', 40705}, {C, '7', 40706}, {C, '8', 40707}, {C, '9', 40708}, {C, '0', 40709},
    {A, 'R', ID_REPEAT}, {C, VK_UP, ID_SPEED_UP}, {C, VK_DOWN, ID_SPEED_DOWN},
    {C, VK_LEFT, ID_SEEK_BACK_CUSTOM}, {C, VK_RIGHT, ID_SEEK_FORWARD_CUSTOM}, {A, VK_LEFT, ID_SEEK_BACK_MIDDLE},
    {A, VK_RIGHT, ID_SEEK_FORWARD_MIDDLE}, {C, 'R', ID_RECORD}, {C, 'E', ID_RECORD_STOP},
    {C | A, '0', ID_KEEP_SCREEN_MODE}, {C | A, '1', ID_VIEW_NORMAL_SIZE}, {C | A, '2', ID_VIEW_DOUBLE_SIZE},
    {C, VK_RETURN, ID_MAXIMIZE}, {A, VK_RETURN, ID_FULL_SCREEN}, {0, VK_ESCAPE, ID_ESCAPE_FULL_SCREEN},
    {A, 'T', ID_ALWAYS_ON_TOP}, {C, 'T', ID_ON_TOP_WHILE_PLAYING}, {C, VK_F5, ID_RATIO_NORMAL},
    {C, VK_F6, ID_RATIO_4_3}, {C, VK_F7, ID_RATIO_16_9}, {C, 'V', ID_FLIP_INPUT}, {A, 'V', ID_FLIP_OUTPUT},
    {0, VK_RETURN, ID_HIDE_TO_TRAY}, {C, VK_NUMPAD8, ID_TRAY_ICON_ONLY}, {C | A | S, 'A', ID_VIDEO_WINDOW_CHILD},
    {0, VK_F2, ID_OPTIONS}, {0, VK_F1, ID_HELP_FILE}, {A, 'X', ID_APP_EXIT},
    {0, 'W', ID_PICTURE_RESET}, {0, 'E', ID_BRIGHTNESS_UP}, {0, 'Q', ID_BRIGHTNESS_DOWN},
    {0, 'D', ID_SATURATION_UP}, {0, 'A', ID_SATURATION_DOWN}, {0, 'C', ID_CONTRAST_UP}, {0, 'Z', ID_CONTRAST_DOWN},
    {C, 'S', ID_CAPTURE}, {0, 'M', ID_MUTE}, {0, VK_RIGHT, ID_VOLUME_UP}, {0, VK_LEFT, ID_VOLUME_DOWN},
    {C, 'M', ID_CAPTION}, {C, 'L', ID_CAPTION_OVERLAY},
    // Dead keys.
    {0, VK_F10, 32832}, {0, VK_F11, 32833}, {A, VK_DOWN, 32809}, {C | A, 'D', 32787}, {C, 'Q', 32859},
    {0, VK_PRIOR, ID_PAGE_BACK}, {0, VK_NEXT, ID_PAGE_FORWARD},
    {0, VK_NUMPAD1, 32866}, {0, VK_NUMPAD2, 32843}, {0, VK_NUMPAD3, 32867}, {0, VK_NUMPAD4, 41504},
    {0, VK_NUMPAD5, 32863}, {0, VK_NUMPAD6, 41503}, {0, VK_NUMPAD7, 32864}, {0, VK_NUMPAD8, 41502},
    {0, VK_NUMPAD9, 32865}, {C, VK_NUMPAD1, 32813}, {C, VK_NUMPAD2, 32836}, {C, VK_NUMPAD4, 32815},
    {C, VK_NUMPAD5, 41501}, {C, VK_NUMPAD6, 32814}, {C, VK_NUMPAD9, 32799},
    {A, '1', 40750}, {A, '2', 40751}, {A, '3', 40752}, {A, '4', 40753}, {A, '5', 40754},
    {A, '6', 40755}, {A, '7', 40756}, {A, '8', 40757}, {A, '9', 40758}, {A, '0', 40759},
};

TEST(Table128, HoldsExactlyTheCommandTablesKeys) {
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME));
  ASSERT_NE(table, nullptr);
  // With a null buffer the call only returns the number of entries, which sizes the vector for the
  // real copy that follows.
  std::vector<ACCEL> entries(CopyAcceleratorTableW(table, nullptr, 0));
  CopyAcceleratorTableW(table, entries.data(), (int)entries.size());
  std::set<std::tuple<int, int, int>> loaded, wanted;
  for (const ACCEL& a : entries) {
    // Without FVIRTKEY the entry's key would be a character code, and comparing it with the
    // table's virtual keys would mean nothing.
    EXPECT_TRUE(a.fVirt & FVIRTKEY) << a.cmd;
    // The mask drops FVIRTKEY and any other flag, so only the modifiers are compared. emplace
    // reports false when the same entry has been seen before.
    EXPECT_TRUE(loaded.emplace(a.fVirt & (C | A | S), a.key, a.cmd).second) << "twice: " << a.cmd;
  }
  for (const Key& k : kTable128) wanted.emplace(k.modifiers, k.key, k.command);
  // A row written twice in kTable128 would vanish in the set, and the sizes would then differ.
  EXPECT_EQ(wanted.size(), std::size(kTable128));
  // Both directions are checked entry by entry instead of comparing the sets whole, so a failure
  // names the command that is missing or extra.
  for (const auto& k : wanted) EXPECT_TRUE(loaded.count(k)) << "missing " << std::get<2>(k);
  for (const auto& k : loaded) EXPECT_TRUE(wanted.count(k)) << "extra " << std::get<2>(k);
  // One command for each key chord.
  std::set<std::pair<int, int>> chords;
  // The wanted set cannot catch this, because the same chord with two commands makes two different
  // entries. The modifiers are part of the chord: numpad 8 with and without Ctrl are two chords.
  for (const Key& k : kTable128) EXPECT_TRUE(chords.emplace(k.modifiers, k.key).second) << k.command;
  DestroyAcceleratorTable(table);
}

}  // namespace

namespace {

// ---- The play state on the frame ----

TEST(PlayState, RefreshPeriodsByCode) {
  // Indexed by the code itself, so the order matters and the loop bound must match the number of
  // entries. Codes 4 to 7 and 8 to 11 run through the same four periods.
  const UINT periods[] = {0, 0, 1000, 0, 2000, 500, 250, 125, 2000, 500, 250, 125, 1000, 0};
  for (int code = 0; code < 14; ++code) EXPECT_EQ(PositionRefreshPeriod(code), periods[code]) << code;
}

TEST(PlayState, PositionTextsAndThumbRounding) {
  // Media times count in units of 100 nanoseconds, so one second is ten million.
  constexpr LONGLONG kSecond = 10000000;
  EXPECT_EQ(PelkoUtf16ToUtf8(MediaLengthText(0).GetString()), "00:00:00");
  // 3723 seconds are 1 h, 2 min and 3 s. The extra time, one unit short of a full second, must be
  // cut off and not rounded up to 01:02:04.
  EXPECT_EQ(PelkoUtf16ToUtf8(MediaLengthText(3723 * kSecond + kSecond - 1).GetString()), "01:02:03");
  // The length is passed as ready text, so only the position is formatted here.
  EXPECT_EQ(PelkoUtf16ToUtf8(PositionText(90 * kSecond, u"01:00:00").GetString()), "00:01:30/01:00:00");
  // The thumb runs from 0 to 200 and halves round up: 1 of 400 is 0.5 and gives 1, 1 of 401 is
  // just under and gives 0, 3 of 400 is 1.5 and gives 2. A length of zero gives -1 instead of a
  // division.
  const struct {
    LONGLONG position, length;
    int thumb;
  } rows[] = {{0, 0, -1}, {5, 0, -1}, {0, 400, 0}, {1, 400, 1}, {1, 401, 0}, {3, 400, 2}, {400, 400, 200},
              {1800 * kSecond, 3600 * kSecond, 100}};
  for (const auto& r : rows) EXPECT_EQ(SeekThumbFor(r.position, r.length), r.thumb) << r.position << "/" << r.length;
  SYSTEMTIME t{};
  // The year is cut to two digits and keeps its leading zero, so 2009 shows as 09. The fields not
  // set here stay zero and do not appear in the text.
  t.wYear = 2009, t.wMonth = 12, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 59;
  EXPECT_EQ(PelkoUtf16ToUtf8(BroadcastClockText(t).GetString()), "09/12/31 23:59:59");
}

}  // namespace
