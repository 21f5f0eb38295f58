// A player, a drawing surface and a main window whose calls go into one
// list, for the playback starts' and stops' call orders.
#pragma once

#include <afx.h>

#include <functional>
#include <string>
#include <vector>

#include "BaseVideoPlayer.h"
#include "MenuWnd.h"
#include "MenuWndPlayback.h"

namespace app_test {

using CallList = std::vector<std::string>;

// The public fields hold both the preset answers and the traces the calls leave, so a test may
// write state, recording or timeShifting directly to put the player into a situation. Queries such
// as State or IsRecording add no entry, so polling them does not disturb an expected order.
class RecordingPlayer : public CPlaybackPlayer {
 public:
  // The list is held by reference and must outlive the player; live is fixed here for the player's
  // whole life.
  RecordingPlayer(CallList& calls, bool live) : m_calls(calls), m_live(live) {}

  // What the player answers.
  bool createOk = true;
  // Returned by Build after the state has changed and duringBuild has run.
  HRESULT buildResult = S_OK;
  // Nonzero means stopped; 0 leaves the state untouched.
  int stopResult = 1;
  int hasVideo = 1;
  int recording = 0;
  int timeShifting = 0;
  int snapshotResult = 1;
  // Two separate sources of a media subtype: the tests expect a start to report missing for some
  // build results, and also when unconnected is GUID_NULL.
  GUID unconnected = GUID_NULL;
  GUID missing = GUID_NULL;
  // In units of 100 nanoseconds, ten million to the second, as SeekRelative counts them.
  LONGLONG position = 0;
  LONGLONG duration = 0;
  // Leaves kPlayerNoGraph in Build, not in CreateGraph; a test that needs a player without a graph
  // writes it back.
  int state = kPlayerNoGraph;
  // Runs in the middle of Build, for events that arrive while a build is under way; empty means
  // nothing happens.
  std::function<void()> duringBuild;
  CString sourceName;
  std::vector<CString> imageOsd;

  IMediaEventEx* MediaEvents() override { return nullptr; }
  // A player is either a file player or a live one, both answers coming from m_live.
  BOOL IsFile() const override { return !m_live; }
  BOOL IsLive() const override { return m_live; }
  BOOL IsTimeShiftPaused() const override { return FALSE; }
  LONGLONG GetVideoTime() override { return 0; }
  void ClearDecoderCaption() override {}
  HRESULT SetPosition(LONGLONG at, int flags) override;

  int State() const override { return state; }
  bool CreateGraph() override;
  HRESULT Build(const PlaybackBuild& build, const ChannelTuning& tuning) override;
  // The comma operator logs first and then yields the value, which keeps the one-line overrides in
  // call order.
  GUID GetUnconnectedSubtype() override { return Log("GetUnconnectedSubtype"), unconnected; }
  // Not logged, unlike GetUnconnectedSubtype, so an expected list shows no trace of this query.
  GUID MissingSubtype() const override { return missing; }
  void SetSourceName(const WCHAR* name) override;
  CString SourceName() const override { return sourceName; }
  // Entries for this setter and the next two start in lower case; expected lists have to spell
  // them the same way.
  void SetSourceKind(int kind) override { Log("sourceKind " + std::to_string(kind)); }
  void SetTopMost(int) override { Log("topMost"); }
  void SetVideoOwner(HWND) override { Log("videoOwner"); }
  int SetAudioGain(int) override { return Log("SetAudioGain"), 1; }
  bool IsOverlayMixerUsed() const override { return false; }
  int HasVideo() const override { return hasVideo; }
  int Stop(int releaseSource) override;
  int Run() override;
  int Pause() override;
  int GetVolume() override { return Log("GetVolume"), 0; }
  void SetVolume(int volume) override { Log("SetVolume " + std::to_string(volume)); }
  // Answers 0 and leaves the caller's array as it came.
  int GetFilterList(CArray<filter_item>&, int) override { return Log("GetFilterList"), 0; }
  HRESULT GetColorKey(COLORREF*) override { return Log("GetColorKey"), S_OK; }
  int SetFlip(int, int input) override { return Log("SetFlip " + std::to_string(input)), 1; }
  LONGLONG GetDuration() override { return Log("GetDuration"), duration; }
  bool SetRate(double rate) override;
  // The value comes straight back, as if the player took it without clamping.
  int SetBrightness(int value) override { return Log("SetBrightness"), value; }
  int SetSaturation(int value) override { return Log("SetSaturation"), value; }
  int SetContrast(int value) override { return Log("SetContrast"), value; }
  int DetachEventWindow() override { return Log("DetachEventWindow"), 1; }
  void ShowVideoWindow(int show) override { Log("ShowVideoWindow " + std::to_string(show)); }
  LONGLONG GetCurrentPosition() override { return position; }
  // Answers from duration like GetDuration, but without an entry.
  LONGLONG GetLength() override { return duration; }
  int bufferLevel = 200;
  int GetBufferLevel() override { return bufferLevel; }
  int AbortOpen() override { return Log("AbortOpen"), 0; }
  void SeekRelative(int seconds) override;
  void SetImageOSD(const WCHAR* text) override;
  int SaveSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number, int count,
                   int usePrevious) override;
  int IsRecording() override { return recording; }
  int IsTimeShifting() override { return timeShifting; }
  // Recording and time-shift, logged; each start answers startResult.
  int startResult = 1;
  int StartRecording(const WCHAR* path) override;
  int StopRecording() override;
  int StartTimeShift(const WCHAR* path, int minutes) override;
  int StopTimeShift() override;
  HRESULT SetVideoWindowPosition(const RECT&, int, int, int, int) override { return Log("SetVideoWindowPosition"), S_OK; }
  HRESULT GetVideoWindowPosition(int*, int*, int*, int*) override { return E_NOTIMPL; }
  BOOL UsesVideoRenderer() const override { return FALSE; }
  int SetOSDStyle(const OsdStyle&) override { return Log("SetOSDStyle"), 1; }
  int SetCaptionStyle(const OsdStyle&) override { return Log("SetCaptionStyle"), 1; }
  int decoderConnected = 1;
  int IsVideoDecoderConnected() override { return decoderConnected; }
  int dualMonoMode = 0;
  int videoWidth = 320;
  int videoHeight = 180;
  HRESULT videoSizeResult = S_OK;
  bool stepResult = true;
  // Assignment binds tighter than the comma, so the mode is stored between the log entry and the
  // answer 1.
  int SetDualMonoMode(int mode) override { return Log("SetDualMonoMode " + std::to_string(mode)), dualMonoMode = mode, 1; }
  int GetDualMonoMode(int* mode) override { return *mode = dualMonoMode, 1; }
  // The size is written even when videoSizeResult is a failure, so a caller that skips the result
  // would still see 320 by 180.
  HRESULT GetVideoSize(int* width, int* height) override {
    *width = videoWidth;
    *height = videoHeight;
    return videoSizeResult;
  }
  bool StepFrame() override { return Log("StepFrame"), stepResult; }
  bool SetDecoderCaptionMode(int overlay, int, int) override {
    return Log("SetDecoderCaptionMode " + std::to_string(overlay)), true;
  }
  void SetVideoWindowChild() override { Log("SetVideoWindowChild"); }
  HWND propertiesOwner = nullptr;  // the last property pages' owner
  // Both property page calls share propertiesOwner; the entry tells which of them came.
  void ShowVideoDecoderProperties(HWND owner) override { Log("ShowVideoDecoderProperties"), propertiesOwner = owner; }
  void ShowAudioDecoderProperties(HWND owner) override { Log("ShowAudioDecoderProperties"), propertiesOwner = owner; }

  // Keeps four of SaveSnapshot's seven arguments; a null folder or prefix arrives here as an empty
  // string.
  struct Snapshot {
    int mode;
    CString folder;
    CString prefix;
    int number;
  };
  std::vector<Snapshot> snapshots;

 private:
  // The prefix tells a player's SetOSDStyle from a surface's in the shared list. Being const is
  // possible because m_calls is a reference, whose target may still change.
  void Log(const std::string& call) const { m_calls.push_back("player." + call); }
  CallList& m_calls;
  bool m_live;
};

// Drawing and set-up calls go into the list, while display size, caption mode and the draw setting
// are just stored in fields, so a test reads those values directly.
class RecordingSurface : public CPlaybackSurface {
 public:
  explicit RecordingSurface(CallList& calls) : m_calls(calls) {}
  // The texts themselves are kept here, since the entry tells no more than whether a text was
  // empty.
  std::vector<CString> osd;
  void UpdateSurface(CEventPlayer*, int full) override { Log("UpdateSurface " + std::to_string(full)); }
  void SetBinaryCaption(const BYTE*, int) override {}
  void ClearCaption() override {}
  bool Initialize(COLORREF, int) override { return Log("Initialize"), true; }
  // A null player is the detach step of a stop and gets its own entry, so its order against the
  // player's Stop can be checked.
  void SetPlayer(CPlaybackPlayer* player) override { Log(player != nullptr ? "SetPlayer" : "SetPlayer none"); }
  void SetColorKeyFill(int fill) override { Log("colorKeyFill " + std::to_string(fill)); }
  void SetBackground(HBITMAP, CWnd*, int) override { Log("SetBackground"); }
  // A BYTE is promoted to int by to_string, so 0 is logged as the digit and not as a character.
  bool SetFullScreen(BYTE on) override { return Log("SetFullScreen " + std::to_string(on)), true; }
  int SetOSD(const WCHAR* text) override;
  void Redraw() override { Log("Redraw"); }
  void SetWindowRect(const RECT&) override { Log("SetWindowRect"); }
  void SetVideoRect(const RECT&) override { Log("SetVideoRect"); }
  int UpdateSurfaceNow(int full) override { return Log("UpdateSurfaceNow " + std::to_string(full)), 1; }
  void SetOSDStyle(const OsdStyle&) override { Log("SetOSDStyle"); }
  void SetCaptionStyle(const OsdStyle&) override { Log("SetCaptionStyle"); }
  int displayWidth = 0;
  int displayHeight = 0;
  void SetDisplaySize(int width, int height) override { displayWidth = width, displayHeight = height; }
  int captionMode = 0;
  int captionsOn = 0;
  void SetCaptionMode(int mode, BYTE on) override { captionMode = mode, captionsOn = on; }
  // Reads 5 until SetDrawEnabled is called, which leaves no entry.
  int drawEnabled = 5;
  void SetDrawEnabled(int value) override { drawEnabled = value; }

 private:
  void Log(const std::string& call) const { m_calls.push_back("surface." + call); }
  CallList& m_calls;
};

// The main window's playback with every other part's operation recorded.
class RecordingPlayback : public CMenuWndPlayback {
 public:
  RecordingPlayback();
  ~RecordingPlayback() override;

  // Players and surfaces made by this window refer to this object, so it is emptied in place and
  // must outlive them.
  CallList calls;
  // Set up each player and surface as it is made.
  std::function<void(RecordingPlayer&)> setUpPlayer;
  // Borrowed pointers that are not cleared when playback lets the objects go; Current() and
  // CurrentSurface() answer null once the window holds none.
  RecordingPlayer* lastPlayer = nullptr;
  RecordingSurface* lastSurface = nullptr;
  BOOL tunerOpen = TRUE;
  // Valid indexes run from 0 to channelCount - 1; a lookup past them answers FALSE.
  int channelCount = 3;
  // One error box, recorded rather than shown, so no test waits for a click.
  struct Box {
    HRESULT hr;
    int mode;
    GUID subtype;
    // As the box came: whether a change of playback was under way, and whether a player was there.
    bool duringChange;
    bool withPlayer;
  };
  std::vector<Box> boxes;
  // timersArmed and timerPeriods grow together, so the same index gives a timer and its period in
  // milliseconds. Take() does not empty these lists.
  std::vector<UINT_PTR> timersArmed;
  std::vector<UINT> timerPeriods;
  std::vector<UINT_PTR> timersKilled;

  // The downcast holds because the factory methods below make the window's players; with no player
  // it stays null.
  RecordingPlayer* Current() { return static_cast<RecordingPlayer*>(Player()); }
  RecordingSurface* CurrentSurface() { return static_cast<RecordingSurface*>(Surface()); }
  // The calls since the last look, leaving the list empty.
  CallList Take();
  CString WindowTitle() const;

 protected:
  std::unique_ptr<CPlaybackPlayer> NewLivePlayer() override { return MakePlayer(true); }
  std::unique_ptr<CPlaybackPlayer> NewFilePlayer() override { return MakePlayer(false); }
  std::unique_ptr<CPlaybackSurface> NewSurface() override;
  BOOL IsTunerOpen() override { return tunerOpen; }
  int ChannelCount() override { return channelCount; }
  BOOL LookUpChannel(int index, int* frequencyKHz, CString* broadcaster, CString* station, int* bitRate) override;
  void ArmTimer(UINT_PTR id, UINT ms) override;
  void DisarmTimer(UINT_PTR id) override;
  void ShowWaitCursor(bool on) override { Log(on ? "BeginWaitCursor" : "EndWaitCursor"); }
  void Repaint() override { Log("Repaint"); }

  void OnChannelPageChanged(int page, int) override { Log("ChannelPageChanged " + std::to_string(page)); }
  void EnumOverlayDevices() override { Log("EnumOverlayDevices"); }
  void UpdateDrawOnImage(int*) override { Log("UpdateDrawOnImage"); }
  void ApplyOsdStyle() override { Log("ApplyOsdStyle"); }
  void ApplyCaptionStyle() override { Log("ApplyCaptionStyle"); }
  void ApplyCaptionState() override { Log("ApplyCaptionState"); }
  void RecomputeVideoLayout(int) override { Log("RecomputeVideoLayout"); }
  void ShowPlaybackError(HRESULT hr, int mode, const GUID& subtype) override;
  int UseOverlayMixer() override { return Log("UseOverlayMixer"), 0; }
  void CreateVideoWindow() override { Log("CreateVideoWindow"); }
  void DestroyVideoWindow() override { Log("DestroyVideoWindow"); }
  void SetVolumeLevel(int, int force, int showOsd) override;
  void SetLayoutKind(int kind, int sub) override;
  HBITMAP SetBackgroundPicture(int) override { return Log("SetBackgroundPicture"), nullptr; }
  void SendScreenRatio() override { Log("SendScreenRatio"); }
  void SetSeekBuffer(int) override { Log("SetSeekBuffer"); }
  void ResetProgress() override { Log("ResetProgress"); }
  void SetMediaLength(LONGLONG) override { Log("SetMediaLength"); }
  void ResetPositionDisplay(int) override { Log("ResetPositionDisplay"); }
  void SetScreenMode(int mode, int) override { Log("SetScreenMode " + std::to_string(mode)); }
  void ToggleCompactLayout() override { Log("ToggleCompactLayout"); }
  bool ApplyFileRate(int step, int showOsd) override;
  bool SetPlayRate(int step) override;
  void ShowControlPanel(int show) override { Log("ShowControlPanel " + std::to_string(show)); }
  void SavePictureSettings(int, int, int) override { Log("SavePictureSettings"); }
  void SuspendScreenSaver() override { Log("SuspendScreenSaver"); }
  void RestoreScreenSaver() override { Log("RestoreScreenSaver"); }
  void ShowSourceLabels(const CString&, const CString&) override { Log("ShowSourceLabels"); }
  void ClearProgramTitle() override { Log("ClearProgramTitle"); }
  void EnableRecordButtons(int on) override { Log("EnableRecordButtons " + std::to_string(on)); }
  void EndRecording(int keepTimer, int) override { Log("EndRecording " + std::to_string(keepTimer)); }
  void SetPanelState(int state) override { Log("SetPanelState " + std::to_string(state)); }
  void ClearChannelEpgPage() override { Log("ClearChannelEpgPage"); }
  void SetPreviousFile(const CString&) override { Log("SetPreviousFile"); }
  void StopAndResetView() override { Log("StopAndResetView"); }
  void ForgetMouseDrag() override {}
  void ArmReservationTimer() override { Log("ArmReservationTimer"); }
  void OnSignalLevel(LONG_PTR, LONG_PTR) override {}
  bool IsFileEmpty(const CString& path) override;

 public:
  // Answers of the rate part.
  bool rateResult = true;
  bool emptyFile = false;

 private:
  std::unique_ptr<CPlaybackPlayer> MakePlayer(bool live);
  // Entries of the window itself carry no prefix, unlike those starting with "player." or
  // "surface.".
  void Log(const std::string& call) { calls.push_back(call); }
};

// The real main window with recorded players and surfaces in one list, and
// made-up channels ("局0", "局1", ...) instead of the stored ones.
class RecordedPlayersMenuWnd : public CMenuWnd {
 public:
  CallList calls;
  int channelCount = 3;
  int hasVideo = 1;  // what each new player answers
  std::function<void(RecordingPlayer&)> setUpPlayer;  // each new player, as it is made
  RecordingPlayer* Current() { return static_cast<RecordingPlayer*>(Player()); }
  RecordingSurface* CurrentSurface() { return static_cast<RecordingSurface*>(Surface()); }

 protected:
  std::unique_ptr<CPlaybackPlayer> NewLivePlayer() override { return MakePlayer(true); }
  std::unique_ptr<CPlaybackPlayer> NewFilePlayer() override { return MakePlayer(false); }
  std::unique_ptr<CPlaybackSurface> NewSurface() override { return std::make_unique<RecordingSurface>(calls); }
  int ChannelCount() override { return channelCount; }
  // This lookup refuses negative indexes and leaves broadcaster as it came.
  BOOL LookUpChannel(int index, int* frequencyKHz, CString* broadcaster, CString* station, int* bitRate) override;

 private:
  std::unique_ptr<CPlaybackPlayer> MakePlayer(bool live);
};

}  // namespace app_test
