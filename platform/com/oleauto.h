// BSTR and VARIANT. A BSTR points just past a 4-byte byte count and is
// followed by a NUL character, as the automation API lays it out.
#pragma once

#include "base/base.h"

struct IUnknown;
struct IDispatch;

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
// True is -1, all bits set, not the 1 of TRUE, so test a VARIANT_BOOL against VARIANT_FALSE rather
// than comparing it with TRUE.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  // VT_ARRAY and VT_BYREF are flags ORed onto a base type: a pointer to a LONG is VT_BYREF |
  // VT_I4, 0x4003, which no longer equals VT_I4.
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  // The members share their bytes, and vt alone says which one is live.
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    void* byref;
  };
} VARIANT, VARIANTARG;
typedef VARIANT* LPVARIANT;

#define V_VT(v) ((v)->vt)
#define V_BSTR(v) ((v)->bstrVal)
#define V_I4(v) ((v)->lVal)
#define V_UNKNOWN(v) ((v)->punkVal)

extern "C" {
PELKO_API BSTR WINAPI SysAllocString(const OLECHAR* text);
PELKO_API BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length);
// The length counts bytes, not characters: 6 bytes make a BSTR of 3 OLECHARs.
PELKO_API BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length);
PELKO_API INT WINAPI SysReAllocString(BSTR* target, const OLECHAR* text);
PELKO_API void WINAPI SysFreeString(BSTR text);
PELKO_API UINT WINAPI SysStringLen(BSTR text);
PELKO_API UINT WINAPI SysStringByteLen(BSTR text);

// Meant for a VARIANT with unset contents; on a live one it would drop a string or reference
// without freeing it, which is VariantClear's job.
PELKO_API void WINAPI VariantInit(VARIANTARG* v);
PELKO_API HRESULT WINAPI VariantClear(VARIANTARG* v);
PELKO_API HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* source);
}
