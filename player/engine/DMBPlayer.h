// The live television player: simulated or real tuner → tuner source filter
// → splitter → decoders → renderers, with recording and time-shift through
// the source filter's control interface.
#pragma once

#include "BaseVideoPlayer.h"

class CDMBPlayer : public CBaseVideoPlayer {
 public:
  CDMBPlayer();
  ~CDMBPlayer() override;

  bool CreateGraph() override;
  // The live graph is built by BuildGraph_DMB; this does nothing.
  HRESULT BuildGraph(HWND window, int reserved1, int reserved2, COLORREF colorKey, int reserved3, int captionOverlay,
                     int width, int height, int useOverlayMixer, int reserved4) override;
  int GetBufferLevel() override;
  void GetLength(LONGLONG* length) override;
  int Stop(int releaseSource) override;

  // The reserved values are the main window's and are not used.
  HRESULT BuildGraph_DMB(HWND window, int reserved1, int reserved2, COLORREF colorKey, int reserved3,
                         int captionOverlay, int width, int height, int useOverlayMixer, int reserved4,
                         int channelIndex, int frequencyKHz, int bitRate);
  HRESULT RenderGraph_DMB(HWND window, const WCHAR* sourceName, int channelIndex, int frequencyKHz, int bitRate);

  // Recording and time-shift; non-zero for success.
  int IsRecording();
  int StartRecording(const WCHAR* path);
  int StopRecording();
  int IsTimeShifting();
  // 0 when the ring cannot be taken, with the thread's last error saying why.
  int StartTimeShift(const WCHAR* path, int minutes);
  int StopTimeShift();
};
