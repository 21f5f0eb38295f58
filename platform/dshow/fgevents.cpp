/*
 * Holds graph events in order and keeps the handle's signal in step with the queue, both changed
 * under m_lock. Deliver copies the notify settings while locked and posts after unlocking. Get
 * takes the oldest event, or waits on the handle and looks again. Its caller then owns the
 * parameters and passes them to FreeParams; Clear does so for events never fetched.
 */
#include "dshow/fgevents.h"

#include <atomic>

#include "com/oleauto.h"
#include "dshow/evcode.h"
#include "user/messages.h"

namespace {

std::atomic<PelkoEventPoster> g_poster{&PostMessageW};

}  // namespace

// A null poster restores PostMessageW.
void PelkoSetEventPoster(PelkoEventPoster poster) { g_poster = poster != nullptr ? poster : &PostMessageW; }

// Manual reset, initially unsignalled: a wait does not consume the signal, so only Get and Clear
// turn it off.
CGraphEventQueue::CGraphEventQueue() : m_hEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CGraphEventQueue::~CGraphEventQueue() {
  Clear();
  if (m_hEvent != nullptr) CloseHandle(m_hEvent);
}

void CGraphEventQueue::Deliver(long code, LONG_PTR param1, LONG_PTR param2) {
  OAHWND window;
  long message;
  LONG_PTR instance;
  bool post;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(Event{code, param1, param2});
    SetEvent(m_hEvent);
    window = m_window;
    message = m_message;
    instance = m_instance;
    post = window != 0 && (m_flags & AM_MEDIAEVENT_NONOTIFY) == 0;
  }
  // Posting outside the lock lets the poster call back into the queue without deadlock.
  if (post) {
    PelkoEventPoster poster = g_poster;
    poster(reinterpret_cast<HWND>(window), static_cast<UINT>(message), 0, static_cast<LPARAM>(instance));
  }
}

HRESULT CGraphEventQueue::Get(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) {
  if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
  *code = 0;
  *param1 = 0;
  *param2 = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (!m_events.empty()) {
        Event event = m_events.front();
        m_events.pop_front();
        // Reset only with the last event; earlier, waiting readers would miss those left.
        if (m_events.empty()) ResetEvent(m_hEvent);
        *code = event.code;
        *param1 = event.param1;
        *param2 = event.param2;
        return S_OK;
      }
    }
    // Another reader may take the event between the wake-up and the lock.
    DWORD wait = msTimeout < 0 ? INFINITE : static_cast<DWORD>(msTimeout);
    if (WaitForSingleObject(m_hEvent, wait) != WAIT_OBJECT_0) return E_ABORT;
    // A zero time-out must not loop: if another reader emptied the queue, give up now.
    if (msTimeout == 0) {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_events.empty()) return E_ABORT;
    }
  }
}

void CGraphEventQueue::SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_window = window;
  m_message = message;
  m_instance = instance;
}

void CGraphEventQueue::SetNotifyFlags(long flags) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_flags = flags;
}

long CGraphEventQueue::GetNotifyFlags() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_flags;
}

void CGraphEventQueue::Clear() {
  std::deque<Event> pending;
  {
    // Swapping the events out keeps the lock short and frees them outside it.
    std::lock_guard<std::mutex> guard(m_lock);
    pending.swap(m_events);
    ResetEvent(m_hEvent);
  }
  for (const Event& event : pending) FreeParams(event.code, event.param1, event.param2);
}

// Only EC_OLE_EVENT carries memory the receiver owns (two BSTRs); every other
// code, the filters' private ones included, carries plain values.
HRESULT CGraphEventQueue::FreeParams(long code, LONG_PTR param1, LONG_PTR param2) {
  if (code == EC_OLE_EVENT) {
    SysFreeString(reinterpret_cast<BSTR>(param1));
    SysFreeString(reinterpret_cast<BSTR>(param2));
  }
  return S_OK;
}
