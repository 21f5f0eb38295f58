// MFC's ready-made collections: arrays, lists and maps of pointers, numbers
// and strings, built on the templates (with run-time class information, as
// MFC's own are).
#pragma once

#include "mfc/array.h"
#include "mfc/cstring.h"
#include "mfc/list.h"
#include "mfc/map.h"

// CString keys hash by their text, as the WCHAR* keys they are looked up with.
template <>
inline UINT HashKey<const CString&>(const CString& key) {
  return HashKey<LPCWSTR>(key.GetString());
}
template <>
inline UINT HashKey<CString>(CString key) {
  return HashKey<LPCWSTR>(key.GetString());
}

#define PELKO_DECLARE_COLLECTION(name, ...)  \
  class PELKO_API name : public __VA_ARGS__ { \
    DECLARE_DYNAMIC(name)                     \
    using Base = __VA_ARGS__;                 \
    using Base::Base;                         \
  };

PELKO_DECLARE_COLLECTION(CPtrArray, CArray<void*, void*>)
PELKO_DECLARE_COLLECTION(CObArray, CArray<CObject*, CObject*>)
PELKO_DECLARE_COLLECTION(CByteArray, CArray<BYTE, BYTE>)
PELKO_DECLARE_COLLECTION(CWordArray, CArray<WORD, WORD>)
PELKO_DECLARE_COLLECTION(CDWordArray, CArray<DWORD, DWORD>)
PELKO_DECLARE_COLLECTION(CUIntArray, CArray<UINT, UINT>)
PELKO_DECLARE_COLLECTION(CStringArray, CArray<CString, const CString&>)
PELKO_DECLARE_COLLECTION(CPtrList, CList<void*, void*>)
PELKO_DECLARE_COLLECTION(CObList, CList<CObject*, CObject*>)
PELKO_DECLARE_COLLECTION(CStringList, CList<CString, const CString&>)
PELKO_DECLARE_COLLECTION(CMapPtrToPtr, CMap<void*, void*, void*, void*>)
PELKO_DECLARE_COLLECTION(CMapStringToPtr, CMap<CString, LPCTSTR, void*, void*>)
PELKO_DECLARE_COLLECTION(CMapStringToString, CMap<CString, LPCTSTR, CString, LPCTSTR>)

#undef PELKO_DECLARE_COLLECTION
