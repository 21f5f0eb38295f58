/*
 * Creates a window whose procedure finds its StandInWindow through the window's user data and
 * hands it graph notifications and timers. Caption blobs read from the event queue are copied into
 * m_captions, and a repeating timer passes the front one to the attached surface once it is due. A
 * second timer clears the shown caption. The test has to attach a player and keep calling Pump for
 * this to move.
 */
#include "stand_in_window.h"

#include <cstring>

#include "PlayerMessages.h"
#include "display/framebuffer.h"

namespace {

constexpr UINT_PTR kCaptionQueueTimer = 7739;
constexpr UINT kCaptionQueueMs = 500;
constexpr UINT_PTR kCaptionClearTimer = 8250;
// A caption statement's blob: time, byte count, then the data units.
constexpr UINT kCaptionCountOffset = 8;
constexpr UINT kCaptionDataOffset = 10;

}  // namespace

StandInWindow::StandInWindow(int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &StandInWindow::Proc;
  wc.lpszClassName = u"Pelko_1Seg";
  RegisterClassW(&wc);
  m_window = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                             nullptr, nullptr);
  // Messages sent while the window is being created come before this pointer is set, which is why
  // Proc sends them to the default procedure.
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

StandInWindow::~StandInWindow() { DestroyWindow(m_window); }

// Dropping the queue keeps one player's captions from showing over the next. After attaching null
// the timer may still fire, and ShowDueCaption then returns at once.
void StandInWindow::Attach(CBaseVideoPlayer* player, CDDrawObject* surface) {
  m_player = player;
  m_surface = surface;
  m_captions.clear();
  if (m_player != nullptr) SetTimer(m_window, kCaptionQueueTimer, kCaptionQueueMs, nullptr);
}

void StandInWindow::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, m_window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

int StandInWindow::Inked(const RECT& rect, DWORD background) const {
  int inked = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(m_window, x, y, &argb);
      if ((argb & 0xFFFFFF) != background) ++inked;
    }
  }
  return inked;
}

LRESULT CALLBACK StandInWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<StandInWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_GRAPH_NOTIFY:
      return self->OnGraphNotify(lParam);
    case WM_CAPTION_TIMEOUT:
      // A time of 0 arms no timer, so the caption stays. A new time restarts the timer under the
      // same id.
      if (wParam != 0) SetTimer(window, kCaptionClearTimer, static_cast<UINT>(wParam), nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kCaptionQueueTimer) self->ShowDueCaption();
      if (wParam == kCaptionClearTimer) {
        // Window timers repeat, so this one is stopped at its first tick.
        KillTimer(window, kCaptionClearTimer);
        if (self->m_surface != nullptr) self->m_surface->ClearCaption();
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT StandInWindow::OnGraphNotify(LPARAM events) {
  // Another (older) graph's notification: its queue is not ours to read.
  if (events == 0 || m_player == nullptr || reinterpret_cast<IMediaEventEx*>(events) != m_player->m_mediaEvents.Get())
    return 0;
  IMediaEventEx* queue = m_player->m_mediaEvents.Get();
  long code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  // A wait of 0 reads on until the queue is empty, so one notification may cover several events.
  while (SUCCEEDED(queue->GetEvent(&code, &param1, &param2, 0))) {
    if (code == EC_OLE_EVENT) QueueCaption(param2);
    if (code == EC_PAUSED && m_surface != nullptr) {
      m_surface->m_player = m_player;
      m_surface->UpdateSurface(1);
    }
    // The parameters own the caption blob, so they are freed only after QueueCaption has copied
    // it.
    queue->FreeEventParams(code, param1, param2);
  }
  return 1;
}

void StandInWindow::QueueCaption(LONG_PTR blob) {
  if (blob == 0) return;
  const auto* bytes = reinterpret_cast<const BYTE*>(blob);
  const UINT length = SysStringByteLen(reinterpret_cast<BSTR>(blob));
  // Also keeps the unsigned subtraction below from wrapping round.
  if (length < kCaptionDataOffset) return;
  ULONGLONG time = 0;
  std::memcpy(&time, bytes, sizeof(time));
  // The low byte comes first: 0x2C 0x01 is 300. In a 14-byte blob that count is then cut to the 4
  // bytes present.
  UINT count = bytes[kCaptionCountOffset] | bytes[kCaptionCountOffset + 1] << 8;
  // The count is the sender's word; the string's own length bounds it.
  count = std::min(count, length - kCaptionDataOffset);
  m_captions.push_back({time, std::vector<BYTE>(bytes + kCaptionDataOffset, bytes + kCaptionDataOffset + count)});
}

// Releases at most one caption a tick and looks only at the front, so captions keep their order of
// arrival.
void StandInWindow::ShowDueCaption() {
  if (m_captions.empty() || m_player == nullptr) return;
  LONGLONG pictureTime = 0;
  m_player->GetVideoTime(&pictureTime);
  if (static_cast<ULONGLONG>(pictureTime) < m_captions.front().time) return;
  if (m_surface != nullptr) {
    // A clear still pending for the previous caption would otherwise wipe the new one early.
    KillTimer(m_window, kCaptionClearTimer);
    m_surface->SetBinaryCaption(m_captions.front().data.data(), static_cast<int>(m_captions.front().data.size()));
  }
  // Without a surface a due caption is dropped all the same, so the queue cannot stall.
  m_captions.pop_front();
}
