// The filter graph's event queue: filled from any thread, drained by the
// application with GetEvent; a manual-reset event is signalled while it
// holds events, and each event posts the notify window's message.
#pragma once

#include <deque>
#include <mutex>

#include "dshow/control.h"
#include "dshow/eventposter.h"
#include "kernel/kernel.h"


class CGraphEventQueue {
 public:
  CGraphEventQueue();
  ~CGraphEventQueue();
  CGraphEventQueue(const CGraphEventQueue&) = delete;
  CGraphEventQueue& operator=(const CGraphEventQueue&) = delete;

  void Deliver(long code, LONG_PTR param1, LONG_PTR param2);
  // E_ABORT when nothing arrives within the time-out.
  HRESULT Get(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout);
  HANDLE Handle() const { return m_hEvent; }
  void SetNotifyWindow(OAHWND window, long message, LONG_PTR instance);
  void SetNotifyFlags(long flags);
  long GetNotifyFlags();
  // Frees the parameters of undelivered events.
  void Clear();

  static HRESULT FreeParams(long code, LONG_PTR param1, LONG_PTR param2);

 private:
  struct Event {
    long code;
    LONG_PTR param1;
    LONG_PTR param2;
  };

  std::mutex m_lock;
  std::deque<Event> m_events;
  HANDLE m_hEvent;
  OAHWND m_window = 0;
  long m_message = 0;
  LONG_PTR m_instance = 0;
  long m_flags = 0;
};
