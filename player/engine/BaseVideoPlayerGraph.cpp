// The graph operations the builds are made of: adding filters, connecting
// them, looking them up, and taking them out again.
#include <cstring>
#include <vector>

#include "BaseVideoPlayer.h"
#include "FilterRegistration.h"
#include "GraphWalk.h"
#include "SplitTokens.h"
#include "splitter/filter/splitter_interfaces.h"

namespace {

// CreateVideoDecoder adds the decoder under this same text. If the two differed, FindVideoDecoder
// would find nothing and TakeDecoderControl would leave the player without picture settings.
constexpr WCHAR kVideoDecoderName[] = u"DARVOLT Video Filter";
constexpr WCHAR kVideoRendererName[] = u"Video Renderer";
constexpr WCHAR kSecondVideoRendererName[] = u"Video Renderer 0002";
constexpr WCHAR kDirectSoundName[] = u"Default DirectSound Device";
constexpr WCHAR kWaveOutName[] = u"Default WaveOut Device";

// ParseURL's bounds: ten parts of up to 259 characters (MAX_PATH less its NUL).
constexpr size_t kUrlParts = 10;
constexpr size_t kUrlPartLength = 259;

// The devices of the audio renderer category, in the enumerator's order.
std::vector<ComPtr<IMoniker>> AudioRendererDevices() {
  std::vector<ComPtr<IMoniker>> devices;
  ComPtr<ICreateDevEnum> enumerator;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(enumerator.ReleaseAndGetAddressOf())))) {
    return devices;
  }
  ComPtr<IEnumMoniker> monikers;
  // An empty category answers S_FALSE and gives no enumerator, so the test is for S_OK: FAILED
  // would let a null pointer through to the loop.
  if (enumerator->CreateClassEnumerator(CLSID_AudioRendererCategory, monikers.ReleaseAndGetAddressOf(), 0) != S_OK) {
    return devices;
  }
  ComPtr<IMoniker> moniker;
  while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) devices.push_back(moniker);
  // The order matters to SelectAudioRenderer, whose index counts along this list.
  return devices;
}

// A text value of a device's property bag ("FriendlyName", "CLSID").
CString DeviceProperty(IMoniker* moniker, const WCHAR* name) {
  ComPtr<IPropertyBag> bag;
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                    reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf())))) {
    return CString();
  }
  VARIANT value;
  // An empty variant lets the bag choose the type of the value, hence the test for VT_BSTR below.
  // It also makes VariantClear valid when Read has failed.
  VariantInit(&value);
  CString text;
  if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
    text = value.bstrVal;
  }
  // The string read belongs to the caller and is freed here, after its text was copied.
  VariantClear(&value);
  return text;
}

}  // namespace

// ------------------------------------------------------------ creation

HRESULT CBaseVideoPlayer::AddOverlayMixer(ComPtr<IBaseFilter>& mixer, int /*unused1*/, int /*unused2*/) {
  if (!m_graph) return E_FAIL;
  HRESULT hr = CoCreateInstance(CLSID_OverlayMixer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_IBaseFilter, reinterpret_cast<void**>(mixer.ReleaseAndGetAddressOf()));
  if (FAILED(hr) || !mixer) return E_FAIL;
  if (FAILED(m_graph->AddFilter(mixer.Get(), u"Overlay Mixer"))) return E_FAIL;
  // This reaches the decoder through m_videoDecoderFilter, so the decoder has to exist before the
  // mixer is added; without one nobody is told.
  TellDecoderOfMixer(1);
  return S_OK;
}

HRESULT CBaseVideoPlayer::AddVideoRenderer() {
  if (!m_graph) return E_FAIL;
  HRESULT hr = CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_IBaseFilter, reinterpret_cast<void**>(m_videoRendererFilter.ReleaseAndGetAddressOf()));
  if (FAILED(hr) || !m_videoRendererFilter) return E_FAIL;
  if (FAILED(m_graph->AddFilter(m_videoRendererFilter.Get(), kVideoRendererName))) return E_FAIL;
  // Takes back what AddOverlayMixer told the decoder, for the case that the mixer was added but
  // did not connect.
  TellDecoderOfMixer(0);
  return S_OK;
}

HRESULT CBaseVideoPlayer::CreateSplitter(int live, int channelIndex, int bitRate) {
  if (!m_graph) return E_FAIL;
  auto createSplitter = [&] {
    return SUCCEEDED(CoCreateInstance(CLSID_OneSegSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                      reinterpret_cast<void**>(m_splitterFilter.ReleaseAndGetAddressOf()))) &&
           m_splitterFilter;
  };
  // As with the source filter: a lost registration is made again and the creation tried once more.
  if (!createSplitter() && !(RegisterFilterFile(u"Darv1SegPF.ax") && createSplitter())) return E_FAIL;
  m_graph->AddFilter(m_splitterFilter.Get(), u"DARVOLT 1SEG Splitter");
  ComPtr<ISplitterControl> control;
  // On failure the splitter stays in the graph and in m_splitterFilter, where TakeOutBuiltFilters
  // looks for it.
  if (FAILED(m_splitterFilter.As(IID_ISplitterControl, control))) return E_FAIL;
  return control->SetStreamMode(live, static_cast<DWORD>(channelIndex), static_cast<DWORD>(bitRate));
}

int CBaseVideoPlayer::SelectAudioRenderer(const WCHAR* name, int index, int replace, const WCHAR* currentName) {
  if (!m_graph) return 0;
  ComPtr<IBaseFilter> current;
  // The lookup stands before the comparison of names on purpose: it fills current, which the
  // replacement below needs when the names differ. The early return also requires that the
  // renderer is really in the graph.
  if (currentName != nullptr && FindFilter(currentName, current) && name != nullptr &&
      std::u16string_view(currentName) == std::u16string_view(name)) {
    return 1;
  }
  std::vector<ComPtr<IMoniker>> devices = AudioRendererDevices();
  ComPtr<IMoniker> chosen;
  for (size_t i = 0; i < devices.size() && !chosen; ++i) {
    // A negative index selects by friendly name and the first match wins; otherwise the index
    // alone decides. Index 2 takes the third device whatever its name.
    bool match = index < 0 ? name != nullptr && DeviceProperty(devices[i].Get(), u"FriendlyName") == name
                           : static_cast<size_t>(index) == i;
    if (match) chosen = devices[i];
  }
  // With no such device the present renderer stays in use, and that counts as success if there is
  // one.
  if (!chosen) return m_audioRendererFilter ? 1 : 0;
  // The field lets go of its old renderer before the new one is bound. The old one lives on
  // through the graph's own reference, and through current where it was found.
  if (FAILED(chosen->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                  reinterpret_cast<void**>(m_audioRendererFilter.ReleaseAndGetAddressOf()))) ||
      !m_audioRendererFilter) {
    return 0;
  }
  if (FAILED(m_graph->AddFilter(m_audioRendererFilter.Get(), name))) return 0;

  if (replace != 0 && current) {
    // The new renderer takes over the old one's upstream connection; a
    // renderer left without a connected input goes.
    ComPtr<IPin> oldInput;
    ComPtr<IPin> newInput;
    ComPtr<IPin> upstream;
    if (FindPin(current.Get(), PINDIR_INPUT, oldInput) && FindPin(m_audioRendererFilter.Get(), PINDIR_INPUT, newInput) &&
        SUCCEEDED(oldInput->ConnectedTo(upstream.ReleaseAndGetAddressOf())) && upstream) {
      // Disconnect frees only the pin it is given, so both ends of the old connection need a call
      // before upstream can be connected again.
      m_graph->Disconnect(oldInput.Get());
      m_graph->Disconnect(upstream.Get());
      m_graph->Connect(upstream.Get(), newInput.Get());
    }
    // The old renderer is tested first and the new one only if the old is still connected, so at
    // most one of the two leaves the graph.
    if (!IsFilterConnected(current.Get())) {
      m_graph->RemoveFilter(current.Get());
    } else if (!IsFilterConnected(m_audioRendererFilter.Get())) {
      m_graph->RemoveFilter(m_audioRendererFilter.Get());
    }
  }
  return 1;
}

// ------------------------------------------------------------ lookups

bool CBaseVideoPlayer::FindFilter(const WCHAR* name, ComPtr<IBaseFilter>& filter) {
  // Emptied first, so a failed lookup cannot leave the caller with a filter from an earlier one.
  filter.Reset();
  return m_graph && SUCCEEDED(m_graph->FindFilterByName(name, filter.ReleaseAndGetAddressOf()));
}

bool CBaseVideoPlayer::FindVideoDecoder(ComPtr<IBaseFilter>& filter) { return FindFilter(kVideoDecoderName, filter); }

HRESULT CBaseVideoPlayer::FindVideoRenderer(ComPtr<IBaseFilter>& filter) {
  if (!m_graph) return E_FAIL;
  return m_graph->FindFilterByName(kVideoRendererName, filter.ReleaseAndGetAddressOf());
}

HRESULT CBaseVideoPlayer::FindVideoRenderer2(ComPtr<IBaseFilter>& filter) {
  if (!m_graph) return E_FAIL;
  return m_graph->FindFilterByName(kSecondVideoRendererName, filter.ReleaseAndGetAddressOf());
}

bool CBaseVideoPlayer::FindAudioRenderer(ComPtr<IBaseFilter>& filter) {
  // The default names are the quick case. A renderer added by SelectAudioRenderer stands under the
  // name its caller gave, so the search goes on by the class of each audio device. Devices may
  // share a class, so a match tells the kind of renderer, not which device it plays on.
  if (FindFilter(kDirectSoundName, filter) || FindFilter(kWaveOutName, filter)) return true;
  for (const ComPtr<IMoniker>& device : AudioRendererDevices()) {
    CLSID clsid;
    CString text = DeviceProperty(device.Get(), u"CLSID");
    if (!text.IsEmpty() && SUCCEEDED(CLSIDFromString(text, &clsid)) && FindFilterByClsid(clsid, filter)) return true;
  }
  return false;
}

bool CBaseVideoPlayer::FindFilterByClsid(REFCLSID clsid, ComPtr<IBaseFilter>& filter) {
  filter.Reset();
  ComPtr<IEnumFilters> filters;
  if (!m_graph || FAILED(m_graph->EnumFilters(filters.ReleaseAndGetAddressOf()))) return false;
  ComPtr<IBaseFilter> candidate;
  // Any result but S_OK ends the search, including the one an enumerator gives when the graph has
  // changed under it.
  while (filters->Next(1, candidate.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    CLSID found;
    if (SUCCEEDED(candidate->GetClassID(&found)) && found == clsid) {
      filter = candidate;
      return true;
    }
  }
  return false;
}

int CBaseVideoPlayer::CountPins(IBaseFilter* filter) {
  ComPtr<IEnumPins> enumerator;
  if (filter == nullptr || FAILED(filter->EnumPins(enumerator.ReleaseAndGetAddressOf()))) return 0;
  int count = 0;
  ComPtr<IPin> pin;
  while (enumerator->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) ++count;
  return count;
}

bool CBaseVideoPlayer::FindPin(IBaseFilter* filter, int direction, ComPtr<IPin>& pin) {
  pin.Reset();
  for (ComPtr<IPin>& candidate : PinsOf(filter)) {
    PIN_INFO info{};
    if (FAILED(candidate->QueryPinInfo(&info))) continue;
    // QueryPinInfo adds a reference to the owning filter. Without this release each search would
    // leave one behind and the filter would never be freed.
    if (info.pFilter != nullptr) info.pFilter->Release();
    // The first pin of the direction is taken, connected or not; callers that need a free pin have
    // to test it themselves.
    if (info.dir == direction) {
      pin = candidate;
      return true;
    }
  }
  return false;
}

// Pins of both directions count, so a filter with only its input connected is connected too.
bool CBaseVideoPlayer::IsFilterConnected(IBaseFilter* filter) {
  for (ComPtr<IPin>& pin : PinsOf(filter)) {
    if (HasPeer(pin.Get())) return true;
  }
  return false;
}

// ------------------------------------------------------------ connections

HRESULT CBaseVideoPlayer::ConnectFilters(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to, int attempts) {
  // S_FALSE is no failure to FAILED, so ConnectDecodingChain passes over a filter that was not
  // built. Only a comparison with S_OK tells that a connection was made.
  if (graph == nullptr || from == nullptr || to == nullptr) return S_FALSE;
  ComPtr<IEnumPins> outputs;
  HRESULT hr = from->EnumPins(outputs.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IPin> out;
  while (outputs->Next(1, out.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    PIN_DIRECTION direction;
    hr = out->QueryDirection(&direction);
    if (FAILED(hr)) return hr;
    // Pins in use are skipped, so a second call from the same filter goes on to its next free
    // output, as from the splitter to the video and then the audio decoder.
    if (direction != PINDIR_OUTPUT || HasPeer(out.Get())) continue;
    ComPtr<IEnumPins> inputs;
    // The inputs are enumerated afresh for each output, so each output is offered to all of them.
    hr = to->EnumPins(inputs.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IPin> in;
    while (inputs->Next(1, in.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
      hr = in->QueryDirection(&direction);
      if (FAILED(hr)) return hr;
      if (direction != PINDIR_INPUT || HasPeer(in.Get())) continue;
      // The attempts are counted over all pairs of pins, not for each output. With two outputs,
      // two inputs and three attempts, the fourth pair is not tried and the call fails.
      if (attempts <= 0) return E_FAIL;
      --attempts;
      if (graph->Connect(out.Get(), in.Get()) == S_OK) return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CBaseVideoPlayer::RenderOutputPins(IBaseFilter* filter) {
  if (!m_graph) return E_FAIL;
  for (ComPtr<IPin>& pin : PinsOf(filter)) {
    if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
    HRESULT hr = m_graph->Render(pin.Get());
    // Partial successes also end the loop and go to the caller, since only S_OK counts as
    // rendered.
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Puts filter between downstream and whatever feeds it. Both filters must be in the graph already,
// because Connect works only on pins of filters that are. If a connection to the new filter fails,
// the old connection is made again and the result is 0.
int CBaseVideoPlayer::InsertFilterBefore(IBaseFilter* downstream, IBaseFilter* filter, int direction) {
  ComPtr<IPin> downstreamIn;
  if (!m_graph || !FindPin(downstream, direction, downstreamIn)) return 0;
  ComPtr<IPin> peer;
  // The peer must be asked for before the disconnection, after which the pin no longer knows it.
  downstreamIn->ConnectedTo(peer.ReleaseAndGetAddressOf());
  if (FAILED(m_graph->Disconnect(downstreamIn.Get()))) return 0;
  if (!peer) return 1;
  if (FAILED(m_graph->Disconnect(peer.Get()))) return 0;

  ComPtr<IPin> insertedIn;
  ComPtr<IPin> insertedOut;
  if (FindPin(filter, PINDIR_INPUT, insertedIn) && FindPin(filter, PINDIR_OUTPUT, insertedOut) &&
      SUCCEEDED(m_graph->Connect(peer.Get(), insertedIn.Get()))) {
    if (SUCCEEDED(m_graph->Connect(insertedOut.Get(), downstreamIn.Get()))) return 1;
    // Frees the inserted filter's end of the first half; the peer's end is freed with the steps
    // below.
    m_graph->Disconnect(insertedIn.Get());
  }
  // Back to the connection there was.
  m_graph->Disconnect(peer.Get());
  m_graph->Disconnect(downstreamIn.Get());
  m_graph->Connect(peer.Get(), downstreamIn.Get());
  return 0;
}

// ------------------------------------------------------------ teardown and lists

void CBaseVideoPlayer::RemoveAllFilters() {
  if (!m_graph) return;
  ComPtr<IBaseFilter> audio;
  // Done before the enumerator is created, since a removal afterwards would put it out of step
  // with the graph.
  if (FindAudioRenderer(audio)) m_graph->RemoveFilter(audio.Get());
  ComPtr<IEnumFilters> filters;
  if (FAILED(m_graph->EnumFilters(filters.ReleaseAndGetAddressOf()))) return;
  ComPtr<IBaseFilter> filter;
  while (filters->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    // A filter the graph will not give up would come first again for ever:
    // what is left goes with the graph.
    if (FAILED(m_graph->RemoveFilter(filter.Get()))) break;
    // Each removal invalidates the enumerator. Reset brings it back into step and to the start, so
    // the loop takes the first remaining filter until none is left.
    filters->Reset();
  }
}

int CBaseVideoPlayer::GetFilterList(CArray<filter_item>& list, int removeUnconnected) {
  list.RemoveAll();
  if (!m_graph) return 0;
  ComPtr<IEnumFilters> filters;
  if (FAILED(m_graph->EnumFilters(filters.ReleaseAndGetAddressOf()))) return 0;
  // The names are only collected here and the filters removed after the loop, because a removal
  // would end the enumeration early.
  std::vector<CString> unconnected;
  ComPtr<IBaseFilter> filter;
  while (filters->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    CString name = FilterName(filter.Get());
    ComPtr<IPin> input;
    bool listed;
    // A filter without an input pin is a source and is left out, with one exception by name. Of
    // the others, the first input pin decides whether the filter counts as connected.
    if (!FindPin(filter.Get(), PINDIR_INPUT, input)) {
      listed = name == u"DVD Navigator";
    } else if (HasPeer(input.Get())) {
      listed = true;
    } else {
      unconnected.push_back(name);
      listed = removeUnconnected == 0;
    }
    // These two are kept out of the list whatever their connection, but an unconnected one is
    // still removed below.
    if (name == u"SAMI (CC) Parser" || name == u"Internal Script Command Renderer") listed = false;
    if (!listed) continue;
    ComPtr<ISpecifyPropertyPages> pages;
    filter_item item;
    item.name = name;
    item.hasPages = SUCCEEDED(filter.As(IID_ISpecifyPropertyPages, pages)) ? 1 : 0;
    list.Add(item);
  }
  if (removeUnconnected != 0) {
    for (const CString& name : unconnected) {
      ComPtr<IBaseFilter> found;
      if (FindFilter(name, found)) m_graph->RemoveFilter(found.Get());
    }
  }
  // The result is 0 in each case; what was found is in list.
  return 0;
}

GUID CBaseVideoPlayer::GetUnconnectedSubtype() {
  GUID subtype = GUID_NULL;
  ComPtr<IEnumFilters> filters;
  if (!m_graph || FAILED(m_graph->EnumFilters(filters.ReleaseAndGetAddressOf()))) return subtype;
  ComPtr<IBaseFilter> filter;
  while (filters->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    for (ComPtr<IPin>& pin : PinsOf(filter.Get())) {
      if (DirectionOf(pin.Get()) != PINDIR_OUTPUT || HasPeer(pin.Get())) continue;
      ComPtr<IEnumMediaTypes> types;
      if (FAILED(pin->EnumMediaTypes(types.ReleaseAndGetAddressOf()))) return subtype;
      AM_MEDIA_TYPE* type = nullptr;
      while (types->Next(1, &type, nullptr) == S_OK) {
        // Each type overwrites the one before, so the result is the last type offered by the last
        // unconnected output that offers one, or GUID_NULL if there is none. The subtype is copied
        // before the media type is freed.
        subtype = type->subtype;
        DeleteMediaType(type);
      }
    }
  }
  return subtype;
}

bool CBaseVideoPlayer::ParseURL(const CString& path, CString& lastPart) {
  std::vector<std::u16string> parts = SplitTokens(path, u":/", kUrlParts, kUrlPartLength);
  if (parts.size() < 2 || parts[0].size() <= 2 || parts[0].find(u'.') != std::u16string::npos) return false;
  lastPart = parts.back().c_str();
  return true;
}

// ------------------------------------------------------------ build steps

void CBaseVideoPlayer::RemoveAndRelease(ComPtr<IBaseFilter>& filter) {
  // An empty field is accepted, so the teardown steps need not know how far a build came.
  if (!filter) return;
  if (m_graph) m_graph->RemoveFilter(filter.Get());
  filter.Reset();
}

// The audio and video renderers are not among these and stay in the graph.
void CBaseVideoPlayer::TakeOutBuiltFilters() {
  RemoveAndRelease(m_overlayMixerFilter);
  RemoveAndRelease(m_videoDecoderFilter);
  RemoveAndRelease(m_splitterFilter);
  RemoveAndRelease(m_audioDecoderFilter);
  RemoveAndRelease(m_sourceFilter);
}

void CBaseVideoPlayer::ChoosePicturePath(COLORREF colorKey) {
  if (m_overlayMixerFilter && IsFilterConnected(m_overlayMixerFilter.Get())) {
    m_usesVideoRenderer = 0;
    SetOverlayColorKey(colorKey, m_overlayMixerFilter.Get());
    // The mixer gets its picture without the player's decoder here, so the idle decoder is taken
    // out.
    if (m_videoDecoderFilter && !IsFilterConnected(m_videoDecoderFilter.Get())) RemoveAndRelease(m_videoDecoderFilter);
    SetupVideoWindow(kMixerWindowStyle);
    return;
  }
  // A mixer that did not connect leaves before the renderer path is set up. If there was none,
  // this does nothing.
  RemoveAndRelease(m_overlayMixerFilter);
  ComPtr<IBaseFilter> renderer;
  if (FAILED(FindVideoRenderer(renderer)) || !renderer) {
    // No renderer means no picture. SetRate relies on this value to seek again after a rate change
    // when a file has only sound.
    m_hasVideo = 0;
    RemoveAndRelease(m_videoDecoderFilter);
  }
  m_usesVideoRenderer = 1;
  // The renderer is fed by some other filter while the player's decoder stands idle, so the
  // decoder is tried in between. If that fails, InsertFilterBefore has put the old connection back
  // and the decoder goes.
  if (renderer && m_videoDecoderFilter && !IsFilterConnected(m_videoDecoderFilter.Get()) &&
      InsertFilterBefore(renderer.Get(), m_videoDecoderFilter.Get(), PINDIR_INPUT) == 0) {
    RemoveAndRelease(m_videoDecoderFilter);
  }
  SetupVideoWindow(kRendererWindowStyle);
}

void CBaseVideoPlayer::ReportOutOfMemory() {
  MessageBoxW(m_window, u"Out of memory.", u"Pelko", MB_OK | MB_ICONEXCLAMATION);
}

bool CBaseVideoPlayer::CreateFilterGraph() {
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_IGraphBuilder, reinterpret_cast<void**>(m_graph.ReleaseAndGetAddressOf()));
  return SUCCEEDED(hr) && m_graph;
}

HRESULT CBaseVideoPlayer::ConnectDecodingChain() {
  constexpr int kAttempts = 3;
  IGraphBuilder* graph = m_graph.Get();
  // A missing source or splitter gives S_FALSE, which passes the test below; only a real failure
  // stops the chain.
  HRESULT hr = ConnectFilters(graph, m_sourceFilter.Get(), m_splitterFilter.Get(), kAttempts);
  if (FAILED(hr)) return hr;
  hr = ConnectFilters(graph, m_splitterFilter.Get(), m_videoDecoderFilter.Get(), kAttempts);
  if (FAILED(hr)) {
    // A sound-only stream offers nothing the video decoder takes: no picture
    // chain, so the picture path finds no Video Renderer and the player has no video.
    if (OffersVideo(m_splitterFilter.Get())) return hr;
  } else if (ConnectFilters(graph, m_videoDecoderFilter.Get(), m_overlayMixerFilter.Get(), kAttempts) == S_OK) {
    // The graph manager adds what the mixer's outputs need to show the picture.
    RenderOutputPins(m_overlayMixerFilter.Get());
  } else {
    // The Video Renderer is made only when the mixer is absent or refused the picture. Adding it
    // also tells the decoder that no mixer is used, before the two are connected. If it could not
    // be created, the next call gives S_FALSE and the sound is still connected.
    AddVideoRenderer();
    hr = ConnectFilters(graph, m_videoDecoderFilter.Get(), m_videoRendererFilter.Get(), kAttempts);
    if (FAILED(hr)) return hr;
  }
  // Sound comes after the picture, so a failure from here on is returned with the picture chain
  // still connected.
  hr = ConnectFilters(graph, m_splitterFilter.Get(), m_audioDecoderFilter.Get(), kAttempts);
  if (FAILED(hr)) return hr;
  return ConnectFilters(graph, m_audioDecoderFilter.Get(), m_audioRendererFilter.Get(), kAttempts);
}

void CBaseVideoPlayer::TearDownGraph() {
  // Without a graph there is nothing to do, so a second teardown is harmless.
  if (!m_graph) return;
  m_graph->Abort();
  // The window belongs to the renderer, so it is hidden while the renderer is still in the graph.
  ShowVideoWindow(0);
  RemoveAndRelease(m_audioRendererFilter);
  RemoveAllFilters();
  // The graph goes last because the removals above work through m_graph. Apart from the audio
  // renderer, the filter fields keep their own references past this point.
  m_graph.Reset();
}
