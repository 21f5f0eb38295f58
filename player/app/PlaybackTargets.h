// What the main window's playback starts and stops need of a player and of
// the video window's drawing surface. The engine's players and CDDrawObject
// stand behind them (CEnginePlayer, CEngineSurface); tests put recorders in
// their place.
#pragma once

#include <afx.h>
#include <afxtempl.h>
#include <afxwin.h>

#include "EventTargets.h"
#include "FilterItem.h"
#include "OsdStyle.h"

// The main window's values every build takes.
struct PlaybackBuild {
  HWND window = nullptr;
  COLORREF colorKey = 0;
  int reserved = 0;
  int captionsOff = 0;
  int overlayWidth = 0;
  int overlayHeight = 0;
  int useOverlayMixer = 0;
};

// The tuning of a live build.
struct ChannelTuning {
  int index = 0;
  int frequencyKHz = 0;
  int bitRate = 0;
};

class CPlaybackPlayer : public CEventPlayer {
 public:
  // The engine's play state (PlayerState).
  virtual int State() const = 0;
  virtual bool CreateGraph() = 0;
  // A live player builds with the tuning, a file player with the path set as its source name.
  virtual HRESULT Build(const PlaybackBuild& build, const ChannelTuning& tuning) = 0;
  virtual GUID GetUnconnectedSubtype() = 0;
  virtual GUID MissingSubtype() const = 0;
  virtual void SetSourceName(const WCHAR* name) = 0;
  virtual CString SourceName() const = 0;
  virtual void SetSourceKind(int kind) = 0;
  virtual void SetTopMost(int on) = 0;
  virtual void SetVideoOwner(HWND owner) = 0;
  virtual int SetAudioGain(int level) = 0;
  virtual bool IsOverlayMixerUsed() const = 0;
  virtual int HasVideo() const = 0;
  virtual int Stop(int releaseSource) = 0;
  virtual int Run() = 0;
  virtual int Pause() = 0;
  virtual int GetVolume() = 0;
  virtual void SetVolume(int volume) = 0;
  virtual int GetFilterList(CArray<filter_item>& list, int removeUnconnected) = 0;
  virtual HRESULT GetColorKey(COLORREF* key) = 0;
  virtual int SetFlip(int value, int input) = 0;
  virtual LONGLONG GetDuration() = 0;
  virtual bool SetRate(double rate) = 0;
  virtual int SetBrightness(int value) = 0;
  virtual int SetSaturation(int value) = 0;
  virtual int SetContrast(int value) = 0;
  virtual int DetachEventWindow() = 0;
  virtual void ShowVideoWindow(int show) = 0;
  virtual LONGLONG GetCurrentPosition() = 0;
  // The length the source knows of, and how much of it is buffered on the
  // seek bar's 0..200 scale.
  virtual LONGLONG GetLength() = 0;
  virtual int GetBufferLevel() = 0;
  // Asks the source to give up an opening under way; 1 when it could be asked.
  virtual int AbortOpen() = 0;
  virtual void SeekRelative(int seconds) = 0;
  virtual void SetImageOSD(const WCHAR* text) = 0;
  virtual int SaveSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number, int count,
                           int usePrevious) = 0;
  // Live television only; 0 for a file. The starts and stops answer non-zero for success.
  virtual int IsRecording() = 0;
  virtual int IsTimeShifting() = 0;
  virtual int StartRecording(const WCHAR* path) = 0;
  virtual int StopRecording() = 0;
  // 0 when refused, with the thread's last error saying why.
  virtual int StartTimeShift(const WCHAR* path, int minutes) = 0;
  virtual int StopTimeShift() = 0;
  // The renderer's own window (the Video Renderer's): moved to the picture
  // rectangle, and where it is now.
  virtual HRESULT SetVideoWindowPosition(const RECT& rect, int fullLayout, int left, int top, int keepClipping) = 0;
  virtual HRESULT GetVideoWindowPosition(int* left, int* top, int* width, int* height) = 0;
  // The picture goes through the Video Renderer's window.
  virtual BOOL UsesVideoRenderer() const = 0;
  // The decoder's text layers: the OSD drawn into the picture and the captions.
  virtual int SetOSDStyle(const OsdStyle& style) = 0;
  virtual int SetCaptionStyle(const OsdStyle& style) = 0;
  virtual int IsVideoDecoderConnected() = 0;
  // The sound decoder's dual-mono channel (0 both, 1 main, 2 sub) into mode; 0 without a decoder.
  virtual int GetDualMonoMode(int* mode) = 0;
  // The viewer's commands: the dual-mono channel, the picture's size as the
  // renderer has it, one frame forward, the decoder's caption mode and size,
  // the renderer's window as a child.
  virtual int SetDualMonoMode(int mode) = 0;
  virtual HRESULT GetVideoSize(int* width, int* height) = 0;
  virtual bool StepFrame() = 0;
  virtual bool SetDecoderCaptionMode(int overlay, int width, int height) = 0;
  virtual void SetVideoWindowChild() = 0;
  // The property pages of the filter decoding the video or the sound, owned by owner.
  virtual void ShowVideoDecoderProperties(HWND owner) = 0;
  virtual void ShowAudioDecoderProperties(HWND owner) = 0;
};

class CPlaybackSurface : public CEventSurface {
 public:
  virtual bool Initialize(COLORREF colorKey, int reserved) = 0;
  // The surface draws only once it has the player.
  virtual void SetPlayer(CPlaybackPlayer* player) = 0;
  virtual void SetColorKeyFill(int fill) = 0;
  virtual void SetBackground(HBITMAP picture, CWnd* repaint, int stretch) = 0;
  virtual bool SetFullScreen(BYTE on) = 0;
  // An empty text clears the OSD line.
  virtual int SetOSD(const WCHAR* text) = 0;
  virtual void Redraw() = 0;
  // The area the surface paints in and the picture's rectangle in it (client coordinates).
  virtual void SetWindowRect(const RECT& rect) = 0;
  virtual void SetVideoRect(const RECT& rect) = 0;
  // Asks for a redraw (whole with full); non-zero when one was asked.
  virtual int UpdateSurfaceNow(int full) = 0;
  // The surface's text layers.
  virtual void SetOSDStyle(const OsdStyle& style) = 0;
  virtual void SetCaptionStyle(const OsdStyle& style) = 0;
  // The picture's display size (no text is drawn while it is 0) and where
  // the captions go (mode 1 over the picture, 2 in the strip) and whether they show.
  virtual void SetDisplaySize(int width, int height) = 0;
  virtual void SetCaptionMode(int mode, BYTE on) = 0;
  // 0 stops all drawing (the compact bar has no room for a picture), 5 draws.
  virtual void SetDrawEnabled(int value) = 0;
};
