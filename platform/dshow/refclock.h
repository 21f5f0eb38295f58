// The system reference clock: 100 ns units on the layer's time source, with
// one-shot (event) and periodic (semaphore) advises served by a worker.
// Derived clocks give their own time through SourceTime (which must stay
// close to the layer clock's pace: the worker sleeps on the layer clock).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "com/combase.h"
#include "dshow/strmif.h"

class PELKO_API CSystemClock : public CUnknown, public IReferenceClock {
 public:
  CSystemClock(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr);
  ~CSystemClock() override;
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP GetTime(REFERENCE_TIME* time) override;
  STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                          DWORD_PTR* cookie) override;
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE semaphore,
                              DWORD_PTR* cookie) override;
  STDMETHODIMP Unadvise(DWORD_PTR cookie) override;

 protected:
  // The clock's time before the never-backwards rule; the layer clock here.
  virtual REFERENCE_TIME SourceTime();
  // A derived clock stops the worker in its destructor, before SourceTime goes.
  void StopWorker();

 private:
  struct Advise {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0: one-shot
    HANDLE handle;
  };
  void Worker();
  void StartWorkerLocked();

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<DWORD_PTR, Advise> m_advises;
  DWORD_PTR m_nextCookie = 1;
  REFERENCE_TIME m_lastTime = 0;
  bool m_stop = false;
  std::thread m_worker;
};
