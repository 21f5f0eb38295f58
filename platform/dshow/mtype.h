// CMediaType: an AM_MEDIA_TYPE that owns its format block (task memory) and
// its pUnk reference, copied deeply.
#pragma once

#include "dshow/mediatype.h"
#include "dshow/uuids.h"

// Adds ownership to the plain structure but no fields or virtual functions, so an object can be
// passed wherever an AM_MEDIA_TYPE is expected. The inherited fields stay public: code that sets
// pbFormat directly must supply task memory and a matching cbFormat, since the destructor frees
// it. Setters for the GUIDs and flags touch only their own field and leave the format block alone.
class PELKO_API CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  explicit CMediaType(const GUID* majorType);
  CMediaType(const AM_MEDIA_TYPE& source, HRESULT* phr = nullptr);
  CMediaType(const CMediaType& source, HRESULT* phr = nullptr);
  ~CMediaType();

  CMediaType& operator=(const CMediaType& source);
  CMediaType& operator=(const AM_MEDIA_TYPE& source);
  BOOL operator==(const CMediaType& other) const;
  BOOL operator!=(const CMediaType& other) const { return !(*this == other); }

  HRESULT Set(const CMediaType& source);
  HRESULT Set(const AM_MEDIA_TYPE& source);
  BOOL IsValid() const { return majortype != GUID_NULL; }

  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* type) { majortype = *type; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* type) { formattype = *type; }

  BOOL IsFixedSize() const { return bFixedSizeSamples; }
  BOOL IsTemporalCompressed() const { return bTemporalCompression; }
  // lSampleSize survives SetVariableSize: after SetSampleSize(4096) and SetVariableSize() the
  // field still holds 4096, but this returns 0.
  ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
  void SetSampleSize(ULONG size);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

  // The pointer stays owned by the object and dangles once the format is replaced, reset or
  // destroyed.
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  BOOL SetFormat(const BYTE* format, ULONG length);
  BYTE* AllocFormatBuffer(ULONG length);
  BYTE* ReallocFormatBuffer(ULONG length);
  void ResetFormatBuffer();

  void InitMediaType();
  // True when every field that `partial` specifies (not GUID_NULL) matches.
  BOOL MatchesPartial(const CMediaType* partial) const;
  BOOL IsPartiallySpecified() const;
};
