// The video window's drawing surface: paints what the renderer does not
// around and over the picture (the area outside the video rectangle, the
// colour-key fill, a background picture for sound-only playback, the caption
// block and the OSD line) into a back buffer, and copies the changed parts
// to the main window on a redraw thread of its own.
#pragma once

#include <afx.h>
#include <afxwin.h>

#include <atomic>
#include <mutex>

#include "CaptionParser.h"
#include "MarkupBlock.h"
#include "OsdStyle.h"
#include "gdi/unique_gdi_object.h"
#include "kernel/unique_handle.h"
#include "thread.h"

class CBaseVideoPlayer;

class CDDrawObject {
 public:
  explicit CDDrawObject(HWND window);
  virtual ~CDDrawObject();
  CDDrawObject(const CDDrawObject&) = delete;
  CDDrawObject& operator=(const CDDrawObject&) = delete;

  // Starts the redraw thread; reserved is always 0 (no primary surface).
  bool Initialize(COLORREF colorKey, int reserved);
  // Asks the redraw thread for a redraw; several asks before it wakes give one.
  int UpdateSurface(int full);
  void Redraw() { UpdateSurface(1); }
  void SetWindowRect(const RECT& rect);
  void SetVideoRect(const RECT& rect);
  bool SetFullScreen(BYTE on);
  // The picture shown instead of the colour key; repaint is invalidated after each redraw.
  void SetBackground(HBITMAP picture, CWnd* repaint, int stretch);
  void SetOSDStyle(const OsdStyle& style);

  // The OSD line and the captions.
  int SetOSD(const WCHAR* text);
  void ResetOSD();
  void SetBinaryCaption(const BYTE* units, int length);
  // An 8-bit caption statement ending with a 0 byte or 0x7F.
  void SetSubtitle(const BYTE* statement);
  void ClearCaption();
  void ResetCaption();
  void SetCaptionStyle(const OsdStyle& style);

  // Set by the main window, read by the redraw thread. Nothing is drawn
  // before the player is set, no text while the video size is 0.
  std::atomic<CBaseVideoPlayer*> m_player{nullptr};
  std::atomic<int> m_colorKeyFill{0};
  std::atomic<int> m_drawEnabled{5};
  std::atomic<int> m_captionMode{2};  // 1 over the picture at the bottom; 2 in the strip below, plain
  std::atomic<BYTE> m_showCaptions{0};
  std::atomic<int> m_videoWidth{0};
  std::atomic<int> m_videoHeight{0};

  // Read by tests and the main window.
  RECT CaptionRect();
  RECT OsdRect();
  CString CaptionText();
  size_t CaptionLineCount();
  const OsdStyle& CaptionStyle() const { return m_captionStyle; }

 private:
  static int ThreadEntry(void* self);
  int ThreadProc();
  bool UpdateSurfaceReal(int full);
  void PaintBackground(HDC dc);
  bool DrawCaption(HDC dc, RECT& previous, RECT& out);
  int DrawOSD(HDC dc, RECT& previous, RECT& out);
  void CreateCaptionFonts();
  HFONT MakeCaptionFont(int quality) const;
  int VideoWidth() const { return m_videoRect.right - m_videoRect.left; }
  // Lays markup out as the captions (font, width, wrap and break rules); textLock held.
  void LayOutCaption(const WCHAR* markup);

  CCaptionParser m_captionParser;
  int m_stretchBackground = 0;
  std::atomic<int> m_fullUpdate{1};
  UniqueHandle m_redrawEvent;
  UniqueHandle m_exitEvent;
  thread m_redrawThread;
  RECT m_captionRect{-1, -1, -1, -1};
  CWnd* m_repaintWindow = nullptr;
  HWND m_window;
  std::atomic<BYTE> m_fullScreen{0};
  UniqueGdiObject<HBITMAP> m_backBuffer;
  HBITMAP m_background = nullptr;  // the main window's
  int m_backgroundWidth = 0;
  int m_backgroundHeight = 0;
  double m_captionTextHeight = 30;
  COLORREF m_colorKey = 0;
  std::recursive_mutex m_textLock;
  std::recursive_mutex m_surfaceLock;
  CString m_captionText;
  CMarkupBlock m_osdBlock;
  CMarkupBlock m_captionBlock;
  RECT m_windowRect{-1, -1, -1, -1};
  RECT m_videoRect{-1, -1, -1, -1};
  UniqueGdiObject<HFONT> m_captionFont;
  UniqueGdiObject<HFONT> m_captionFontPlain;
  RECT m_osdRect{-1, -1, -1, -1};
  OsdStyle m_captionStyle;
  OsdStyle m_osdStyle;
};
