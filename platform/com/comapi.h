// COM library functions: apartment set-up, object creation, task memory and
// GUID text.
#pragma once

#include "com/unknwn.h"

// Bit flags that may be combined. CoGetClassObject requires at least one of the two in-process
// bits and ignores the others.
typedef enum tagCLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// CoInitializeEx looks only at bit 0x2, so multithreaded is simply the absence of that bit. Flags
// 0x6 and 0x2 select the same model, and the last two values change nothing.
typedef enum tagCOINIT {
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_MULTITHREADED = 0x0,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
} COINIT;

#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define CO_E_IIDSTRING ((HRESULT)0x800401F4)

// Signatures of the entry points an in-process server exports.
typedef HRESULT (STDAPICALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, void**);
// S_OK means the module may be unloaded; CoFreeUnusedLibraries keeps it on any other result.
typedef HRESULT (STDAPICALLTYPE* LPFNCANUNLOADNOW)();

extern "C" {
PELKO_API HRESULT WINAPI CoInitialize(LPVOID reserved);
// Returns S_OK for the first call on a thread and S_FALSE for a repeat with the same model.
// RPC_E_CHANGED_MODE leaves the count alone, so that call must not be paired with CoUninitialize.
PELKO_API HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD flags);
PELKO_API void WINAPI CoUninitialize(void);

PELKO_API HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
// The calling thread must have initialised COM, or the result is CO_E_NOTINITIALIZED. The
// serverInfo argument is ignored.
PELKO_API HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** ppv);
PELKO_API void WINAPI CoFreeUnusedLibraries(void);

PELKO_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T size);
PELKO_API LPVOID WINAPI CoTaskMemRealloc(LPVOID block, SIZE_T size);
PELKO_API void WINAPI CoTaskMemFree(LPVOID block);

PELKO_API HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
PELKO_API HRESULT WINAPI IIDFromString(LPCOLESTR text, LPGUID iid);
// The capacity counts characters, including the NUL, so a full GUID needs 39.
PELKO_API int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int capacity);
// The caller frees the returned text with CoTaskMemFree.
PELKO_API HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
PELKO_API HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text);

// Property pages need an OLE user interface this layer does not have: the
// call fails with E_NOTIMPL.
PELKO_API HRESULT WINAPI OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                                                IUnknown** objects, ULONG pageCount, LPCLSID pages, LCID locale,
                                                DWORD reserved, LPVOID reservedPointer);
}
