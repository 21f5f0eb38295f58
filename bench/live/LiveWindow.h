// The main window's playback in a plain 320 x 240 window of its class: what
// the player does for live television, without the frame around it. The
// window handles the graph's events and the playback timers; the picture
// takes the top 320 x 180, as the frame would lay it out.
#pragma once

#include "MenuWndPlayback.h"

namespace live_bench {

class DrawnPictures;

class LiveWindow : public CMenuWndPlayback {
 public:
  LiveWindow();
  ~LiveWindow() override;

  // The live broadcast, the application object and the region whose channel
  // list holds the sample station; once per process.
  static bool Prepare();
  // The sample station's place in the region's list; -1 when it is missing.
  static int SampleStationIndex();

  HWND Handle() const { return m_hMainWnd; }
  // Handles this thread's messages for `ms`.
  void Pump(DWORD ms);
  // Handles this thread's messages until a picture beyond `seen` is drawn;
  // false after `patienceMs`.
  bool PumpUntilPicture(const DrawnPictures& pictures, int seen, DWORD patienceMs);

 protected:
  void RecomputeVideoLayout(int redraw) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static inline LiveWindow* s_window = nullptr;
};

}  // namespace live_bench
