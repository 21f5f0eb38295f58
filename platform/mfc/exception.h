// CException and the simple exceptions the framework throws. MFC throws
// exceptions by pointer; the catcher calls Delete() when done.
#pragma once

#include "mfc/object.h"

class PELKO_API CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  // Frees a heap-allocated exception; one thrown from static storage stays.
  void Delete();

  BOOL m_bAutoDelete;
};

class PELKO_API CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
};

class PELKO_API CInvalidArgException : public CException {
  DECLARE_DYNAMIC(CInvalidArgException)
};

class PELKO_API CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
};

[[noreturn]] PELKO_API void AfxThrowMemoryException();
[[noreturn]] PELKO_API void AfxThrowInvalidArgException();
[[noreturn]] PELKO_API void AfxThrowNotSupportedException();

// MFC's ENSURE: an argument check that stays in release builds.
#define ENSURE(cond)                                  \
  do {                                                \
    if (!(cond)) AfxThrowInvalidArgException();       \
  } while (0)
#define ENSURE_ARG(cond) ENSURE(cond)
