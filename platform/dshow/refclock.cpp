/*
 * Hands out reference time in 100 ns units and signals callers at times they ask for. An advise
 * call files an entry under a cookie in a map, starts the worker thread if none runs yet and wakes
 * it. The worker signals what is due, then sleeps until the earliest entry left. One mutex guards
 * the map, the last time given out and the stop flag.
 */
#include "dshow/refclock.h"

#include <pthread.h>

#include <new>

#include "com/builtin.h"
#include "dshow/uuids.h"
#include "dshow/vfwmsgs.h"
#include "kernel/kernel.h"

namespace {

// Marks a worker pass that leaves no advise pending; the worker then waits without a deadline.
constexpr REFERENCE_TIME kNever = 0x7FFFFFFFFFFFFFFFLL;

REFERENCE_TIME LayerNow() { return static_cast<REFERENCE_TIME>(PelkoNowNs() / 100); }

}  // namespace

CSystemClock::CSystemClock(LPCTSTR name, LPUNKNOWN outer, HRESULT*) : CUnknown(name, outer) {}

CSystemClock::~CSystemClock() { StopWorker(); }

REFERENCE_TIME CSystemClock::SourceTime() { return LayerNow(); }

void CSystemClock::StopWorker() {
  {
    // The lock is let go before the join, because the worker must take it again to leave its wait
    // and see m_stop.
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

CUnknown* CSystemClock::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  return new (std::nothrow) CSystemClock(u"System clock", outer, phr);
}

STDMETHODIMP CSystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CSystemClock::GetTime(REFERENCE_TIME* time) {
  if (time == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_lock);
  REFERENCE_TIME now = SourceTime();
  // Never runs backwards; the same time twice says so.
  if (now <= m_lastTime) {
    *time = m_lastTime;
    return S_FALSE;
  }
  m_lastTime = now;
  *time = now;
  return S_OK;
}

// The caller holds m_lock, so two first advises cannot both start a thread.
void CSystemClock::StartWorkerLocked() {
  if (!m_worker.joinable()) m_worker = std::thread(&CSystemClock::Worker, this);
}

STDMETHODIMP CSystemClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                                      DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  if (event == 0) return E_INVALIDARG;
  if (baseTime + streamTime <= 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    *cookie = m_nextCookie++;
    // The due time is absolute: base 5,000,000 plus stream 2,000,000 falls due at 7,000,000.
    m_advises[*cookie] = Advise{baseTime + streamTime, 0, reinterpret_cast<HANDLE>(event)};
    StartWorkerLocked();
  }
  // The worker may be asleep until a later due time, so it has to wake and work out its deadline
  // again.
  m_changed.notify_all();
  return S_OK;
}

STDMETHODIMP CSystemClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE semaphore,
                                          DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  if (semaphore == 0 || startTime < 0 || periodTime <= 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    *cookie = m_nextCookie++;
    m_advises[*cookie] = Advise{startTime, periodTime, reinterpret_cast<HANDLE>(semaphore)};
    StartWorkerLocked();
  }
  m_changed.notify_all();
  return S_OK;
}

STDMETHODIMP CSystemClock::Unadvise(DWORD_PTR cookie) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A one-shot advise that has fired is already erased and gives S_FALSE here.
  return m_advises.erase(cookie) != 0 ? S_OK : S_FALSE;
}

void CSystemClock::Worker() {
  pthread_setname_np(pthread_self(), "clock");
  std::unique_lock<std::mutex> guard(m_lock);
  while (!m_stop) {
    // Read from SourceTime, as GetTime would lock m_lock a second time.
    REFERENCE_TIME now = SourceTime();
    REFERENCE_TIME next = kNever;
    for (auto it = m_advises.begin(); it != m_advises.end();) {
      Advise& advise = it->second;
      if (advise.due <= now) {
        if (advise.period == 0) {
          SetEvent(advise.handle);
          it = m_advises.erase(it);
          continue;
        }
        ReleaseSemaphore(advise.handle, 1, nullptr);
        advise.due += advise.period;
        // With due 100, period 50 and now 260 the sum is 150, still past, so the next due time is
        // 310 after a single release.
        if (advise.due <= now) advise.due = now + advise.period;  // a late worker does not burst
      }
      if (advise.due < next) next = advise.due;
      ++it;
    }
    if (next == kNever) {
      m_changed.wait(guard);
    } else {
      // The wait runs on the layer clock; a derived clock's time may stand apart from it.
      uint64_t deadlineMs = static_cast<uint64_t>((LayerNow() + (next - now) + 9999) / 10000);
      // The deadline was rounded up to whole milliseconds so as not to wake early: 25,001 units
      // become 3 ms.
      PelkoWaitUntil(m_changed, guard, deadlineMs);
    }
  }
}

static PelkoBuiltinClass g_systemClockClass(CLSID_SystemClock, &CSystemClock::CreateInstance);
