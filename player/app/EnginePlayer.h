// The playback engine's live or file player as the main window sees it.
#pragma once

#include <memory>

#include "BaseVideoPlayer.h"
#include "DMBPlayer.h"
#include "PlaybackTargets.h"

// An adapter that owns one engine player and passes the main window's calls on to it. Calls that
// both kinds know go through m_engine; recording and time shift exist only on the live player and
// go through m_live, which is null for a file. The kind is settled at construction and does not
// change later. The engine must not be null, because the forwarding methods use it without a test.
class CEnginePlayer : public CPlaybackPlayer {
 public:
  // A CDMBPlayer for live television, else a CFilePlayer.
  explicit CEnginePlayer(bool live);
  // A player made elsewhere (tests put players with other decoders here).
  explicit CEnginePlayer(std::unique_ptr<CBaseVideoPlayer> engine);
  // Destroying the adapter destroys the engine with it; m_live is only a second pointer to the
  // same object and needs no release.
  ~CEnginePlayer() override;

  // The reference is good only as long as this adapter lives.
  CBaseVideoPlayer& Engine() { return *m_engine; }

  // CEventPlayer
  IMediaEventEx* MediaEvents() override { return m_engine->m_mediaEvents.Get(); }
  // Anything other than a CDMBPlayer counts as a file, including an engine handed in through the
  // second constructor.
  BOOL IsFile() const override { return m_live == nullptr; }
  BOOL IsLive() const override { return m_live != nullptr; }
  BOOL IsTimeShiftPaused() const override;
  LONGLONG GetVideoTime() override;
  void ClearDecoderCaption() override { m_engine->ClearDecoderCaption(); }
  HRESULT SetPosition(LONGLONG position, int flags) override;

  // CPlaybackPlayer
  int State() const override { return m_engine->m_state; }
  bool CreateGraph() override { return m_engine->CreateGraph(); }
  HRESULT Build(const PlaybackBuild& build, const ChannelTuning& tuning) override;
  GUID GetUnconnectedSubtype() override { return m_engine->GetUnconnectedSubtype(); }
  // Reads the subtype stored in the engine, whereas GetUnconnectedSubtype calls into it.
  GUID MissingSubtype() const override { return m_engine->m_missingSubtype; }
  void SetSourceName(const WCHAR* name) override { m_engine->SetSourceName(name); }
  // Returned by value, so the caller's string does not follow later changes of the source name.
  CString SourceName() const override { return m_engine->m_sourceName; }
  // This setter and the next two only store a value in the engine. No engine method runs, so a new
  // value counts from the next time the engine reads it.
  void SetSourceKind(int kind) override { m_engine->m_sourceKind = kind; }
  void SetTopMost(int on) override { m_engine->m_topMost = on; }
  void SetVideoOwner(HWND owner) override { m_engine->m_videoOwner = owner; }
  int SetAudioGain(int level) override { return m_engine->SetAudioGain(level); }
  bool IsOverlayMixerUsed() const override { return m_engine->IsOverlayMixerUsed(); }
  int HasVideo() const override { return m_engine->m_hasVideo; }
  int Stop(int releaseSource) override { return m_engine->Stop(releaseSource); }
  int Run() override { return m_engine->Run(); }
  int Pause() override { return m_engine->Pause(); }
  int GetVolume() override { return m_engine->GetVolume(); }
  void SetVolume(int volume) override { m_engine->SetVolume(volume); }
  int GetFilterList(CArray<filter_item>& list, int removeUnconnected) override {
    return m_engine->GetFilterList(list, removeUnconnected);
  }
  HRESULT GetColorKey(COLORREF* key) override { return m_engine->GetColorKey(key); }
  int SetFlip(int value, int input) override { return m_engine->SetFlip(value, input); }
  LONGLONG GetDuration() override { return m_engine->GetDuration(); }
  bool SetRate(double rate) override { return m_engine->SetRate(rate); }
  int SetBrightness(int value) override { return m_engine->SetBrightness(value); }
  int SetSaturation(int value) override { return m_engine->SetSaturation(value); }
  int SetContrast(int value) override { return m_engine->SetContrast(value); }
  int DetachEventWindow() override { return m_engine->DetachEventWindow(); }
  void ShowVideoWindow(int show) override { m_engine->ShowVideoWindow(show); }
  LONGLONG GetCurrentPosition() override { return m_engine->GetCurrentPosition(); }
  LONGLONG GetLength() override {
    // The engine reports the length through a pointer. Starting at zero means a call that writes
    // nothing reads as length 0.
    LONGLONG length = 0;
    m_engine->GetLength(&length);
    return length;
  }
  int GetBufferLevel() override { return m_engine->GetBufferLevel(); }
  int AbortOpen() override { return m_engine->AbortOpen(); }
  void SeekRelative(int seconds) override { m_engine->SeekRelative(seconds); }
  void SetImageOSD(const WCHAR* text) override { m_engine->SetImageOSD(text); }
  int SaveSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number, int count,
                   int usePrevious) override {
    return m_engine->SaveSnapshot(mode, format, folder, prefix, number, count, usePrevious);
  }
  // For a file the recording and time-shift calls from here to StopTimeShift answer 0 without
  // touching the engine, so callers need not check the kind first.
  int IsRecording() override { return m_live != nullptr ? m_live->IsRecording() : 0; }
  int IsTimeShifting() override { return m_live != nullptr ? m_live->IsTimeShifting() : 0; }
  // With a file player 0 means that nothing was started and the path was not used.
  int StartRecording(const WCHAR* path) override { return m_live != nullptr ? m_live->StartRecording(path) : 0; }
  int StopRecording() override { return m_live != nullptr ? m_live->StopRecording() : 0; }
  int StartTimeShift(const WCHAR* path, int minutes) override {
    return m_live != nullptr ? m_live->StartTimeShift(path, minutes) : 0;
  }
  int StopTimeShift() override { return m_live != nullptr ? m_live->StopTimeShift() : 0; }
  HRESULT SetVideoWindowPosition(const RECT& rect, int fullLayout, int left, int top, int keepClipping) override {
    return m_engine->SetVideoWindowPosition(rect, fullLayout, left, top, keepClipping);
  }
  HRESULT GetVideoWindowPosition(int* left, int* top, int* width, int* height) override {
    return m_engine->GetVideoWindowPosition(left, top, width, height);
  }
  // The comparison turns any nonzero engine value into exactly 1.
  BOOL UsesVideoRenderer() const override { return m_engine->m_usesVideoRenderer != 0; }
  int SetOSDStyle(const OsdStyle& style) override { return m_engine->SetOSDStyle(style); }
  int SetCaptionStyle(const OsdStyle& style) override { return m_engine->SetCaptionStyle(style); }
  int IsVideoDecoderConnected() override { return m_engine->IsVideoDecoderConnected(); }
  int SetDualMonoMode(int mode) override { return m_engine->SetDualMonoMode(mode); }
  int GetDualMonoMode(int* mode) override { return m_engine->GetDualMonoMode(mode); }
  HRESULT GetVideoSize(int* width, int* height) override {
    // The engine also reports the aspect ratio. It needs somewhere to write it, but this interface
    // does not pass it on, so callers get the size alone.
    int aspectX = 0, aspectY = 0;
    return m_engine->GetVideoSize(width, height, &aspectX, &aspectY);
  }
  bool StepFrame() override { return m_engine->StepFrame(); }
  bool SetDecoderCaptionMode(int overlay, int width, int height) override {
    return m_engine->SetDecoderCaptionMode(overlay, width, height);
  }
  void SetVideoWindowChild() override { m_engine->SetVideoWindowChild(); }
  void ShowVideoDecoderProperties(HWND owner) override { m_engine->ShowVideoDecoderProperties(owner); }
  void ShowAudioDecoderProperties(HWND owner) override { m_engine->ShowAudioDecoderProperties(owner); }

 private:
  // Must stay declared before m_live: members are initialised in declaration order, and the
  // constructor derives m_live from this pointer.
  std::unique_ptr<CBaseVideoPlayer> m_engine;
  // Does not own the player. Replacing m_engine without updating this pointer would leave it
  // dangling.
  CDMBPlayer* m_live = nullptr;  // m_engine, when it is live
};
