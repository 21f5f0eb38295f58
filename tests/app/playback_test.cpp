// The main window's playback starts and stops against a recording player and
// surface: the order of every call on each path of a start, what a build
// result leads to, the play/pause toggle and the move on at a file's end.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildResult.h"
#include "base/unicode.h"
#include "paths/pathmap.h"
#include "lists_test_support.h"
#include "scratch_folder.h"
#include "playback_recorders.h"

using namespace app_test;

namespace {

// Prints each entry quoted and followed by a comma, in the form the expected lists use, so a
// failure's output can be compared with the source or pasted into it.
std::string Show(const CallList& calls) {
  std::string text;
  for (const std::string& call : calls) text += "    \"" + call + "\",\n";
  return text;
}

// The list is variadic so that its commas get through, and with no entries given it expects an
// empty list. The actual expression is evaluated once, which matters because Take() empties the
// list as it reads. The do/while makes the macro a single statement.
#define EXPECT_CALLS(actual, ...)                         \
  do {                                                    \
    const CallList expected_ = {__VA_ARGS__};             \
    const CallList actual_ = (actual);                    \
    EXPECT_EQ(actual_, expected_) << Show(actual_);       \
  } while (0)

// The calls a start makes once its build plays on, up to the name on screen.
#define START_CALLS(layout)                                                                                   \
  "ApplyCaptionState", "surface.SetPlayer", "player.SetAudioGain", "surface.colorKeyFill 0", "player.Stop 0",  \
      "player.GetVolume", "SetVolumeLevel 01", "player.GetFilterList", layout, "SendScreenRatio",              \
      "ApplyCaptionStyle", "UpdateDrawOnImage", "ApplyOsdStyle", "SetTimer 7739", "player.GetColorKey",        \
      "RecomputeVideoLayout", "EndWaitCursor", "player.GetDuration"

// Starts channel 1 on a fresh window and checks the sequence in two pieces: the opening up to the
// wait cursor, and everything from the channel lookup to the end. What lies between them belongs
// to the stop and is left out.
TEST(PlayChannel, GoldenCallList) {
  RecordingPlayback window;
  EXPECT_TRUE(window.PlayChannel(u"", 1, 0));
  const CallList calls = window.Take();
  // The stop before the start runs without a player; its calls are looked at below.
  const auto begin = std::find(calls.begin(), calls.end(), "BeginWaitCursor");
  const auto lookUp = std::find(calls.begin(), calls.end(), "GetChannelInfo 1");
  ASSERT_NE(lookUp, calls.end());
  EXPECT_EQ(CallList(calls.begin(), begin + 1), (CallList{"ChannelPageChanged 320", "BeginWaitCursor"}));
  EXPECT_CALLS(CallList(lookUp, calls.end()),
               "GetChannelInfo 1", "EnumOverlayDevices", "new surface", "surface.Initialize", "UpdateDrawOnImage",
               "ApplyOsdStyle", "RecomputeVideoLayout", "new CDMBPlayer", "player.CreateGraph", "ApplyCaptionState",
               "player.SetSourceName StationB", "player.topMost", "player.sourceKind 1", "UseOverlayMixer",
               "CreateVideoWindow", "player.videoOwner", "player.BuildGraph_DMB 1",
               START_CALLS("SetLayoutKind 3 3"), "ResetProgress", "surface.UpdateSurface 0",
               "ApplyFileRate 2", "player.SetRate 10", "surface.SetFullScreen 0", "player.SetBrightness",
               "player.SetSaturation", "player.SetContrast", "SavePictureSettings", "SuspendScreenSaver",
               "KillTimer 3012", "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012", "ShowSourceLabels", "ResetProgress",
               "SetMediaLength", "EnableRecordButtons 1", "ArmReservationTimer");
  EXPECT_EQ(std::u16string(window.WindowTitle()), u"StationB - Pelko");
  // Priority belongs to the whole process, not to the window, so later tests depend on a stop
  // setting it back.
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)HIGH_PRIORITY_CLASS);
  // The entry for a non-empty text is a bare "surface.SetOSD"; the text has to be read from the
  // surface.
  EXPECT_EQ(window.lastSurface->osd.back(), CString(u"StationB"));
  EXPECT_EQ(window.m_nLastChannel, 1);
  EXPECT_EQ(std::u16string(window.m_strLastChannelType), u"Video");
  EXPECT_EQ(window.m_nCaptureNum, 1);
}

// Much like the channel start, with differences the list pins down: the source kind is set before
// topmost, the media length comes before the progress reset, and no reservation timer is armed at
// the end.
TEST(PlayFile, GoldenCallList) {
  RecordingPlayback window;
  // Comes back as "SetLayoutKind 2 -1" below, while the channel start expects "SetLayoutKind 3 3".
  window.m_nLayoutKind = 2;
  window.m_nRateStep = 2;
  EXPECT_TRUE(window.PlayFile(u"C:\\Videos\\News.ts", 0));
  const CallList calls = window.Take();
  const auto check = std::find(calls.begin(), calls.end(), "IsFileEmpty");
  ASSERT_NE(check, calls.end());
  EXPECT_EQ(calls.front(), "BeginWaitCursor");
  EXPECT_EQ(*(check - 1), "ChannelPageChanged 182");
  EXPECT_CALLS(CallList(check, calls.end()),
               "IsFileEmpty", "EnumOverlayDevices", "new surface", "surface.Initialize", "UpdateDrawOnImage",
               "ApplyOsdStyle", "RecomputeVideoLayout", "new CFilePlayer", "player.CreateGraph", "ApplyCaptionState",
               "player.SetSourceName C:\\Videos\\News.ts", "player.sourceKind 2", "player.topMost", "UseOverlayMixer",
               "CreateVideoWindow", "player.videoOwner", "player.BuildGraph",
               START_CALLS("SetLayoutKind 2 -1"), "SetMediaLength", "ResetProgress", "surface.UpdateSurface 0",
               "ApplyFileRate 2", "player.SetRate 10", "surface.SetFullScreen 0", "player.SetBrightness",
               "player.SetSaturation", "player.SetContrast", "SavePictureSettings", "SuspendScreenSaver",
               "KillTimer 3012", "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012", "ShowSourceLabels",
               "EnableRecordButtons 1");
  // The title and the text on screen carry the bare file name, though the player was given the
  // full path.
  EXPECT_EQ(std::u16string(window.WindowTitle()), u"News.ts - Pelko");
  EXPECT_EQ(window.lastSurface->osd.back(), CString(u"News.ts"));
}

// Paths that end a start early: the calls from the build (or the failing
// step) on, the result, and what is left behind.
TEST(PlaybackStart, EveryWayOutLeavesTheWindowClean) {
  // One way out. setUp prepares the window before the start, from names the first entry compared,
  // and tail must match everything from there to the end, so an extra late call fails too. The
  // line lets a failure point back to its table row.
  struct Row {
    const char* name;
    bool live;
    std::function<void(RecordingPlayback&)> setUp;
    bool result;
    const char* from;  // the first call compared
    CallList tail;
    int line;
  };
  const GUID subtype = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const Row rows[] = {
      {"tuner closed", true, [](RecordingPlayback& w) { w.tunerOpen = FALSE; }, false, "ChannelPageChanged 320",
       {"ChannelPageChanged 320"}, __LINE__},
      {"channel not found", true, [](RecordingPlayback& w) { w.channelCount = 1; }, false, "GetChannelInfo 2",
       {"GetChannelInfo 2", "EndWaitCursor"}, __LINE__},
      {"no graph manager", true,
       [](RecordingPlayback& w) { w.setUpPlayer = [](RecordingPlayer& p) { p.createOk = false; }; }, false,
       "player.CreateGraph",
       {"player.CreateGraph", "EndWaitCursor", "EndRecording 1", "KillTimer 9923", "KillTimer 7739",
        "KillTimer 9667", "ClearProgramTitle", "RestoreScreenSaver", "KillTimer 3700", "ResetProgress",
        "SetPanelState 0", "DestroyVideoWindow", "EnableRecordButtons 0", "Repaint", "Repaint",
        "ShowPlaybackError 2"},
       __LINE__},
      {"tuner pulled out during the build", true,
       [](RecordingPlayback& w) {
         // Nested hooks: the window's hook installs duringBuild, which raises the flag in the
         // middle of Build. Build still answers S_OK, so the false result comes from the flag
         // alone, and no error box follows.
         w.setUpPlayer = [&w](RecordingPlayer& p) { p.duringBuild = [&w] { w.m_bTunerLostWhileOpening = TRUE; }; };
       },
       false, "player.BuildGraph_DMB 2",
       {"player.BuildGraph_DMB 2", "EndWaitCursor", "EndRecording 1", "KillTimer 9923", "KillTimer 7739",
        "KillTimer 9667", "ClearProgramTitle", "RestoreScreenSaver", "KillTimer 3700", "ResetProgress",
        "SetPanelState 0", "DestroyVideoWindow", "player.DetachEventWindow", "ClearChannelEpgPage",
        "surface.SetOSD empty", "surface.Redraw", "surface.UpdateSurface 1", "surface.SetPlayer none",
        "player.Stop 1", "player.ShowVideoWindow 0", "EnableRecordButtons 0", "Repaint", "Repaint"},
       __LINE__},
      {"a build failure that stops", true,
       [&](RecordingPlayback& w) {
         // The inner lambda runs after the outer one has returned. It uses subtype alone, a local
         // of the test body, so its reference is still good then.
         w.setUpPlayer = [&](RecordingPlayer& p) {
           // The box has to come last, after the stop and both repaints, when the window no longer
           // holds a player.
           p.buildResult = E_OUTOFMEMORY;
           p.unconnected = subtype;
         };
       },
       false, "player.GetUnconnectedSubtype",
       {"player.GetUnconnectedSubtype", "EndWaitCursor", "EndRecording 1", "KillTimer 9923", "KillTimer 7739",
        "KillTimer 9667", "ClearProgramTitle", "RestoreScreenSaver", "KillTimer 3700", "ResetProgress",
        "SetPanelState 0", "DestroyVideoWindow", "player.DetachEventWindow", "ClearChannelEpgPage",
        "surface.SetOSD empty", "surface.Redraw", "surface.UpdateSurface 1", "surface.SetPlayer none",
        "player.Stop 1", "player.ShowVideoWindow 0", "EnableRecordButtons 0", "Repaint", "Repaint",
        "ShowPlaybackError 2"},
       __LINE__},
      {"the first stop fails", true,
       [](RecordingPlayback& w) { w.setUpPlayer = [](RecordingPlayer& p) { p.stopResult = 0; }; }, false,
       "player.Stop 0",
       {"player.Stop 0", "EndWaitCursor", "EndRecording 1", "KillTimer 9923", "KillTimer 7739", "KillTimer 9667",
        "ClearProgramTitle", "RestoreScreenSaver", "KillTimer 3700", "ResetProgress", "SetPanelState 0",
        "DestroyVideoWindow", "player.DetachEventWindow", "ClearChannelEpgPage", "surface.SetOSD empty",
        "surface.Redraw", "surface.UpdateSurface 1", "surface.SetPlayer none", "player.Stop 1",
        "player.ShowVideoWindow 0", "EnableRecordButtons 0", "Repaint", "Repaint"},
       __LINE__},
      {"an empty file", false, [](RecordingPlayback& w) { w.emptyFile = true; }, false, "IsFileEmpty",
       {"IsFileEmpty", "EndWaitCursor", "Repaint", "ShowPlaybackError -1"}, __LINE__},
      {"a file the engine cannot open", false,
       [](RecordingPlayback& w) {
         w.setUpPlayer = [](RecordingPlayer& p) { p.buildResult = (HRESULT)0x80070002; };
       },
       false, "player.GetUnconnectedSubtype",
       {"player.GetUnconnectedSubtype", "EndWaitCursor", "EndRecording 1", "KillTimer 9923", "KillTimer 7739",
        "KillTimer 9667", "ClearProgramTitle", "RestoreScreenSaver", "KillTimer 3700", "ResetProgress",
        "SetPanelState 0", "DestroyVideoWindow", "player.DetachEventWindow", "ClearChannelEpgPage",
        "surface.SetOSD empty", "surface.Redraw", "surface.UpdateSurface 1", "surface.SetPlayer none",
        "player.Stop 1", "player.ShowVideoWindow 0", "EnableRecordButtons 0", "Repaint", "Repaint",
        "ShowPlaybackError 0"},
       __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " (line " << row.line << ")");
    RecordingPlayback window;
    row.setUp(window);
    // Index 2 is the last valid one with the default three channels, so setting channelCount to 1
    // is enough to make the lookup fail.
    const bool result = row.live ? window.PlayChannel(u"Video", 2, 0) : window.PlayFile(u"C:\\tmp\\none.ts", 0);
    EXPECT_EQ(result, row.result);
    const CallList calls = window.Take();
    // Entries before the first match are not compared; the tail picks up at the step where the
    // paths part.
    const auto from = std::find(calls.begin(), calls.end(), row.from);
    ASSERT_NE(from, calls.end()) << Show(calls);
    EXPECT_EQ(CallList(from, calls.end()), row.tail) << Show(CallList(from, calls.end()));
    EXPECT_EQ(window.Player(), nullptr);
    EXPECT_EQ(window.Surface(), nullptr);
    // Rows without a box pass this loop untouched; their tail already rules a box out, as each one
    // would leave an entry.
    for (const RecordingPlayback::Box& box : window.boxes) EXPECT_FALSE(box.duringChange) << "box " << box.mode;
    EXPECT_EQ(std::u16string(window.WindowTitle()), u"Pelko");
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)NORMAL_PRIORITY_CLASS);
  }
}

// Feeds each build result to a live or a file start. The two kinds differ: E_FAIL ends a live
// start but lets a file play on, and kAudioNotRendered passes without a box on live television
// while it stops a file.
TEST(PlaybackStart, BuildResultsDecideTheBoxAndWhetherPlaybackGoesOn) {
  // box says whether an error box comes and plays whether the start succeeds; the two are
  // independent, as kPartialRender gives a box and still plays.
  struct Row {
    HRESULT hr;
    bool live;
    bool box;
    bool plays;
    // Read only when a box is expected: 2 in the live rows and 0 in the file rows.
    int mode;
    // Chooses between the player's two subtypes: true expects the one from MissingSubtype, false
    // the unconnected one.
    bool missingSubtype;
    int line;
  };
  const HRESULT kNoCodec = (HRESULT)0x80040265, kUnknown = (HRESULT)0x80044066;
  const Row rows[] = {
      {S_OK, true, false, true, 0, false, __LINE__},
      {S_FALSE, true, false, true, 0, false, __LINE__},
      {kPartialRender, true, true, true, 2, false, __LINE__},
      {kAudioNotRendered, true, false, true, 0, false, __LINE__},  // live television ignores it
      {kNoDecompressor, true, true, true, 2, true, __LINE__},
      {kInvalidMediaType, true, true, true, 2, false, __LINE__},
      {E_FAIL, true, true, false, 2, false, __LINE__},
      {kClassNotRegistered, true, true, false, 2, true, __LINE__},
      {kNoCodec, true, true, false, 2, true, __LINE__},
      {kUnknown, true, true, false, 2, true, __LINE__},
      {S_OK, false, false, true, 0, false, __LINE__},
      {kPartialRender, false, true, true, 0, false, __LINE__},
      {kAudioNotRendered, false, true, false, 0, false, __LINE__},
      {kNoDecompressor, false, true, true, 0, true, __LINE__},
      {kInvalidMediaType, false, true, true, 0, false, __LINE__},
      {E_FAIL, false, true, true, 0, false, __LINE__},
      {kClassNotRegistered, false, true, false, 0, true, __LINE__},
      {kNoCodec, false, true, false, 0, true, __LINE__},
      {E_OUTOFMEMORY, false, true, false, 0, false, __LINE__},
  };
  // Different first fields let the comparison tell which of the two queries the box took its
  // subtype from.
  const GUID unconnected = {1, 0, 0, {0}};
  const GUID missing = {2, 0, 0, {0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    RecordingPlayback window;
    // Capturing by reference works because the window is destroyed at the end of each pass, before
    // row and the GUIDs go.
    window.setUpPlayer = [&](RecordingPlayer& p) {
      p.buildResult = row.hr;
      p.unconnected = unconnected;
      p.missing = missing;
    };
    const bool result = row.live ? window.PlayChannel(u"Video", 0, 0) : window.PlayFile(u"C:\\tmp\\clip.ts", 0);
    EXPECT_EQ(result, row.plays);
    EXPECT_EQ(window.Player() != nullptr, row.plays);
    ASSERT_EQ(window.boxes.size(), row.box ? 1u : 0u);
    if (!row.box) continue;
    // The start is settled first: undone, or playing when playback goes on.
    EXPECT_FALSE(window.boxes[0].duringChange) << "no box's loop inside the change";
    // Either the failed start is already undone or the player is in place; the box sees no state
    // in between.
    EXPECT_EQ(window.boxes[0].withPlayer, row.plays);
    EXPECT_EQ(window.boxes[0].hr, row.hr);
    EXPECT_EQ(window.boxes[0].mode, row.mode);
    EXPECT_TRUE(window.boxes[0].subtype == (row.missingSubtype ? missing : unconnected));
  }
  // An address is opened in the box's mode 1; an unconnected GUID_NULL names the missing subtype.
  RecordingPlayback window;
  // unconnected is left at its GUID_NULL default, which is what makes missing the expected subtype
  // although kPartialRender picks the unconnected one in the table.
  window.setUpPlayer = [&](RecordingPlayer& p) {
    p.buildResult = kPartialRender;
    p.missing = missing;
  };
  EXPECT_TRUE(window.PlayFile(u"http://example.com/live.ts", 0));
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].mode, 1);
  EXPECT_TRUE(window.boxes[0].subtype == missing);
}

// One window carries through the whole test, so each step relies on the player and channel the
// previous one left.
TEST(OnChannelCommand, TheSameChannelPlaysOnAndARecordingKeepsItsChannel) {
  RecordingPlayback window;
  // The command's distance from ID_CHANNEL_FIRST is the channel index, here 1.
  window.OnChannelCommand(ID_CHANNEL_FIRST + 1);
  RecordingPlayer* first = window.Current();
  ASSERT_NE(first, nullptr);
  window.Take();
  EXPECT_TRUE(window.PlayChannel(u"Video", 1, 0));
  EXPECT_EQ(window.Current(), first);
  EXPECT_CALLS(window.Take(), "ChannelPageChanged 320");

  // Outside the region's list or the command range: nothing.
  window.OnChannelCommand(ID_CHANNEL_FIRST + 3);
  window.OnChannelCommand(ID_CHANNEL_FIRST - 1);
  EXPECT_CALLS(window.Take());

  // A running recording is faked by the field alone, and the channel command then does nothing.
  first->recording = 1;
  window.OnChannelCommand(ID_CHANNEL_FIRST + 2);
  EXPECT_CALLS(window.Take());
  EXPECT_EQ(window.Current(), first);

  // From the next command on, first is stale, because the channel change makes a new player;
  // Current() is asked again.
  first->recording = 0;
  window.OnChannelCommand(ID_CHANNEL_FIRST + 2);
  const CallList restart = window.Take();
  EXPECT_NE(std::find(restart.begin(), restart.end(), "new CDMBPlayer"), restart.end());
  EXPECT_EQ(std::u16string(window.WindowTitle()), u"StationC - Pelko");

  // A player still without a graph refuses every start.
  window.Current()->state = kPlayerNoGraph;
  window.Take();
  EXPECT_FALSE(window.PlayChannel(u"Video", 0, 0));
  EXPECT_FALSE(window.PlayFile(u"C:\\tmp\\a.ts", 0));
  // One entry for two refused starts: the channel start changes the page before it is refused, the
  // file start leaves nothing.
  EXPECT_CALLS(window.Take(), "ChannelPageChanged 320");
}

// Each row starts playback, forces the player into a state and toggles once. Live playback without
// time shifting is left alone; a paused player resumes with SetVolumeLevel on both sides of Run,
// and a stopped one runs and is then set to position 0.
TEST(TogglePlayPause, ByPlayerKindTimeShiftAndState) {
  struct Row {
    bool live;
    int timeShifting;
    int state;
    // The expected entries, with kills of timer 3012 already taken out.
    CallList calls;
    int stateAfter;
    int line;
  };
  const Row rows[] = {
      {true, 0, kPlayerRunning, {}, kPlayerRunning, __LINE__},
      {true, 1, kPlayerRunning,
       {"surface.SetOSD", "surface.UpdateSurface 1", "player.SetVolume -10000", "player.Pause", "SetPanelState 3",
        "surface.SetOSD", "surface.UpdateSurface 1", "RestoreScreenSaver"},
       kPlayerPaused, __LINE__},
      {false, 0, kPlayerRunning,
       {"surface.SetOSD", "surface.UpdateSurface 1", "player.SetVolume -10000", "player.Pause", "SetPanelState 3",
        "surface.SetOSD", "surface.UpdateSurface 1", "RestoreScreenSaver"},
       kPlayerPaused, __LINE__},
      {false, 0, kPlayerPaused,
       {"SetVolumeLevel 10", "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012", "SuspendScreenSaver",
        "player.Run", "SetVolumeLevel 10", "ApplyFileRate 2", "player.SetRate 10"},
       kPlayerRunning, __LINE__},
      {true, 1, kPlayerPaused,
       {"SetVolumeLevel 10", "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012", "SuspendScreenSaver",
        "player.Run", "SetVolumeLevel 10", "ApplyFileRate 2", "player.SetRate 10"},
       kPlayerRunning, __LINE__},
      {false, 0, kPlayerStopped,
       {"surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012", "SuspendScreenSaver", "player.Run",
        "ApplyFileRate 2", "player.SetRate 10", "player.SetPosition 0"},
       kPlayerRunning, __LINE__},
      {false, 0, kPlayerBuilding, {}, kPlayerBuilding, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    RecordingPlayback window;
    ASSERT_TRUE(row.live ? window.PlayChannel(u"Video", 0, 0) : window.PlayFile(u"C:\\tmp\\a.ts", 0));
    window.Current()->timeShifting = row.timeShifting;
    // The start leaves the player running through the SetRate in ApplyFileRate, so the row's state
    // is written over that.
    window.Current()->state = row.state;
    window.Take();
    window.TogglePlayPause();
    const CallList calls = window.Take();
    // The untimed pause text kills the hide timer first; those kills are not part of the order looked at.
    CallList kept;
    for (const std::string& call : calls)
      if (call != "KillTimer 3012") kept.push_back(call);
    EXPECT_EQ(kept, row.calls) << Show(kept);
    EXPECT_EQ(window.Current()->state, row.stateAfter);
  }
}

TEST(StopPlayback, LeavesNoPlayerPriorityOrTimerBehind) {
  RecordingPlayback window;
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)HIGH_PRIORITY_CLASS);
  // Take() does not touch this list, so without the clear a kill made during the start could pass
  // for one made by the stop.
  window.timersKilled.clear();
  window.Take();
  window.StopPlayback(1);
  EXPECT_EQ(window.Player(), nullptr);
  EXPECT_EQ(window.Surface(), nullptr);
  EXPECT_EQ(std::u16string(window.WindowTitle()), u"Pelko");
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)NORMAL_PRIORITY_CLASS);
  for (UINT_PTR timer : {9923, 7739, 9667, 3700})
    EXPECT_NE(std::find(window.timersKilled.begin(), window.timersKilled.end(), timer), window.timersKilled.end())
        << timer;
  // rearmReservations 1: the recording's end may re-arm the reservation timer.
  EXPECT_EQ(window.Take().front(), "EndRecording 0");
}

// Walks one window through a two-entry playlist: first to second, second to the end, round again
// with repeat, then without and with repeat once more using players that fail.
TEST(OnPlaybackComplete, NextEntryRepeatOrStop) {
  ScratchFolder folder;
  folder.Write("first.ts", "ts");
  folder.Write("second.ts", "ts");
  const CString first = PelkoFromNativePath(folder.Native("first.ts")).c_str();
  const CString second = PelkoFromNativePath(folder.Native("second.ts")).c_str();

  RecordingPlayback window;
  window.AddPlaylistPath(first);
  window.AddPlaylistPath(second);
  CString current;
  ASSERT_TRUE(window.GetCurrentItem(current));
  ASSERT_TRUE(window.PlayFile(current, 0));
  window.Take();
  window.OnPlaybackComplete();
  EXPECT_EQ(std::u16string(window.Current()->SourceName()), std::u16string(second));
  // The previous file is noted after the next entry has started, so it closes the sequence.
  EXPECT_EQ(window.Take().back(), "SetPreviousFile");

  // The last entry: without repeat the view stops, with repeat the list starts over.
  window.OnPlaybackComplete();
  EXPECT_EQ(window.Take().back(), "StopAndResetView");
  window.m_bRepeat = TRUE;
  window.OnPlaybackComplete();
  EXPECT_EQ(std::u16string(window.Current()->SourceName()), std::u16string(first));

  // A next entry that does not start is passed over as if it had ended: past
  // the last one the view stops; with repeat, each entry is tried once and
  // the position display is left at 0.
  window.m_bRepeat = FALSE;
  // Affects players made from now on. The list stands at first.ts, so the next completion tries
  // second.ts, fails, and runs off the end.
  window.setUpPlayer = [](RecordingPlayer& p) { p.createOk = false; };
  window.Take();
  window.OnPlaybackComplete();
  EXPECT_EQ(window.Take().back(), "StopAndResetView");
  window.m_bRepeat = TRUE;
  window.OnPlaybackComplete();
  const std::vector<std::string> tried = window.Take();
  EXPECT_EQ(std::count(tried.begin(), tried.end(), "ShowPlaybackError 0"), 2) << "each entry once";
  EXPECT_EQ(tried.back(), "ResetPositionDisplay");
}

// With a remembered channel and no player, the start goes through a posted WM_COMMAND instead of a
// direct call, so the test has to fetch it from the thread's queue.
TEST(PlayOrResume, WithoutAPlayerStartsTheLastSource) {
  RecordingPlayback window;
  window.m_strLastChannelType = u"Video";
  window.m_nLastChannel = 2;
  window.PlayOrResume();
  MSG msg;
  // PM_REMOVE takes the message out without dispatching it, so no channel starts and no later test
  // finds it.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, (WPARAM)ID_CHANNEL_FIRST + 2);

  ASSERT_TRUE(window.PlayFile(u"C:\\tmp\\a.ts", 0));
  window.Current()->state = kPlayerPaused;
  window.Take();
  window.PlayOrResume();
  // Resuming a paused player sets the rate on it directly; unlike TogglePlayPause, no
  // "ApplyFileRate" entry appears.
  EXPECT_CALLS(window.Take(), "player.Run", "player.SetRate 10", "SetPanelState 2", "KillTimer 3012",
               "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012");
  EXPECT_EQ(window.lastSurface->osd.back(), CString(u" 再生 "));
}

}  // namespace
