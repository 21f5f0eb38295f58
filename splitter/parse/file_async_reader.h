// CFileAsyncReader: IAsyncReader over a read-only file, synchronous reads
// only, for a splitter that loads a file by itself. A read that meets a file
// error reopens the file and, while a cancel event is set and not signalled,
// tries again.
#pragma once

#include "com/combase.h"
#include "dshow/strmif.h"
#include "mfc/file.h"
#include "parse/file_reader_interfaces.h"

class CFileAsyncReader : public CUnknown, public IAsyncReader, public IReadRetryControl, public IFileHandleAccess {
 public:
  CFileAsyncReader(LPCWSTR fileName, HRESULT* result, LPUNKNOWN outer = nullptr);
  ~CFileAsyncReader() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IAsyncReader
  STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
  STDMETHODIMP BeginFlush() override { return E_NOTIMPL; }
  STDMETHODIMP EndFlush() override { return E_NOTIMPL; }

  // IReadRetryControl
  STDMETHODIMP_(void) SetCancelEvent(HANDLE event) override { m_cancelEvent = event; }
  STDMETHODIMP_(BOOL) HasReadError() override { return m_readError != 0; }
  STDMETHODIMP_(void) ClearReadError() override { m_readError = 0; }

  // IFileHandleAccess
  STDMETHODIMP_(HANDLE) GetOsHandle() override { return m_file.m_hFile; }

 private:
  // One attempt: S_OK, E_FAIL, or a thrown CFileException*.
  HRESULT ReadOnce(LONGLONG position, LONG length, BYTE* buffer);
  void Reopen();

  static const UINT kOpenFlags = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;

  CFile m_file;
  CString m_path;
  LONGLONG m_length = -1;
  HANDLE m_cancelEvent = nullptr;
  int m_readError = 0;
};
