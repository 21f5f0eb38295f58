/*
 * Drives the inherited live playback from a bare popup window and the calling thread's own message
 * loop. The window procedure passes graph events and timers to the object held in s_window, so
 * they are handled only while that thread dispatches messages, as the two pump methods do. As
 * s_window is a single pointer, one window can be served at a time.
 */
#include "LiveWindow.h"

#include "ChannelLookup.h"
#include "DrawnPictures.h"
#include "EnginePlayer.h"
#include "EngineSurface.h"
#include "LiveBroadcast.h"

namespace live_bench {
namespace {

constexpr RECT kWindowRect{0, 0, 320, 240};
constexpr RECT kPictureRect{0, 0, 320, 180};

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp(u"Pelko") { SetRegistryKey(u""); }
};

void HandleWaitingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

LiveWindow::LiveWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &LiveWindow::Proc;
  wc.lpszClassName = u"Pelko_1Seg";
  RegisterClassW(&wc);
  s_window = this;
  // Messages sent during creation reach Proc before m_hMainWnd is assigned, so they fall through
  // to DefWindowProcW.
  m_hMainWnd = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, kWindowRect.left, kWindowRect.top,
                               kWindowRect.right, kWindowRect.bottom, nullptr, nullptr, nullptr, nullptr);
}

LiveWindow::~LiveWindow() {
  // Playback stops while the window still exists, and s_window is cleared last, so Proc can still
  // forward messages that arrive during destruction.
  StopPlayback(0);
  DestroyWindow(m_hMainWnd);
  s_window = nullptr;
}

bool LiveWindow::Prepare() {
  // The first result is kept for the process, a failure included. The application object is static
  // too, so it outlives this call.
  static const bool ready = [] {
    if (!PrepareLiveBroadcast()) return false;
    static BenchApp app;
    app.WriteProfileInt(u"Settings\\general", u"region", kSampleRegion);
    return true;
  }();
  return ready;
}

int LiveWindow::SampleStationIndex() {
  for (int index = 0; index < GetChannelCount(); ++index) {
    int khz = 0, rate = 0;
    CString broadcaster, station;
    if (GetChannelInfo(index, &khz, &broadcaster, &station, &rate) && khz == kSampleStationKHz) return index;
  }
  return -1;
}

void LiveWindow::Pump(DWORD ms) {
  // Woken by messages only, as the player's own loop is: a polling pump
  // would count its wake-ups against the player.
  const ULONGLONG end = GetTickCount64() + ms;
  // The loop condition keeps now below end at each wait, so the unsigned end - now cannot wrap.
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    HandleWaitingMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

bool LiveWindow::PumpUntilPicture(const DrawnPictures& pictures, int seen, DWORD patienceMs) {
  const HANDLE drawn = pictures.DrawnEvent();
  const ULONGLONG end = GetTickCount64() + patienceMs;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    HandleWaitingMessages();
    if (pictures.Count() > seen) return true;
    // The drawn event only wakes the loop and the count decides, so a signal left from an earlier
    // picture costs just one more turn.
    MsgWaitForMultipleObjects(1, &drawn, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
  // A picture drawn during the last wait still counts.
  return pictures.Count() > seen;
}

void LiveWindow::RecomputeVideoLayout(int) {
  if (auto* surface = dynamic_cast<CEngineSurface*>(Surface())) {
    surface->Object().SetWindowRect(kWindowRect);
    surface->Object().SetVideoRect(kPictureRect);
    surface->Object().m_videoWidth = kPictureRect.right;
    surface->Object().m_videoHeight = kPictureRect.bottom;
  }
  if (auto* player = dynamic_cast<CEnginePlayer*>(Player()))
    player->Engine().SetVideoWindowPosition(kPictureRect, 0, 0, 0, 0);
}

LRESULT CALLBACK LiveWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (s_window != nullptr && window == s_window->m_hMainWnd) {
    if (message == WM_GRAPH_NOTIFY) return s_window->OnGraphNotify(wParam, lParam);
    if (message == WM_TIMER) {
      s_window->OnTimer(wParam);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace live_bench
