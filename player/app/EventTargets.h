// What the graph-event dispatch needs of the current player and of the video
// window's drawing surface; the playback engine's objects implement them.
#pragma once

#include <afx.h>
#include <dshow.h>

class CEventPlayer {
 public:
  virtual ~CEventPlayer() = default;
  // The graph's event queue: the lParam of every WM_GRAPH_NOTIFY of this graph.
  virtual IMediaEventEx* MediaEvents() = 0;
  virtual BOOL IsFile() const = 0;  // a recording or media file, not a channel
  virtual BOOL IsLive() const = 0;  // live television (time-shift included)
  virtual BOOL IsTimeShiftPaused() const = 0;
  // Start of the last sample that reached the video decoder (100 ns).
  virtual LONGLONG GetVideoTime() = 0;
  virtual void ClearDecoderCaption() = 0;
  virtual HRESULT SetPosition(LONGLONG position, int flags) = 0;
};

class CEventSurface {
 public:
  virtual ~CEventSurface() = default;
  virtual void UpdateSurface(CEventPlayer* player, int redrawAll) = 0;
  // Parses, lays out and shows one statement; its display time comes back as WM_CAPTION_TIMEOUT.
  virtual void SetBinaryCaption(const BYTE* data, int length) = 0;
  virtual void ClearCaption() = 0;
};
