/*
 * Puts one stream object behind the base reader's output pin and steers it from graph calls and
 * tuner control calls. Load opens what SetSource chose, a recording or the live tuner, and hands
 * it to the stream; Tune goes live without either. Recording and time-shift work on the files in
 * files_, which the stream's owner interface also exposes. Whatever changes the source closes the
 * stream first.
 */
#include "TunerSourceFilter.h"

#include <new>

#include "Darv_1Seg.h"

namespace {
constexpr LONGLONG kLiveFileSize = 0x7FFFFFFF;
}

CUnknown* WINAPI CTunerSourceFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  // A failure inside the constructor still returns the object, with the error in phr; null comes
  // back only when the allocation fails.
  auto* filter = new (std::nothrow) CTunerSourceFilter(outer, phr);
  if (filter == nullptr && phr != nullptr) *phr = E_OUTOFMEMORY;
  return filter;
}

CTunerSourceFilter::CTunerSourceFilter(LPUNKNOWN outer, HRESULT* phr)
    : CAsyncReader(u"DARVOLT 1-Seg Source Filter", outer, &stream_, phr, CLSID_TunerSource, FALSE) {
  // What the pin offers until Load names a type: a byte stream.
  m_mt.SetType(&MEDIATYPE_Stream);
  // Without the library the filter gets no output pin.
  if (!LoadTunerLibrary()) {
    if (phr != nullptr) *phr = E_FAIL;
    return;
  }
  const HRESULT hr = CreateOutputPin(u"Output");
  if (FAILED(hr) && phr != nullptr) *phr = hr;
}

CTunerSourceFilter::~CTunerSourceFilter() {
  StopAll();
  CloseSourceFile();
  // Let go last, after StopAll has closed the stream.
  if (tunerLibrary_ != nullptr) FreeLibrary(tunerLibrary_);
}

bool CTunerSourceFilter::LoadTunerLibrary() {
  if (tunerLibrary_ == nullptr) tunerLibrary_ = LoadLibraryA("Darv_1Seg.dll");
  return tunerLibrary_ != nullptr;
}

STDMETHODIMP CTunerSourceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_ITunerSource) return GetInterface(static_cast<ITunerSource*>(this), ppv);
  if (riid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return CAsyncReader::NonDelegatingQueryInterface(riid, ppv);
}

void CTunerSourceFilter::Notify(long eventCode, LONG_PTR param1, LONG_PTR param2) {
  NotifyEvent(eventCode, param1, param2);
}

STDMETHODIMP CTunerSourceFilter::Pause() {
  const HRESULT hr = CAsyncReader::Pause();
  // The pace follows only a transition the base class accepted.
  if (SUCCEEDED(hr)) stream_.SetGraphState(State_Paused);
  return hr;
}

STDMETHODIMP CTunerSourceFilter::Run(REFERENCE_TIME start) {
  const HRESULT hr = CAsyncReader::Run(start);
  if (SUCCEEDED(hr)) stream_.SetGraphState(State_Running);
  return hr;
}

void CTunerSourceFilter::StopAll() {
  StopTimeShift();
  StopRecording();
  stream_.Close();
}

void CTunerSourceFilter::CloseSourceFile() {
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
}

STDMETHODIMP CTunerSourceFilter::SetSource(int mode, int slot) {
  // Nothing is opened here: the next Load acts on these values, though StopTuner uses the new slot
  // at once.
  mode_ = mode;
  slot_ = slot;
  configured_ = true;
  return S_OK;
}

STDMETHODIMP CTunerSourceFilter::Tune(HWND notify, int frequencyKHz, int slot) {
  // Comes before the slot check, so a call that returns S_FALSE has still ended capture, recording
  // and time-shift, while mode_ and slot_ keep their old values.
  StopAll();
  if (!DMB_isOpened(slot)) return S_FALSE;
  CAutoLock lock(&m_csFilter);
  CloseSourceFile();
  mode_ = TUNER_SOURCE_LIVE;
  slot_ = slot;
  fileSize_ = kLiveFileSize;
  stream_.Open(this, frequencyKHz, INVALID_HANDLE_VALUE, fileSize_, TUNER_SOURCE_LIVE, slot);
  return S_OK;
}

HRESULT CTunerSourceFilter::StopTuner() {
  // Unlike StopAll, this makes no call to end recording or time-shift.
  stream_.Close();
  DMB_StopStreaming(slot_);
  return S_OK;
}

STDMETHODIMP CTunerSourceFilter::IsRecording() { return files_.IsRecording() ? S_OK : S_FALSE; }

STDMETHODIMP CTunerSourceFilter::StartRecording(LPCWSTR path) {
  return files_.OpenRecording(path) ? S_OK : S_FALSE;
}

STDMETHODIMP CTunerSourceFilter::StopRecording() {
  files_.CloseRecording();
  return S_OK;
}

STDMETHODIMP CTunerSourceFilter::IsTimeShifting() { return files_.IsTimeShifting() ? S_OK : S_FALSE; }

STDMETHODIMP CTunerSourceFilter::StartTimeShift(LPCWSTR path, int minutes) {
  // The buffer lets go of an old file before it is closed.
  stream_.StopTimeShift();
  // Even a call refused for its arguments has ended the running time-shift by now.
  files_.CloseTimeShift();
  // A ring of no segments cannot hold a second of television.
  if (path == nullptr || minutes < 1) return S_FALSE;
  if (!files_.OpenTimeShift(path)) {
    // Taken before any other call can overwrite it. A zero error would convert to S_OK and pass
    // for success, hence E_FAIL; error 33 becomes 0x80070021.
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  stream_.StartTimeShift(minutes);
  return S_OK;
}

STDMETHODIMP CTunerSourceFilter::StopTimeShift() {
  // The order matters: the buffer stops using the file, the file is closed, and only then is it
  // deleted.
  stream_.StopTimeShift();
  files_.CloseTimeShift();
  files_.DeleteTimeShiftFile();
  return S_OK;
}

bool CTunerSourceFilter::OpenSource(LPCOLESTR fileName) {
  if (mode_ == TUNER_SOURCE_FILE) {
    HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
      CloseHandle(file);
      return false;
    }
    // The old recording is closed only once the new one is open and measured, so a failure above
    // leaves file_ and fileSize_ as they were.
    CloseSourceFile();
    file_ = file;
    fileSize_ = size.QuadPart;
    return true;
  }
  if (!DMB_isOpened(slot_)) return false;
  fileSize_ = kLiveFileSize;
  return true;
}

STDMETHODIMP CTunerSourceFilter::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) {
  if (fileName == nullptr) return E_POINTER;
  if (!configured_) return E_FAIL;
  CAutoLock lock(&m_csFilter);
  CMediaType type;
  if (pmt != nullptr) {
    type = *pmt;
  } else {
    type.InitMediaType();
    type.SetType(&MEDIATYPE_Stream);
    type.SetSubtype(&GUID_NULL);
  }
  // If OpenSource then fails, the stream stays closed, but the old name and media type are kept.
  stream_.Close();
  if (!OpenSource(fileName)) return E_FAIL;
  stream_.Open(this, 0, file_, fileSize_, mode_, slot_);
  fileName_ = fileName;
  m_mt = type;
  return S_OK;
}

STDMETHODIMP CTunerSourceFilter::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) {
  if (fileName == nullptr) return E_POINTER;
  CAutoLock lock(&m_csFilter);
  *fileName = nullptr;
  if (!fileName_.empty()) {
    // Counts the terminator: a name of 9 characters takes 20 bytes, which the caller frees with
    // CoTaskMemFree.
    const size_t bytes = (fileName_.size() + 1) * sizeof(WCHAR);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (*fileName == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*fileName, fileName_.c_str(), bytes);
  }
  if (pmt != nullptr) CopyMediaType(pmt, &m_mt);
  return S_OK;
}
