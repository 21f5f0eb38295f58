/*
 * Wraps a derived filter's settings in a stream that begins with a DWORD version. Load and Save
 * handle that header and the dirty flag, and leave the rest to ReadFromStream and WriteToStream.
 */
#include "dshow/persist.h"

CPersistStream::CPersistStream(IUnknown*, HRESULT*) {}

// The stream starts with the version of the software that wrote it.
STDMETHODIMP CPersistStream::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  ULONG read = 0;
  DWORD version = 0;
  HRESULT hr = stream->Read(&version, sizeof(version), &read);
  if (FAILED(hr)) return hr;
  if (read != sizeof(version)) return STG_E_INVALIDFUNCTION;
  // Set before ReadFromStream, so the derived class can choose its layout by version.
  mPS_dwFileVersion = version;
  hr = ReadFromStream(stream);
  if (SUCCEEDED(hr)) m_bDirty = FALSE;
  return hr;
}

STDMETHODIMP CPersistStream::Save(IStream* stream, BOOL clearDirty) {
  if (stream == nullptr) return E_POINTER;
  DWORD version = GetSoftwareVersion();
  ULONG written = 0;
  HRESULT hr = stream->Write(&version, sizeof(version), &written);
  if (FAILED(hr)) return hr;
  hr = WriteToStream(stream);
  if (SUCCEEDED(hr) && clearDirty) m_bDirty = FALSE;
  return hr;
}

STDMETHODIMP CPersistStream::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  int bytes = SizeMax();
  if (bytes < 0) return E_UNEXPECTED;
  // Adds the version header: a SizeMax of 20 gives 24.
  size->QuadPart = static_cast<ULONGLONG>(bytes) + sizeof(DWORD);
  return NOERROR;
}
