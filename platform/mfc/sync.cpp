/*
 * Wraps kernel synchronisation objects and a critical section behind a common Lock and Unlock,
 * with two helpers that remember what they acquired. Kernel-backed classes wait on m_hObject in
 * the base class, while CCriticalSection leaves it null and uses m_sect. The helpers keep pointers
 * to objects they do not own, so those objects must outlive them.
 */
#include "mfc/sync.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

namespace {

// Turns a null handle from a create call into an exception, so a constructed object has a handle.
HANDLE Checked(HANDLE handle) {
  if (handle == nullptr) AfxThrowResourceException();
  return handle;
}

}  // namespace

CSyncObject::CSyncObject(LPCTSTR pstrName) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject() {
  if (m_hObject != nullptr) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout) {
  DWORD result = WaitForSingleObject(m_hObject, dwTimeout);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr) { InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock() {
  EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Lock(DWORD dwTimeout) {
  // Without this case INFINITE would become a deadline about 49.7 days away.
  if (dwTimeout == INFINITE) return Lock();
  ULONGLONG deadline = GetTickCount64() + dwTimeout;
  for (;;) {
    // The try comes before the deadline test, so a time-out of 0 still makes one attempt.
    if (TryEnterCriticalSection(&m_sect)) return TRUE;
    if (GetTickCount64() >= deadline) return FALSE;
    Sleep(1);
  }
}

BOOL CCriticalSection::Unlock() {
  LeaveCriticalSection(&m_sect);
  return TRUE;
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute) : CSyncObject(lpszName) {
  m_hObject = Checked(CreateMutexW(lpsaAttribute, bInitiallyOwn, lpszName));
}

BOOL CMutex::Unlock() { return ReleaseMutex(m_hObject); }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName) {
  // The two flags swap places: CreateEventW takes manual reset before the initial state.
  m_hObject = Checked(CreateEventW(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName));
}

// The :: selects the kernel function; the bare name would find this member.
BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCTSTR pstrName, LPSECURITY_ATTRIBUTES lpsaAttributes)
    : CSyncObject(pstrName) {
  m_hObject = Checked(CreateSemaphoreW(lpsaAttributes, lInitialCount, lMaxCount, pstrName));
}

BOOL CSemaphore::Unlock(LONG lCount, LPLONG lprevCount) { return ReleaseSemaphore(m_hObject, lCount, lprevCount); }

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject) {
  ENSURE(pObject != nullptr);
  if (bInitialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
  // A lock already held is not taken again, so repeated calls need only one Unlock.
  if (!m_bAcquired) m_bAcquired = m_pObject->Lock(dwTimeOut);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  // A failed release leaves the lock marked as held. Unlocking when nothing is held returns TRUE.
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount) {
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
  return !m_bAcquired;
}

// The handles are copied, but the caller's pointer array is not; it must last as long as this
// object because Unlock reads it.
CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(ppObjects), m_dwCount(dwCount) {
  ENSURE(ppObjects != nullptr && dwCount > 0 && dwCount <= MAXIMUM_WAIT_OBJECTS);
  for (DWORD i = 0; i < dwCount; ++i) {
    ENSURE(ppObjects[i] != nullptr && ppObjects[i]->m_hObject != nullptr);
    m_hHandles[i] = ppObjects[i]->m_hObject;
  }
  if (bInitialLock) Lock();
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD dwWakeMask) {
  if (dwWakeMask != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  DWORD result = WaitForMultipleObjects(m_dwCount, m_hHandles, bWaitForAll, dwTimeOut);
  // m_dwCount stands for no object acquired. With three objects, WAIT_OBJECT_0 + 1 gives index 1,
  // while WAIT_TIMEOUT lies outside both ranges and leaves index at 3, so nothing is marked.
  DWORD index = m_dwCount;
  if (result < WAIT_OBJECT_0 + m_dwCount) {
    index = result - WAIT_OBJECT_0;
  } else if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + m_dwCount) {
    index = result - WAIT_ABANDONED_0;
  }
  if (index < m_dwCount) {
    // A wait for all acquires every object at once; otherwise only the one at index was acquired.
    if (bWaitForAll) {
      for (DWORD i = 0; i < m_dwCount; ++i) m_bLocked[i] = TRUE;
    } else {
      m_bLocked[index] = TRUE;
    }
  }
  return result;
}

BOOL CMultiLock::Unlock() {
  for (DWORD i = 0; i < m_dwCount; ++i) {
    if (m_bLocked[i]) m_bLocked[i] = !m_ppObjectArray[i]->Unlock();
  }
  return TRUE;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount) {
  BOOL ok = TRUE;
  for (DWORD i = 0; i < m_dwCount; ++i) {
    if (!m_bLocked[i]) continue;
    m_bLocked[i] = !m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
    // One failure makes the result FALSE, but the remaining objects are still released.
    ok = ok && !m_bLocked[i];
  }
  return ok;
}

BOOL CMultiLock::IsLocked(DWORD dwItem) const {
  ENSURE(dwItem < m_dwCount);
  return m_bLocked[dwItem];
}
