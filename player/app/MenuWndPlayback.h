// The main window's side of watching: starting live television on a channel,
// opening a file, stopping, pause and resume, moving on when a file ends, the
// one-line OSD messages over the picture, and snapshots. The window owns at
// most one player and one drawing surface; every start stops the previous
// playback first. Operations of the window's other parts (layout, volume,
// rate, captions, recording, the error box) are the hooks below; CMenuWnd
// answers them.
#pragma once

#include <afx.h>

#include <cstdarg>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <afxwin.h>

#include "BuildResult.h"
#include "MenuWndEvents.h"
#include "PlaybackTargets.h"

#define ID_CHANNEL_FIRST 40700
#define ID_CHANNEL_LAST 40749
#define ID_AUDIO_CHANNEL_FIRST 40750
// Posted when work waits for a change of playback to end.
#define WM_AFTER_PLAYBACK_CHANGE (WM_USER + 4110)

enum PlaybackTimer : UINT_PTR {
  kTimerOsdHide = 3012,
  kTimerFilePosition = 3700,
  kTimerRecordingBlink = 9667,
};

class CMenuWndPlayback : public CMenuWndEvents {
 public:
  CMenuWndPlayback();
  ~CMenuWndPlayback() override;

  // Starts and stops.
  void OnChannelCommand(UINT id);
  bool PlayChannel(const CString& kind, int channelIndex, int reserved);
  bool PlayFile(const CString& path, int reserved);
  void StopPlayback(int rearmReservations);
  void PlayOrResume();
  void TogglePlayPause() override;
  void OnPlaybackComplete() override;
  // Plays the current play-list entry; when it cannot play, the list goes
  // on as if it had ended. Whether something plays.
  bool PlayEntryOrGoOn(const CString& path);

  // The OSD line. Mode 0 untimed (with id 0: clear), 1 timed.
  void ShowOsdMessage(int mode, UINT stringId, ...);
  void ShowOsdText(int mode, const CString& text);
  void ShowSeekPosition(int seconds);
  void SeekRelativeAndShow(int seconds);
  void ShowPlayState(int state);

  // Snapshots: numbered BMP files in a folder per source, or the clipboard (mode 3).
  void CapturePicture();
  void CopyPicture();
  int RequestSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number, int count,
                      int usePrevious);

  // The timers of this part, then the window's others.
  void OnTimer(UINT_PTR id);

  CPlaybackPlayer* Player() const { return m_player.get(); }
  // Which player this is: a new one gets a new number, even at a freed one's address.
  unsigned PlayerSerial() const { return m_playerSerial; }
  // The player's buffered extent (0..200) and length; 0 without a player.
  int GetBufferProgress() const { return m_player != nullptr ? m_player->GetBufferLevel() : 0; }
  LONGLONG GetPlayerLength() const { return m_player != nullptr ? m_player->GetLength() : 0; }
  CPlaybackSurface* Surface() const { return m_surface.get(); }

  // Whether a start or stop of playback is under way. The handlers of what
  // other threads and processes send may run inside one, in its waits for
  // the player's threads or while it sends to the renderer's window: those
  // that would change playback leave their work to RunAfterPlaybackChange.
  bool PlaybackChanging() const { return m_playbackChanges > 0; }
  // The work runs from the message loop once no change is under way, after
  // the work queued before it.
  void RunAfterPlaybackChange(std::function<void()> work);
  // WM_AFTER_PLAYBACK_CHANGE: the queued work, unless a change is under way,
  // whose end posts the message again.
  void RunWorkAfterPlaybackChange();

  BOOL m_bOsdReady = FALSE;
  // Set when the tuner goes, until its close has run: an opening start gives
  // up where it next looks, and no live start begins.
  BOOL m_bTunerLostWhileOpening = FALSE;
  int m_nLastAudioChannel = 0;
  int m_nUseOverlayMixer = 0;
  int m_nCaptionOverlayWidth = 0;
  int m_nCaptionOverlayHeight = 0;
  int m_nColorKeyFill = 1;
  int m_nRateStep = 2;
  double m_dPlayRate = 1.0;
  int m_nStretchBackground = 0;
  BOOL m_bVideoShown = FALSE;

 protected:
  // The player and surface a start makes; tests put recorders in their place.
  virtual std::unique_ptr<CPlaybackPlayer> NewLivePlayer();
  virtual std::unique_ptr<CPlaybackPlayer> NewFilePlayer();
  virtual std::unique_ptr<CPlaybackSurface> NewSurface();
  virtual BOOL LookUpChannel(int index, int* frequencyKHz, CString* broadcaster, CString* station, int* bitRate);
  virtual int ChannelCount();
  virtual void ArmTimer(UINT_PTR id, UINT ms);
  virtual void DisarmTimer(UINT_PTR id);
  virtual void ShowWaitCursor(bool on);
  virtual void Repaint();
  // An out-of-memory failure of a start, in the framework's words.
  virtual void ReportOutOfMemory();

  // Hooks of the window's other parts.
  virtual void OnChannelPageChanged(int /*page*/, int /*shown*/) {}
  // The channel windows mark the channel being tuned, on the TV page.
  virtual void ShowChannelRow(int /*index*/) {}
  virtual void EnumOverlayDevices() {}
  virtual void UpdateDrawOnImage(int* /*value*/) {}
  virtual void ApplyOsdStyle() {}
  virtual void ApplyCaptionStyle() {}
  virtual void ApplyCaptionState() {}
  virtual void RecomputeVideoLayout(int /*redraw*/) {}
  // Shown once no change of playback is under way (see StartThenTell).
  virtual void ShowPlaybackError(HRESULT /*hr*/, int /*mode*/, const GUID& /*subtype*/) {}
  // The file or address a start is opening, for its error box to name; empty for a channel.
  CString m_strOpeningSource;
  virtual int UseOverlayMixer() { return 0; }
  virtual void CreateVideoWindow() {}
  virtual void DestroyVideoWindow() {}
  virtual void SetVolumeLevel(int /*delta*/, int /*force*/, int /*showOsd*/) {}
  virtual void SetLayoutKind(int /*kind*/, int /*subKind*/) {}
  virtual HBITMAP SetBackgroundPicture(int /*force*/) { return nullptr; }
  // The frame's scrolling programme-title label, repainted after each surface redraw.
  virtual CWnd* ProgramTitleLabel() { return nullptr; }
  virtual void SendScreenRatio() {}
  virtual void SetSeekBuffer(int /*position*/) {}
  virtual void ResetProgress() {}
  virtual void SetMediaLength(LONGLONG /*length*/) {}
  virtual void ResetPositionDisplay(int /*length*/) {}
  virtual void SetScreenMode(int /*mode*/, int /*flag*/) {}
  virtual void ToggleCompactLayout() {}
  // Without the rate part the graph runs at the normal rate for step 2.
  virtual bool ApplyFileRate(int step, int showOsd);
  virtual bool SetPlayRate(int step);
  virtual void ShowControlPanel(int /*show*/) {}
  virtual void SavePictureSettings(int /*brightness*/, int /*saturation*/, int /*contrast*/) {}
  virtual void SuspendScreenSaver() {}
  virtual void RestoreScreenSaver() {}
  virtual void ShowSourceLabels(const CString& /*name*/, const CString& /*programTitle*/) {}
  virtual CString ProgramTitle() { return CString(); }
  virtual void ClearProgramTitle() {}
  virtual void EnableRecordButtons(int /*playerPresent*/) {}
  virtual void EndRecording(int /*keepTimer*/, int /*byUser*/) {}
  virtual void SetPanelState(int /*state*/) {}
  virtual void ClearChannelEpgPage() {}
  virtual void SetPreviousFile(const CString& path) { m_strPrevFile = path; }
  virtual void StopAndResetView() { StopPlayback(1); }
  virtual void ForgetMouseDrag() {}
  virtual void ChangeTrayTooltip(const CString& /*text*/) {}
  virtual bool IsTrayShown() { return false; }
  virtual bool IsFileEmpty(const CString& path);

  // The lists' view of the player.
  BOOL GetPlayerMedia(CString& source, LONGLONG& position) override;
  void SetPlayerPosition(LONGLONG position) override;

  // Held while playback is built, torn down or switched to another source.
  class PlaybackChange {
   public:
    explicit PlaybackChange(CMenuWndPlayback& window);
    ~PlaybackChange();
    PlaybackChange(const PlaybackChange&) = delete;
    PlaybackChange& operator=(const PlaybackChange&) = delete;

   private:
    CMenuWndPlayback& m_window;
  };

 private:
  // Plays the first entry after the current one that plays, `tries` at most.
  bool PlayOnAfterCurrent(INT_PTR tries);
  // Runs the start inside a change of playback, then shows the error box it
  // asked for: no box's loop runs while playback is half built or torn down.
  bool StartThenTell(const std::function<bool()>& start);
  bool StartChannel(const CString& kind, int channelIndex, int reserved);
  bool StartFile(const CString& path, int reserved);
  void AskForPlaybackError(HRESULT hr, int mode, const GUID& subtype);
  bool StartPlayback(unsigned serial, const CString& kind, bool live, const CString& name);
  // Whether the player this start made, numbered serial, is still there with
  // its surface: a send served during the start may have let another action end it.
  bool StartGoesOn(unsigned serial) const;
  bool FailStart();
  void CreateStartSurface();
  bool CreateStartPlayer(std::unique_ptr<CPlaybackPlayer> player, int errorMode);
  HRESULT BuildStartGraph(int reserved, const ChannelTuning& tuning, bool connecting);
  bool AnswerBuildResult(HRESULT hr, BuildSource source, int errorMode);
  // The subtype the error box names for a build result.
  GUID BoxSubtype(const BuildOutcome& outcome);
  void SetPlaybackTitle(const CString& name);
  void ShowOsdLine(int mode, const CString& text);
  // The formatted messages of the graph events, timed.
  void ShowOsdMessage(UINT stringId, const CString& text) override;
  void ApplyRateAfterStart(bool live);
  void SwitchPlayScreenMode(bool live);

  std::unique_ptr<CPlaybackPlayer> m_player;
  unsigned m_playerSerial = 0;
  std::unique_ptr<CPlaybackSurface> m_surface;
  int m_nScreenModeAtStop = 0;
  int m_playbackChanges = 0;
  std::deque<std::function<void()>> m_afterPlaybackChange;
  struct AskedError {
    HRESULT hr;
    int mode;
    GUID subtype;
  };
  std::optional<AskedError> m_askedError;
  bool m_runningWorkAfterChange = false;
};
