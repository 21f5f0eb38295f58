/*
 * Refuses every request for a property frame with E_NOTIMPL, setting the last error too.
 */
#include "com/comapi.h"

HRESULT WINAPI OleCreatePropertyFrame(HWND, UINT, UINT, LPCOLESTR, ULONG, IUnknown**, ULONG, LPCLSID, LCID, DWORD,
                                      LPVOID) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return E_NOTIMPL;
}
