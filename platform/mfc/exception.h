// CException and the simple exceptions the framework throws. MFC throws
// exceptions by pointer; the catcher calls Delete() when done. Delete frees
// only an exception made with new, so an exception record on the stack (the
// out-parameter of CFile::Open) survives a Delete by mistake.
#pragma once

#include <cstddef>

#include "mfc/object.h"

class PELKO_API CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE);
  void Delete();

  static void* operator new(size_t size);
  static void operator delete(void* p);

  BOOL m_bAutoDelete;

 private:
  bool m_bMadeWithNew;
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

// A system resource (a kernel object, a resource of the module) could not be had.
class PELKO_API CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
};

[[noreturn]] PELKO_API void AfxThrowMemoryException();
[[noreturn]] PELKO_API void AfxThrowResourceException();
[[noreturn]] PELKO_API void AfxThrowInvalidArgException();
[[noreturn]] PELKO_API void AfxThrowNotSupportedException();

// MFC's ENSURE: an argument check that stays in release builds.
#define ENSURE(cond)                                  \
  do {                                                \
    if (!(cond)) AfxThrowInvalidArgException();       \
  } while (0)
#define ENSURE_ARG(cond) ENSURE(cond)
