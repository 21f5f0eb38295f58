// AM_MEDIA_TYPE: a major type, subtype and an owned format block.
#pragma once

#include "com/com.h"

typedef struct _AMMediaType {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
} AM_MEDIA_TYPE;

// Helpers for media types whose format block and structure come from
// CoTaskMemAlloc (as enumerators and GetMediaType hand them out).
PELKO_API void WINAPI FreeMediaType(AM_MEDIA_TYPE& mt);
PELKO_API void WINAPI DeleteMediaType(AM_MEDIA_TYPE* pmt);
PELKO_API HRESULT WINAPI CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
PELKO_API AM_MEDIA_TYPE* WINAPI CreateMediaType(const AM_MEDIA_TYPE* source);
