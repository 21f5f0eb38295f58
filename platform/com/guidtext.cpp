// GUIDs as text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "com/comapi.h"

// Null text is not an error: it yields GUID_NULL and success, so a failure code means the text
// itself did not parse.
HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  if (text == nullptr) {
    *clsid = GUID_NULL;
    return NOERROR;
  }
  if (!PelkoParseGuid(text, clsid)) return CO_E_CLASSSTRING;
  return NOERROR;
}

HRESULT WINAPI IIDFromString(LPCOLESTR text, LPGUID iid) {
  if (iid == nullptr) return E_INVALIDARG;
  if (text == nullptr) {
    *iid = GUID_NULL;
    return NOERROR;
  }
  if (!PelkoParseGuid(text, iid)) return CO_E_IIDSTRING;
  return NOERROR;
}

int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int capacity) {
  return PelkoFormatGuid(guid, text, capacity);
}

// The text takes 38 characters (32 digits, 4 dashes, 2 braces) plus a NUL, hence 39. On success
// the caller owns the block and frees it with CoTaskMemFree; on E_OUTOFMEMORY *text is null.
HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (text == nullptr) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (*text == nullptr) return E_OUTOFMEMORY;
  PelkoFormatGuid(clsid, *text, 39);
  return S_OK;
}

HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }
