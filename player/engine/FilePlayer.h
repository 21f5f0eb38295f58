// The file player: a recording (or another file) through the tuner source
// filter in file mode, the splitter in file mode, the decoders and the
// renderers. The build ends stopped.
#pragma once

#include "BaseVideoPlayer.h"

class CFilePlayer : public CBaseVideoPlayer {
 public:
  CFilePlayer();
  ~CFilePlayer() override;

  bool CreateGraph() override;
  // The reserved values are the main window's and are not used.
  HRESULT BuildGraph(HWND window, int reserved1, int reserved2, COLORREF colorKey, int reserved3, int captionOverlay,
                     int width, int height, int useOverlayMixer, int reserved4) override;
  int GetBufferLevel() override;
  void GetLength(LONGLONG* length) override;
  int Stop(int releaseSource) override;

  HRESULT RenderGraph(HWND window, const WCHAR* path, int reserved);
};
