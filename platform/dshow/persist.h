// CPersistStream: IPersistStream for filters that keep settings in a graph
// file; derived classes say what they read and write.
#pragma once

#include "com/com.h"

class PELKO_API CPersistStream : public IPersistStream {
 public:
  CPersistStream(IUnknown* outer, HRESULT* phr);
  virtual ~CPersistStream() = default;

  STDMETHODIMP IsDirty() override { return m_bDirty ? S_OK : S_FALSE; }
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT SetDirty(BOOL dirty) {
    m_bDirty = dirty;
    return NOERROR;
  }
  virtual DWORD GetSoftwareVersion() { return 0; }

 protected:
  virtual HRESULT WriteToStream(IStream*) { return NOERROR; }
  virtual HRESULT ReadFromStream(IStream*) { return NOERROR; }
  virtual int SizeMax() { return 0; }

  DWORD mPS_dwFileVersion = 0;
  BOOL m_bDirty = FALSE;
};
