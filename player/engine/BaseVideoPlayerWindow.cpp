// The renderer side of the player: the renderer's own video window, the
// overlay colour key, the picture size, property pages, and the names of the
// filters that decode the source's streams.
#include "BaseVideoPlayer.h"
#include "GraphWalk.h"

namespace {

// Filter names are unique within a graph, so a second renderer goes by a name of its own.
constexpr WCHAR kVideoRendererName[] = u"Video Renderer";
constexpr WCHAR kSecondVideoRendererName[] = u"Video Renderer 0002";
// The picture size reported when no video renderer is in the graph.
constexpr int kNoVideoWidth = 320;
constexpr int kNoVideoHeight = 180;
// The mapper's filters above "do not use", with 1 added as the call wants it.
constexpr DWORD kMapperMinimumMerit = MERIT_DO_NOT_USE + 1;

bool IsVideoFormat(const GUID& format) {
  return format == FORMAT_VideoInfo || format == FORMAT_VideoInfo2 || format == FORMAT_MPEGVideo ||
         format == FORMAT_MPEG2Video;
}

}  // namespace

// Attaches the renderer's window to the player's and leaves it hidden; ShowVideoWindow or
// SetVideoWindowPosition makes it visible later. Without a graph, or with one that has no
// IVideoWindow, nothing happens.
void CBaseVideoPlayer::SetupVideoWindow(long style) {
  ComPtr<IVideoWindow> window;
  if (!m_graph || FAILED(m_graph.As(IID_IVideoWindow, window))) return;
  window->put_MessageDrain(reinterpret_cast<OAHWND>(m_window));
  window->put_Owner(reinterpret_cast<OAHWND>(m_videoOwner));
  window->put_WindowStyle(style);
  // With AutoShow on, a change of graph state would show the window by itself.
  window->put_AutoShow(OAFALSE);
  window->put_Visible(OAFALSE);
  window->put_BorderColor(0);
}

void CBaseVideoPlayer::SetVideoWindowChild() {
  ComPtr<IVideoWindow> window;
  if (m_graph && SUCCEEDED(m_graph.As(IID_IVideoWindow, window))) window->put_WindowStyle(kMixerWindowStyle);
}

void CBaseVideoPlayer::ShowVideoWindow(int show) {
  ComPtr<IVideoWindow> window;
  // Any non-zero show becomes OATRUE, which is -1 and not 1.
  if (m_graph && SUCCEEDED(m_graph.As(IID_IVideoWindow, window))) window->put_Visible(show != 0 ? OATRUE : OAFALSE);
}

// Only the size is taken from rect; the place comes from left and top. {10, 20, 650, 380} with
// left 0 and top 0 gives a window of 640 by 360 at 0, 0. Returns S_FALSE without a graph and
// E_NOINTERFACE when the graph has no video window.
HRESULT CBaseVideoPlayer::SetVideoWindowPosition(const RECT& rect, int fullLayout, int left, int top,
                                                 int keepClipping) {
  ComPtr<IVideoWindow> window;
  if (!m_graph) return S_FALSE;
  if (FAILED(m_graph.As(IID_IVideoWindow, window))) return E_NOINTERFACE;
  long style = 0;
  window->get_WindowStyle(&style);
  const long width = rect.right - rect.left;
  const long height = rect.bottom - rect.top;
  style &= ~WS_BORDER;
  if (fullLayout != 0) {
    window->put_WindowStyle(style);
    // In full layout the window is shown before it is moved and the result is that of the move;
    // the other path moves first and returns the result of showing.
    window->put_Visible(OATRUE);
    return window->SetWindowPosition(left, top, width, height);
  }
  window->put_BorderColor(0);
  if (keepClipping == 0) style &= ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  window->put_WindowStyle(style);
  window->SetWindowPosition(left, top, width, height);
  return window->put_Visible(OATRUE);
}

// The four values are written only when the graph gives an IVideoWindow, so they need a value
// beforehand.
HRESULT CBaseVideoPlayer::GetVideoWindowPosition(int* left, int* top, int* width, int* height) {
  ComPtr<IVideoWindow> window;
  if (!m_graph) return S_FALSE;
  if (FAILED(m_graph.As(IID_IVideoWindow, window))) return S_OK;
  long l = 0, t = 0, w = 0, h = 0;
  window->GetWindowPosition(&l, &t, &w, &h);
  *left = l;
  *top = t;
  *width = w;
  *height = h;
  return S_OK;
}

HRESULT CBaseVideoPlayer::GetVideoSize(int* width, int* height, int* aspectX, int* aspectY) {
  ComPtr<IBaseFilter> first;
  ComPtr<IBaseFilter> second;
  const bool hasFirst = FindFilter(kVideoRendererName, first);
  const bool hasSecond = FindFilter(kSecondVideoRendererName, second);
  if (!hasFirst && !hasSecond) {
    *width = kNoVideoWidth;
    *height = kNoVideoHeight;
    *aspectX = 0;
    *aspectY = 0;
    return E_FAIL;
  }
  // The first renderer with a size other than 0 by 0 wins: if the first reports 0 by 0 and the
  // second 1920 by 1080, the result is 1920 by 1080. A renderer without IBasicVideo is passed
  // over.
  for (IBaseFilter* renderer : {first.Get(), second.Get()}) {
    ComPtr<IBasicVideo> video;
    if (renderer == nullptr || FAILED(renderer->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(
                                                                                  video.ReleaseAndGetAddressOf())))) {
      continue;
    }
    long w = 0, h = 0;
    if (SUCCEEDED(video->GetVideoSize(&w, &h)) && (w != 0 || h != 0)) {
      *width = w;
      *height = h;
      return S_OK;
    }
  }
  // A renderer is there but none gives a size. Unlike the case without renderers, width and height
  // stay as the caller left them.
  return E_FAIL;
}

// On success m_colorKey holds the colour the pin uses, which may differ from key. A mixer without
// an input pin that offers IMixerPinConfig is no error: S_OK is returned and m_colorKey keeps its
// value.
HRESULT CBaseVideoPlayer::SetOverlayColorKey(COLORREF key, IBaseFilter* mixer) {
  if (mixer == nullptr) return E_INVALIDARG;
  ComPtr<IPin> input;
  ComPtr<IMixerPinConfig> config;
  if (!FindPin(mixer, PINDIR_INPUT, input) ||
      FAILED(input->QueryInterface(IID_IMixerPinConfig, reinterpret_cast<void**>(config.ReleaseAndGetAddressOf())))) {
    return S_OK;
  }
  COLORKEY current{};
  DWORD physical = 0;
  config->GetColorKey(&current, &physical);
  // The low and high values are the same, so the key is a single colour and not a range.
  COLORKEY wanted{CK_RGB, 0, key, key};
  if (FAILED(config->SetColorKey(&wanted))) {
    // The pin keeps a key of its own: the surface must fill with what it paints.
    config->GetColorKey(&current, &physical);
    m_colorKey = physical;
  } else {
    m_colorKey = key;
  }
  config->SetAspectRatioMode(AM_ARMODE_STRETCHED);
  return S_OK;
}

void CBaseVideoPlayer::ShowFilterProperties(HWND parent, IBaseFilter* filter) {
  ComPtr<ISpecifyPropertyPages> specify;
  if (filter == nullptr || FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages,
                                                         reinterpret_cast<void**>(specify.ReleaseAndGetAddressOf())))) {
    return;
  }
  CAUUID pages{};
  if (FAILED(specify->GetPages(&pages))) return;
  CString caption = FilterName(filter);
  IUnknown* object = filter;
  OleCreatePropertyFrame(parent, 0, 0, caption, 1, &object, pages.cElems, pages.pElems, 0, 0, nullptr);
  // GetPages allocates the page list and leaves it to the caller to free.
  CoTaskMemFree(pages.pElems);
}

// The decoder is looked up afresh by its stored name, so nothing opens while that name is empty or
// when the graph holds no filter of that name.
void CBaseVideoPlayer::ShowVideoDecoderProperties(HWND parent) {
  ComPtr<IBaseFilter> filter;
  if (!m_videoDecoderName.IsEmpty() && FindFilter(m_videoDecoderName, filter)) ShowFilterProperties(parent, filter.Get());
}

void CBaseVideoPlayer::ShowAudioDecoderProperties(HWND parent) {
  ComPtr<IBaseFilter> filter;
  if (!m_audioDecoderName.IsEmpty() && FindFilter(m_audioDecoderName, filter)) ShowFilterProperties(parent, filter.Get());
}

void CBaseVideoPlayer::CollectMediaInfo(IBaseFilter* filter) {
  if (filter == nullptr) return;
  ComPtr<IBaseFilter> start(filter);
  if (CountPins(filter) == 1) {
    // A source with one pin: the streams part at the filter after it.
    ComPtr<IPin> out;
    if (!FindPin(filter, PINDIR_OUTPUT, out)) return;
    start = PeerFilter(out.Get());
    if (!start) return;
  }
  ComPtr<IEnumPins> pins;
  if (FAILED(start->EnumPins(pins.ReleaseAndGetAddressOf()))) return;
  ComPtr<IPin> first;
  while (pins->Next(1, first.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    ComPtr<IPin> pin = first;
    // A pin that carries neither video nor audio leads on: a byte stream into a parser is followed
    // to the parser's first output, which the next turn examines. An unconnected pin has no media
    // type and ends the search for this pin.
    while (pin) {
      AM_MEDIA_TYPE type{};
      if (FAILED(pin->ConnectionMediaType(&type))) break;
      const GUID major = type.majortype;
      ComPtr<IBaseFilter> next = PeerFilter(pin.Get());
      if (major == MEDIATYPE_Video || major == MEDIATYPE_Audio) {
        // Has to come before the assignment below: ReadMediaTypeInfo can store a registered
        // filter's name in the same field, and the name of the filter connected in the graph,
        // which FindFilter looks for, must replace it.
        ReadMediaTypeInfo(type);
        (major == MEDIATYPE_Video ? m_videoDecoderName : m_audioDecoderName) = FilterName(next.Get());
        FreeMediaType(type);
        break;
      }
      FreeMediaType(type);
      // Another kind of stream: follow it to the first output of the next filter.
      if (!next || !FindPin(next.Get(), PINDIR_OUTPUT, pin)) break;
    }
  }
}

void CBaseVideoPlayer::ReadMediaTypeInfo(const AM_MEDIA_TYPE& type) {
  const bool video = IsVideoFormat(type.formattype);
  if (!video && type.formattype != FORMAT_WaveFormatEx) return;
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf())))) {
    return;
  }
  // One pair of major type and subtype, which is why the call below gets a count of 1 for two
  // GUIDs.
  const GUID types[2] = {type.majortype, type.subtype};
  ComPtr<IEnumMoniker> found;
  if (FAILED(mapper->EnumMatchingFilters(found.ReleaseAndGetAddressOf(), 0, TRUE, kMapperMinimumMerit, TRUE, 1, types,
                                         nullptr, nullptr, FALSE, TRUE, 0, nullptr, nullptr, nullptr)) ||
      !found) {
    return;
  }
  ComPtr<IMoniker> moniker;
  if (found->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) != S_OK) return;
  // Kept when no FriendlyName can be read. The earlier returns leave the stored decoder name
  // untouched.
  CString name = u"Unknown";
  ComPtr<IPropertyBag> bag;
  if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                       reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf())))) {
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
      name = value.bstrVal;
    }
    VariantClear(&value);
  }
  (video ? m_videoDecoderName : m_audioDecoderName) = name;
}
