/*
 * Throws framework exceptions by pointer and lets Delete tell heap objects from stack ones, using
 * a per-thread flag passed from operator new to the constructor.
 */
#include "mfc/exception.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)

namespace {
// Set by operator new for the constructor that runs right after it.
thread_local bool t_nextMadeWithNew = false;
}  // namespace

void* CException::operator new(size_t size) {
  void* p = ::operator new(size);
  t_nextMadeWithNew = true;
  return p;
}

void CException::operator delete(void* p) { ::operator delete(p); }

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete), m_bMadeWithNew(t_nextMadeWithNew) {
  // Consumed at once, or the next exception built on this thread's stack would also pass for a
  // heap object and Delete would free it.
  t_nextMadeWithNew = false;
}

void CException::Delete() {
  if (m_bAutoDelete && m_bMadeWithNew) delete this;
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
