/*
 * Plays a recording by running the tuner source filter in file mode. BuildGraph creates the
 * decoders, the splitter and the audio renderer, then RenderGraph adds the source, selects file
 * mode, loads the path and connects the chain. CreateGraph has to come first, since RenderGraph
 * fails without a graph. After a finished build the graph is stopped, and the media information is
 * collected in that state.
 */
#include "FilePlayer.h"

#include <new>

#include "SourceFilter/ITunerSource.h"

namespace {

constexpr int kDeviceSlot = 0;

}  // namespace

CFilePlayer::CFilePlayer() = default;

CFilePlayer::~CFilePlayer() { TearDownGraph(); }

bool CFilePlayer::CreateGraph() { return CreateFilterGraph(); }

int CFilePlayer::GetBufferLevel() { return 200; }

void CFilePlayer::GetLength(LONGLONG* length) { *length = GetDuration(); }

HRESULT CFilePlayer::BuildGraph(HWND window, int, int, COLORREF colorKey, int, int captionOverlay, int width,
                                int height, int useOverlayMixer, int) {
  try {
    m_hasVideo = 1;
    m_state = kPlayerBuilding;
    m_window = window;
    CreateVideoDecoder(m_videoDecoderFilter, captionOverlay, width, height);
    if (useOverlayMixer != 0) AddOverlayMixer(m_overlayMixerFilter, 0, 0);
    CreateAudioDecoder();
    // Made before the source exists, with zeros where the live player passes a mode of 1, the
    // channel and the bit rate after tuning.
    CreateSplitter(0, 0, 0);
    SelectAudioRenderer(u"Default DirectSound Device", -1, 0, nullptr);
    HRESULT hr = RenderGraph(window, m_sourceName, 0);
    // As in the live build, these two codes let the build continue and are still returned at its
    // end.
    if (FAILED(hr) && hr != VFW_E_NO_DECOMPRESSOR && hr != VFW_E_INVALIDMEDIATYPE) {
      TakeOutBuiltFilters();
      return hr;
    }
    ChoosePicturePath(colorKey);
    InitControl(window);
    InitSeeking();
    // Stop does nothing in the kPlayerNoGraph state; from here it replaces kPlayerBuilt with
    // kPlayerStopped once the media control has stopped.
    m_state = kPlayerBuilt;
    Stop(0);
    // The source itself: the graph keeps only the first 127 characters of its name, the path.
    CollectMediaInfo(m_sourceFilter.Get());
    CreateDecoderOverlay();
    return hr;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  } catch (CMemoryException* e) {
    e->Delete();
    ReportOutOfMemory();
  }
  m_state = kPlayerBuilt;
  return E_OUTOFMEMORY;
}

HRESULT CFilePlayer::RenderGraph(HWND /*window*/, const WCHAR* path, int /*reserved*/) {
  if (!m_graph) return E_FAIL;
  m_sourceFilter.Reset();
  HRESULT hr = CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(m_sourceFilter.ReleaseAndGetAddressOf()));
  if (!m_sourceFilter) return FAILED(hr) ? hr : E_FAIL;
  hr = m_graph->AddFilter(m_sourceFilter.Get(), path);
  if (FAILED(hr)) return hr;
  ComPtr<ITunerSource> tuner;
  if (FAILED(m_sourceFilter.As(IID_ITunerSource, tuner))) return E_FAIL;
  // The mode is chosen before Load, so that the path is opened by a source already set to files.
  // S_FALSE is treated like a failure but returned as it is.
  hr = tuner->SetSource(TUNER_SOURCE_FILE, kDeviceSlot);
  if (FAILED(hr) || hr == S_FALSE) {
    m_sourceFilter.Reset();
    return hr;
  }
  ComPtr<IFileSourceFilter> file;
  if (FAILED(m_sourceFilter.As(IID_IFileSourceFilter, file))) return E_FAIL;
  hr = file->Load(path, nullptr);
  if (FAILED(hr)) {
    // Only the player's reference goes; the graph holds its own from AddFilter until the filter is
    // removed.
    m_sourceFilter.Reset();
    return hr;
  }
  return ConnectDecodingChain();
}

// The argument is ignored: unlike the live player, this one keeps its source, so the file can be
// played again without a new build.
int CFilePlayer::Stop(int /*releaseSource*/) {
  if (m_topMost && m_window != nullptr) MakeWindowTopMost(false);
  if (m_state == kPlayerNoGraph || !m_mediaControl) return 0;
  // The source is stopped directly, ahead of the graph's own stop.
  if (m_sourceFilter) m_sourceFilter->Stop();
  if (FAILED(m_mediaControl->Stop())) return 0;
  m_state = kPlayerStopped;
  if (!m_mediaSeeking) return 0;
  WaitForState(State_Stopped);
  return 1;
}
