/*
 * Builds and drives a DirectShow graph that plays live television from a tuner source filter.
 * BuildGraph_DMB needs the graph made by CreateGraph. It creates the decoders and the audio
 * renderer first, then RenderGraph_DMB adds and tunes the source, makes the splitter and connects
 * the chain; the picture path, seeking and media information follow. Recording and time-shift ask
 * m_sourceFilter for ITunerSource on each call, so they give 0 once Stop has released the source.
 */
#include "DMBPlayer.h"

#include <new>

#include "FilterRegistration.h"
#include "SourceFilter/ITunerSource.h"

namespace {

// Reported as the format left unplayed when a live build fails.
// {EA6E979C-A1B3-44DF-890F-37BCCDC0FD30}
constexpr GUID kLiveMissingSubtype = {0xEA6E979C, 0xA1B3, 0x44DF, {0x89, 0x0F, 0x37, 0xBC, 0xCD, 0xC0, 0xFD, 0x30}};
constexpr int kDeviceSlot = 0;

// Empty both when no source is held and when the filter lacks the interface, so callers need a
// single test.
ComPtr<ITunerSource> TunerOf(const ComPtr<IBaseFilter>& source) {
  ComPtr<ITunerSource> tuner;
  if (source) source.As(IID_ITunerSource, tuner);
  return tuner;
}

}  // namespace

CDMBPlayer::CDMBPlayer() = default;

// The tuner is stopped while the source is still held, and the player's own reference is dropped
// before the graph is torn down. Without a graph neither step is needed.
CDMBPlayer::~CDMBPlayer() {
  if (!m_graph) return;
  if (ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter)) tuner->Stop();
  m_sourceFilter.Reset();
  TearDownGraph();
}

bool CDMBPlayer::CreateGraph() { return CreateFilterGraph(); }

HRESULT CDMBPlayer::BuildGraph(HWND, int, int, COLORREF, int, int, int, int, int, int) { return S_OK; }

int CDMBPlayer::GetBufferLevel() { return 200; }

void CDMBPlayer::GetLength(LONGLONG* length) { *length = GetDuration(); }

HRESULT CDMBPlayer::BuildGraph_DMB(HWND window, int, int, COLORREF colorKey, int, int captionOverlay, int width,
                                   int height, int useOverlayMixer, int, int channelIndex, int frequencyKHz,
                                   int bitRate) {
  try {
    m_state = kPlayerBuilding;
    m_hasVideo = 1;
    m_window = window;
    CreateVideoDecoder(m_videoDecoderFilter, captionOverlay, width, height);
    if (useOverlayMixer != 0) AddOverlayMixer(m_overlayMixerFilter, 0, 0);
    CreateAudioDecoder();
    SelectAudioRenderer(u"Default DirectSound Device", -1, 0, nullptr);
    m_missingSubtype = kLiveMissingSubtype;
    InitControl(m_window);
    HRESULT hr = RenderGraph_DMB(m_window, m_sourceName, channelIndex, frequencyKHz, bitRate);
    // A missing decoder or a refused media type does not end the build: it goes on with what could
    // be connected, and the code is still returned. A failed result therefore does not by itself
    // mean that the filters were taken out.
    if (FAILED(hr) && hr != VFW_E_NO_DECOMPRESSOR && hr != VFW_E_INVALIDMEDIATYPE) {
      TakeOutBuiltFilters();
      return hr;
    }
    ChoosePicturePath(colorKey);
    InitSeeking();
    // The source itself: under its name in the graph it would never be found.
    CollectMediaInfo(m_sourceFilter.Get());
    CreateDecoderOverlay();
    m_state = kPlayerBuilt;
    return hr;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  } catch (CMemoryException* e) {
    // MFC throws this exception by pointer, so the handler has to free it.
    e->Delete();
    ReportOutOfMemory();
  }
  // Reached only from the two memory handlers, so that the state does not stay at kPlayerBuilding.
  m_state = kPlayerBuilt;
  return E_OUTOFMEMORY;
}

HRESULT CDMBPlayer::RenderGraph_DMB(HWND window, const WCHAR* /*sourceName*/, int channelIndex, int frequencyKHz,
                                    int bitRate) {
  if (!m_graph) return E_FAIL;
  auto createSource = [&] {
    return CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(m_sourceFilter.ReleaseAndGetAddressOf()));
  };
  HRESULT hr = createSource();
  // A server whose registration was lost is registered again from the installation folder and tried once more.
  if ((FAILED(hr) || !m_sourceFilter) && RegisterFilterFile(u"Darv1SegSF.ax")) hr = createSource();
  // A success code without an object becomes E_FAIL, so the caller never takes it for a working
  // source.
  if (FAILED(hr) || !m_sourceFilter) return FAILED(hr) ? hr : E_FAIL;
  hr = m_graph->AddFilter(m_sourceFilter.Get(), u"DARVOLT 1-Seg Source");
  if (FAILED(hr)) return hr;
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  if (!tuner) return E_FAIL;
  hr = tuner->Tune(window, frequencyKHz, kDeviceSlot);
  // S_FALSE is a success code but counts here as not tuned. It is returned unchanged, so SUCCEEDED
  // on the result does not prove that a splitter was made or the chain connected.
  if (FAILED(hr) || hr == S_FALSE) {
    // The tuner is not open: the filter stays in the graph without a source.
    m_sourceFilter.Reset();
    return hr;
  }
  hr = CreateSplitter(1, channelIndex, bitRate);
  if (FAILED(hr)) return hr;
  return ConnectDecodingChain();
}

// Gives 1 only when the graph accepted the stop and a seeking interface is held. With a zero
// releaseSource the tuner stays open and the source is kept, which StopTimeShift relies on to run
// the same graph again.
int CDMBPlayer::Stop(int releaseSource) {
  if (m_topMost && m_window != nullptr) MakeWindowTopMost(false);
  if (m_state == kPlayerNoGraph || !m_mediaControl) return 0;
  FadeAudio(0);
  if (releaseSource != 0 && m_sourceFilter) {
    // The tuner is stopped through the source before the reference is dropped; afterwards TunerOf
    // would find nothing.
    if (ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter)) tuner->Stop();
    m_sourceFilter.Reset();
  }
  if (FAILED(m_mediaControl->Stop())) return 0;
  m_state = kPlayerStopped;
  if (!m_mediaSeeking) return 0;
  WaitForState(State_Stopped);
  return 1;
}

int CDMBPlayer::IsRecording() {
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  // Compared with S_OK exactly, because S_FALSE would pass SUCCEEDED although it means no.
  return tuner && tuner->IsRecording() == S_OK ? 1 : 0;
}

int CDMBPlayer::StartRecording(const WCHAR* path) {
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  return tuner && tuner->StartRecording(path) == S_OK ? 1 : 0;
}

int CDMBPlayer::StopRecording() {
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  return tuner && tuner->StopRecording() == S_OK ? 1 : 0;
}

int CDMBPlayer::IsTimeShifting() {
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  return tuner && tuner->IsTimeShifting() == S_OK ? 1 : 0;
}

int CDMBPlayer::StartTimeShift(const WCHAR* path, int minutes) {
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  if (!tuner) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return 0;
  }
  // The graph is paused before the source switches to time-shift, and it stays paused when the
  // start fails.
  Pause();
  const HRESULT started = tuner->StartTimeShift(path, minutes);
  if (started == S_OK) return 1;
  // A wrapped Win32 error is unwrapped: 0x80070070 has facility 7 and gives code 112, disk full.
  // Other results, such as E_FAIL with facility 0, become ERROR_INVALID_PARAMETER.
  SetLastError(HRESULT_FACILITY(started) == FACILITY_WIN32 ? HRESULT_CODE(started) : ERROR_INVALID_PARAMETER);
  return 0;
}

// The graph is stopped while the time-shift ends, then run again and moved to position 0. The
// result is 1 whenever the tuner interface was there; the outcome of the single steps is not
// passed on.
int CDMBPlayer::StopTimeShift() {
  ComPtr<ITunerSource> tuner = TunerOf(m_sourceFilter);
  if (!tuner) return 0;
  Stop(0);
  tuner->StopTimeShift();
  Run();
  SetPosition(0, 0);
  return 1;
}
