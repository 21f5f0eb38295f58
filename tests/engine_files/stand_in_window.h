// The main window as far as the engine needs one: a "Pelko_1Seg" window
// that is the graph's notification window and the surface's, drains the
// graph's events, queues caption statements and releases each when the
// decoder's picture time reaches it (every 500 ms), and clears the caption
// when its display time has passed. Test code, not the player's window.
#pragma once

#include <deque>
#include <vector>

#include "DDrawObject.h"
#include "engine_test_support.h"

class StandInWindow {
 public:
  StandInWindow(int width, int height);
  ~StandInWindow();
  HWND Get() const { return m_window; }

  // The player whose events are read, and the surface captions go to.
  void Attach(CBaseVideoPlayer* player, CDDrawObject* surface);
  // Handles the messages waiting for the window, then returns.
  void Pump();

  size_t QueuedCaptions() const { return m_captions.size(); }
  // Framebuffer pixels in rect that are not `background`.
  int Inked(const RECT& rect, DWORD background) const;

 private:
  struct QueuedCaption {
    ULONGLONG time;
    std::vector<BYTE> data;
  };
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnGraphNotify(LPARAM events);
  void QueueCaption(LONG_PTR blob);
  void ShowDueCaption();

  HWND m_window = nullptr;
  CBaseVideoPlayer* m_player = nullptr;
  CDDrawObject* m_surface = nullptr;
  std::deque<QueuedCaption> m_captions;
};
