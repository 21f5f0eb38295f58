/*
 * Resets, frees and duplicates VARIANTs, with vt deciding what a value owns. VariantClear gives up
 * a string or interface reference and then uses VariantInit to leave VT_EMPTY. VariantCopy clears
 * the destination, copies the bits, and then gives the copy its own string or reference. Arrays
 * are refused with DISP_E_TYPEMISMATCH.
 */
#include "com/oleauto.h"
#include "com/unknwn.h"
#include "com/objidl.h"

void WINAPI VariantInit(VARIANTARG* v) {
  if (v == nullptr) return;
  std::memset(v, 0, sizeof(*v));
  v->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* v) {
  if (v == nullptr) return E_INVALIDARG;
  // A by-reference value points at storage that belongs to someone else, so it is reset without
  // freeing anything.
  if ((v->vt & VT_BYREF) == 0 && (v->vt & VT_ARRAY) == 0) {
    switch (v->vt) {
      case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
      case VT_UNKNOWN:
        if (v->punkVal != nullptr) v->punkVal->Release();
        break;
      case VT_DISPATCH:
        if (v->pdispVal != nullptr) v->pdispVal->Release();
        break;
      default:
        break;
    }
  } else if ((v->vt & VT_ARRAY) != 0) {
    return DISP_E_TYPEMISMATCH;  // arrays are not supported by this layer
  }
  VariantInit(v);
  return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  if ((source->vt & VT_ARRAY) != 0) return DISP_E_TYPEMISMATCH;
  // Must come before VariantClear, which would free the very value about to be copied.
  if (dest == source) return S_OK;
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  *dest = *source;
  if ((source->vt & VT_BYREF) != 0) return S_OK;
  switch (source->vt) {
    case VT_BSTR:
      if (source->bstrVal != nullptr) {
        // Copying by byte length keeps embedded NULs and odd byte counts; until this assignment
        // dest holds the source's own pointer.
        dest->bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source->bstrVal),
                                              SysStringByteLen(source->bstrVal));
        if (dest->bstrVal == nullptr) {
          VariantInit(dest);
          return E_OUTOFMEMORY;
        }
      }
      break;
    case VT_UNKNOWN:
      if (dest->punkVal != nullptr) dest->punkVal->AddRef();
      break;
    case VT_DISPATCH:
      if (dest->pdispVal != nullptr) dest->pdispVal->AddRef();
      break;
    default:
      break;
  }
  return S_OK;
}
