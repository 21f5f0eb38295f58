/*
 * Feeds pull-mode readers from two kinds of byte stream: a buffer filled from a file or by the
 * caller, and one computed from its byte index and released at a rate. The source filters hand
 * their stream to CAsyncReader, which positions it and reads from it. Loading new data takes the
 * filter's lock first and the stream's own lock inside it; keep that order.
 */
#include "testreaders.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kernel/clock.h"
#include "paths/pathmap.h"

void CTestMemoryStream::SetData(std::vector<BYTE> data) {
  CAutoLock lock(&m_lock);
  m_data = std::move(data);
  m_position = 0;
}

// A position past the end is accepted; the next Read then delivers nothing.
HRESULT CTestMemoryStream::SetPointer(LONGLONG position) {
  if (position < 0) return E_INVALIDARG;
  m_position = position;
  return S_OK;
}

HRESULT CTestMemoryStream::Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) {
  CAutoLock lock(&m_lock);
  LONGLONG size = static_cast<LONGLONG>(m_data.size());
  // Clamped at both ends: with 10 bytes, position 8 and a request for 4, count is 2 and the answer
  // S_FALSE; from position 12 the difference is -2 and count becomes 0.
  LONGLONG count = std::max<LONGLONG>(0, std::min<LONGLONG>(bytesToRead, size - m_position));
  if (count > 0) std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(count));
  m_position += count;
  *bytesRead = static_cast<DWORD>(count);
  return count == bytesToRead ? S_OK : S_FALSE;
}

LONGLONG CTestMemoryStream::Size(LONGLONG* available) {
  CAutoLock lock(&m_lock);
  if (available != nullptr) *available = static_cast<LONGLONG>(m_data.size());
  return static_cast<LONGLONG>(m_data.size());
}

CTestFileSource::CTestFileSource(HRESULT* phr)
    : CAsyncReader(u"Test file source", nullptr, &m_stream, phr, GUID_NULL) {
  m_mt.SetType(&MEDIATYPE_Stream);
}

STDMETHODIMP CTestFileSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return CAsyncReader::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CTestFileSource::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) {
  if (fileName == nullptr) return E_POINTER;
  // The file is read before the lock is taken, so a failed open leaves the earlier data, name and
  // type in place.
  std::ifstream file(PelkoToNativePath(fileName), std::ios::binary);
  if (!file) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  std::vector<BYTE> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CAutoLock lock(&m_csFilter);
  m_stream.SetData(std::move(data));
  m_fileName = fileName;
  if (pmt != nullptr) {
    m_mt = *pmt;
  } else {
    // Clears what an earlier Load with a caller's type left behind.
    m_mt.InitMediaType();
    m_mt.SetType(&MEDIATYPE_Stream);
  }
  return S_OK;
}

STDMETHODIMP CTestFileSource::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) {
  if (fileName == nullptr) return E_POINTER;
  CAutoLock lock(&m_csFilter);
  *fileName = nullptr;
  if (!m_fileName.empty()) {
    // One more unit for the terminating NUL. The caller frees the string with CoTaskMemFree; it
    // stays null, with S_OK, when no file was loaded.
    size_t bytes = (m_fileName.size() + 1) * sizeof(WCHAR);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (*fileName == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*fileName, m_fileName.c_str(), bytes);
  }
  if (pmt != nullptr) CopyMediaType(pmt, &m_mt);
  return S_OK;
}

void CTestFileSource::SetData(std::vector<BYTE> data, const GUID& subtype) {
  CAutoLock lock(&m_csFilter);
  m_stream.SetData(std::move(data));
  m_mt.InitMediaType();
  m_mt.SetType(&MEDIATYPE_Stream);
  m_mt.SetSubtype(&subtype);
}

CTestLiveStream::CTestLiveStream(LONGLONG bytesPerSecond)
    : m_bytesPerSecond(bytesPerSecond), m_startMs(PelkoNow()) {}

LONGLONG CTestLiveStream::Available() {
  // Multiplying first keeps fractions of a second: 1500 ms at 3 bytes per second gives 4 bytes,
  // not 3.
  return static_cast<LONGLONG>(PelkoNow() - m_startMs) * m_bytesPerSecond / 1000;
}

HRESULT CTestLiveStream::SetPointer(LONGLONG position) {
  if (position < 0) return E_INVALIDARG;
  m_position = position;
  return S_OK;
}

HRESULT CTestLiveStream::Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) {
  CAutoLock lock(&m_lock);
  // All or nothing: the position stays put, so the same read succeeds once the clock has released
  // its last byte.
  if (m_position + static_cast<LONGLONG>(bytesToRead) > Available()) {
    *bytesRead = 0;
    return S_FALSE;
  }
  for (DWORD i = 0; i < bytesToRead; ++i) buffer[i] = ByteAt(m_position + i);
  m_position += bytesToRead;
  *bytesRead = bytesToRead;
  return S_OK;
}

LONGLONG CTestLiveStream::Size(LONGLONG* available) {
  if (available != nullptr) *available = Available();
  return 0x7FFFFFFFFFFFFFFFLL;
}

CTestLiveSource::CTestLiveSource(LONGLONG bytesPerSecond, HRESULT* phr)
    : CAsyncReader(u"Test live source", nullptr, &m_stream, phr, GUID_NULL), m_stream(bytesPerSecond) {
  m_mt.SetType(&MEDIATYPE_Stream);
}

STDMETHODIMP CTestLiveSource::GetState(DWORD msTimeout, FILTER_STATE* state) {
  HRESULT hr = CAsyncReader::GetState(msTimeout, state);
  // Replaces success codes only, telling the graph not to wait for a first sample that a paused
  // live source won't deliver.
  if (SUCCEEDED(hr) && *state == State_Paused) return VFW_S_CANT_CUE;
  return hr;
}
