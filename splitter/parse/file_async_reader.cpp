/*
 * Serves blocking reads at given offsets from one file and offers them through COM interfaces.
 * SyncRead loops over ReadOnce: a returned result goes straight to the caller, while a thrown
 * CFileException leaves its cause in m_readError and leads to a pause, a Reopen and, if the cancel
 * event allows it, another attempt. Length reports the size found at construction, whereas reads
 * are checked against the file's current size.
 */
#include "parse/file_async_reader.h"

#include "kernel/kernel.h"

CFileAsyncReader::CFileAsyncReader(LPCWSTR fileName, HRESULT* result, LPUNKNOWN outer)
    : CUnknown(NAME("CFileAsyncReader"), outer), m_path(fileName) {
  // Lengths and offsets are 64-bit throughout: recordings pass 4 GB.
  if (m_file.Open(m_path, kOpenFlags)) {
    m_length = LONGLONG(m_file.GetLength());
    if (result) *result = S_OK;
  } else if (result) {
    *result = E_FAIL;
  }
}

CFileAsyncReader::~CFileAsyncReader() { m_file.Abort(); }

STDMETHODIMP CFileAsyncReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IAsyncReader) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  if (riid == IID_IReadRetryControl) return GetInterface(static_cast<IReadRetryControl*>(this), ppv);
  if (riid == IID_IFileHandleAccess) return GetInterface(static_cast<IFileHandleAccess*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CFileAsyncReader::Length(LONGLONG* total, LONGLONG* available) {
  if (total) *total = m_length;
  if (available) *available = m_length;
  return S_OK;
}

HRESULT CFileAsyncReader::ReadOnce(LONGLONG position, LONG length, BYTE* buffer) {
  const LONGLONG fileLength = LONGLONG(m_file.GetLength());  // a growing file reads further
  // Subtracting the length avoids overflow for a huge position. In a 1000-byte file, 100 bytes at
  // 950 fail, as 950 > 900; no partial read is made.
  if (position < 0 || length < 0 || position > fileLength - length) return E_FAIL;
  if (LONGLONG(m_file.Seek(position, CFile::begin)) != position) return E_FAIL;
  if (length == 0) return S_OK;
  return m_file.Read(buffer, UINT(length)) == UINT(length) ? S_OK : E_FAIL;
}

void CFileAsyncReader::Reopen() {
  m_file.Abort();
  m_file.Open(m_path, kOpenFlags);
}

STDMETHODIMP CFileAsyncReader::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  if (!buffer && length > 0) return E_POINTER;
  while (true) {
    try {
      return ReadOnce(position, length, buffer);
    } catch (CFileException* e) {
      m_readError = e->m_cause;
      e->Delete();
    }
    Sleep(1);
    Reopen();
    // Checked after Reopen, so a call that gives up has still tried to reopen the file for the
    // next one.
    if (!m_cancelEvent || WaitForSingleObject(m_cancelEvent, 0) == WAIT_OBJECT_0) return E_FAIL;
  }
}
