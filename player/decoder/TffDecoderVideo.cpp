/*
 * Connects the decoder to a DirectShow graph: it negotiates media types, sizes the output buffers
 * and owns the source, filter chain, mixer, converter and overlay. Checking an input type fixes
 * the codec, aspect and frame rate; setting it fixes the picture size, from which the types
 * offered downstream are built. Type negotiation takes the recursive m_streamLock before it
 * changes the stored format. A changed output size raises m_rebuildRequested instead of rebuilding
 * the converter and mixer on the spot.
 */
#include "TffDecoderVideo.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ColorSpace.h"
#include "DecoderEvents.h"
#include "FileServices.h"
#include "OverlaySurface.h"
#include "SequenceHeader.h"
#include "TcolorConverter.h"
#include "TfilterChain.h"
#include "TglobalSettingsVideo.h"
#include "Tmixer.h"
#include "TpresetsVideo.h"
#include "TvideoSource.h"

namespace {

constexpr REFERENCE_TIME kDefaultFrameTime = 333333;
constexpr DWORD kInterlaced = 0x1, kField1First = 0x4;
constexpr int kInterlacedField1First = 8, kInterlacedField2First = 16;

// Coded heights above a picture's own: libavcodec crops H.264 pictures to
// the height the stream's cropping says, which the splitter does not read.
constexpr int kCodedRowsAbove = 15;
// Cuts up to 15 surplus rows: 184 and 195 become 180, 196 stays, 248 becomes 240.
int visibleHeightOf(int height) {
  for (int visible : {180, 240})
    if (height > visible && height <= visible + kCodedRowsAbove) return visible;
  return height;
}

int interlaceFlagsOf(DWORD flags) {
  if (!(flags & kInterlaced)) return 0;
  return (flags & kField1First) ? kInterlacedField1First : kInterlacedField2First;
}

// Uncompressed RGB types usually carry 0 in biCompression, so the subtype is turned into a code
// that the codec lookup can use.
DWORD fourccOfRgbSubtype(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_RGB555) return makeFourCC('R', 'G', 'B', '5');
  if (subtype == MEDIASUBTYPE_RGB565) return makeFourCC('R', 'G', 'B', '6');
  if (subtype == MEDIASUBTYPE_RGB24) return makeFourCC('R', 'G', 'B', '2');
  if (subtype == MEDIASUBTYPE_RGB32) return makeFourCC('R', 'G', 'B', '3');
  return 0;
}

// The picture header of a video format block; null for other formats or a
// block too short for its header.
const BITMAPINFOHEADER* bitmapHeaderOf(const AM_MEDIA_TYPE* mt) {
  if (!mt->pbFormat) return nullptr;
  if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
  if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader;
  return nullptr;
}

struct OutputSubtype {
  const GUID* subtype;
  uint32_t csp;
};
const OutputSubtype kOutputSubtypes[] = {
    {&MEDIASUBTYPE_IYUV, CSP_FLAG_PLANES_FROM_BASE | CSP_FLAG_SWAP_UV | CSP_420P},
    {&MEDIASUBTYPE_YV12, CSP_FLAG_PLANES_FROM_BASE | CSP_420P},
    {&MEDIASUBTYPE_YUY2, CSP_YUY2},
    {&MEDIASUBTYPE_YVYU, CSP_YVYU},
    {&MEDIASUBTYPE_UYVY, CSP_UYVY},
    {&MEDIASUBTYPE_RGB32, CSP_RGB32},
    {&MEDIASUBTYPE_RGB24, CSP_RGB24},
    {&MEDIASUBTYPE_RGB555, CSP_RGB555},
    {&MEDIASUBTYPE_RGB565, CSP_RGB565},
    {&GUID_NULL, 0},
};

// Outputs of an uncompressed input besides its own subtype.
struct RawTransform {
  const GUID* input;
  const GUID* outputs[5];
};
const RawTransform kRawTransforms[] = {
    {&MEDIASUBTYPE_RGB555, {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32}},
    {&MEDIASUBTYPE_RGB565, {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32}},
    {&MEDIASUBTYPE_RGB32,
     {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YV12, &MEDIASUBTYPE_YVYU, &MEDIASUBTYPE_UYVY}},
    {&MEDIASUBTYPE_RGB24,
     {&MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YV12, &MEDIASUBTYPE_YVYU, &MEDIASUBTYPE_UYVY}},
    {&MEDIASUBTYPE_YUY2,
     {&MEDIASUBTYPE_YVYU, &MEDIASUBTYPE_YV12, &MEDIASUBTYPE_UYVY, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24}},
    {&MEDIASUBTYPE_YV12, {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YVYU, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24}},
    {&MEDIASUBTYPE_UYVY,
     {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YV12, &MEDIASUBTYPE_YVYU, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24}},
    {&MEDIASUBTYPE_YVYU,
     {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YV12, &MEDIASUBTYPE_UYVY, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24}},
};

// QueryPinInfo adds a reference to the owning filter, so it is released here on the way out. A
// missing pin counts as not read.
bool classIdOfPinOwner(IPin* pin, CLSID* clsid) {
  PIN_INFO info{};
  if (!pin || FAILED(pin->QueryPinInfo(&info)) || !info.pFilter) return false;
  const bool read = SUCCEEDED(info.pFilter->GetClassID(clsid));
  info.pFilter->Release();
  return read;
}

}  // namespace

TffDecoderVideo::TffDecoderVideo(LPCTSTR objectName, const WCHAR* description, LPUNKNOWN outer, HRESULT* phr,
                                 int modeFlags)
    : CVideoTransformFilter(objectName, outer, CLSID_TffDecoderVideo),
      TffDecoderBase(this, description, nullptr, &m_current, &m_pGraph),
      CPersistStream(outer, phr),
      CAMThread(phr) {
  // The base was given a null preset list because this class's members did not exist yet while the
  // bases were built; the list and the settings are handed over now.
  m_presetsOwned = std::make_unique<TpresetsVideo>();
  m_presets = m_presetsOwned.get();
  m_settingsOwned = std::make_unique<TglobalSettingsVideo>(&m_installPaths, modeFlags);
  setGlobalSettings(m_settingsOwned.get());
  m_settingsOwned->h264 = 1;
  m_rebuildRequested = true;
  HRESULT hr = S_OK;
  m_pInput = new (std::nothrow) CTransformInputPin(u"Transform input pin", this, &hr, u"In");
  m_pOutput = new (std::nothrow) CTransformOutputPin(u"Transform output pin", this, &hr, u"Out");
  if ((!m_pInput || !m_pOutput) && phr) *phr = E_OUTOFMEMORY;
  // Last: the worker calls ThreadProc on the finished object.
  Create();
}

TffDecoderVideo::~TffDecoderVideo() {
  // The worker runs on this object, so it is told to end and waited for before the members are
  // destroyed.
  if (ThreadExists()) {
    CallWorker(OVERLAY_END);
    Close();
  }
  m_source.reset();
  m_chain.reset();
  m_mixer.reset();
  m_converter.reset();
  m_overlay.reset();
}

STDMETHODIMP TffDecoderVideo::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IQuarn) return GetInterface(static_cast<IQuarn*>(this), ppv);
  return CVideoTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* TffDecoderVideo::GetPin(int n) {
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

STDMETHODIMP TffDecoderVideo::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_TffDecoderVideo;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::FindPin(LPCWSTR id, IPin** pin) {
  if (!pin || !id) return E_POINTER;
  const std::u16string_view wanted(id);
  CBasePin* found = nullptr;
  if (wanted == u"In") found = m_pInput;
  if (wanted == u"Out") found = m_pOutput;
  *pin = found;
  if (!found) return VFW_E_NOT_FOUND;
  found->AddRef();
  return S_OK;
}

// A null graph means the filter is leaving its graph. The decoding objects are dropped under the
// stream lock, so a thread holding it finishes first; the overlay and the current preset stay.
STDMETHODIMP TffDecoderVideo::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  if (!graph) {
    std::lock_guard<std::recursive_mutex> guard(m_streamLock);
    m_source.reset();
    m_chain.reset();
    m_mixer.reset();
    m_converter.reset();
  }
  return CVideoTransformFilter::JoinFilterGraph(graph, name);
}

void TffDecoderVideo::chooseCurrentPresetOnce() {
  if (!m_current) chooseCurrentPreset();
}

// The flag is set even without a chain, so the request is recorded either way; an existing chain
// is told as well, both under the chain lock.
void TffDecoderVideo::resetFilterChain() {
  Lock(QUARN_LOCK_FILTER_CHAIN);
  m_filterChainResetRequested = true;
  if (m_chain) m_chain->requestReset();
  Unlock(QUARN_LOCK_FILTER_CHAIN);
}

// ------------------------------------------------------------ media types

HRESULT TffDecoderVideo::CheckInputType(const CMediaType* in) {
  // Finds the picture header of each known format and reduces the type to a codec id. For the two
  // MPEG formats the header in the caller's block is itself rewritten with the size and code found
  // here.
  if (!in || (*in->Type() != MEDIATYPE_Video && *in->Type() != MEDIATYPE_DVD_ENCRYPTED_PACK) || !in->Format())
    return VFW_E_TYPE_NOT_ACCEPTED;
  BITMAPINFOHEADER* header = nullptr;
  REFERENCE_TIME frameTime = 0;
  int aspectX = 0, aspectY = 0, interlace = 0;
  DWORD fourcc = 0;
  const GUID& format = *in->FormatType();
  BYTE* block = in->Format();
  const ULONG length = in->FormatLength();
  if (format == FORMAT_VideoInfo && length >= sizeof(VIDEOINFOHEADER)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block);
    header = &info->bmiHeader;
    frameTime = info->AvgTimePerFrame;
  } else if (format == FORMAT_VideoInfo2 && length >= sizeof(VIDEOINFOHEADER2)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(block);
    header = &info->bmiHeader;
    frameTime = info->AvgTimePerFrame;
    aspectX = int(info->dwPictAspectRatioX);
    aspectY = int(info->dwPictAspectRatioY);
    interlace = interlaceFlagsOf(info->dwInterlaceFlags);
  } else if (format == FORMAT_MPEGVideo && length >= offsetof(MPEG1VIDEOINFO, bSequenceHeader)) {
    auto* info = reinterpret_cast<MPEG1VIDEOINFO*>(block);
    header = &info->hdr.bmiHeader;
    frameTime = info->hdr.AvgTimePerFrame;
    // Read before the header is overwritten: a non-zero code of the type's own goes to the codec
    // lookup, and MPG1 is used when that code is 0.
    fourcc = header->biCompression;
    header->biWidth = info->hdr.rcSource.right;
    header->biHeight = info->hdr.rcSource.bottom;
    header->biCompression = makeFourCC('M', 'P', 'G', '1');
  } else if (format == FORMAT_MPEG2Video && length >= offsetof(MPEG2VIDEOINFO, dwSequenceHeader)) {
    auto* info = reinterpret_cast<MPEG2VIDEOINFO*>(block);
    header = &info->hdr.bmiHeader;
    frameTime = info->hdr.AvgTimePerFrame;
    fourcc = header->biCompression;
    // The length the block claims is limited to the bytes it really holds: 40 bytes left and a
    // claim of 200 give 40, so the parser is not told to read past the end.
    const size_t available = length - offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
    const size_t sequence = std::min<size_t>(info->cbSequenceHeader, available);
    int width = 0, height = 0;
    if (readSequenceHeader(true, reinterpret_cast<const uint8_t*>(info->dwSequenceHeader), sequence, &width, &height,
                           &aspectX, &aspectY)) {
      header->biWidth = width;
      header->biHeight = height;
    } else {
      // Without a readable sequence header the source rectangle gives the size, and a 0 there
      // leaves the header's own width or height in place.
      if (info->hdr.rcSource.right) header->biWidth = info->hdr.rcSource.right;
      if (info->hdr.rcSource.bottom) header->biHeight = info->hdr.rcSource.bottom;
      aspectX = int(info->hdr.dwPictAspectRatioX);
      aspectY = int(info->hdr.dwPictAspectRatioY);
    }
    header->biCompression = makeFourCC('M', 'P', 'G', '2');
    interlace = interlaceFlagsOf(info->hdr.dwInterlaceFlags);
  } else {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  if (header->biHeight < 0) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!fourcc) fourcc = header->biCompression ? header->biCompression : fourccOfRgbSubtype(*in->Subtype());
  const int codec = m_globalSettings ? m_globalSettings->codecId(fourcc) : CODEC_ID_NONE;
  if (codec == CODEC_ID_NONE) return VFW_E_TYPE_NOT_ACCEPTED;
  // No field of the filter has changed up to here, so a refused type leaves its state alone. An
  // existing source is dropped when the codec differs and kept otherwise.
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  if (m_source && m_source->codecId() != codec) m_source.reset();
  m_codecId = codec;
  m_uncompressed = codec >= 100 && codec <= 199;
  m_inputFourcc = fourcc;
  m_aspectX = aspectX;
  m_aspectY = aspectY;
  m_interlaceFlags = interlace;
  // The first accepted type sets the rate, and later ones leave it alone while it is not 0. Times
  // are in units of 100 ns: 400000 gives 25 pictures a second.
  if (m_frameRate == 0) {
    m_avgFrameTime = frameTime ? frameTime : kDefaultFrameTime;
    m_frameRate = 10000000.0 / double(m_avgFrameTime);
  }
  return S_OK;
}

HRESULT TffDecoderVideo::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
  if (!pmt || !pmt->Format()) return S_FALSE;
  if (direction == PINDIR_OUTPUT) return setOutputType(pmt);
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  if (const BITMAPINFOHEADER* header = bitmapHeaderOf(pmt)) {
    m_inputWidth = header->biWidth;
    m_inputHeight = std::abs(header->biHeight);
  } else if ((*pmt->FormatType() == FORMAT_MPEGVideo || *pmt->FormatType() == FORMAT_MPEG2Video) &&
             pmt->FormatLength() >= sizeof(VIDEOINFOHEADER)) {
    // The MPEG blocks begin with a VIDEOINFOHEADER or a VIDEOINFOHEADER2, and both of these begin
    // with rcSource, so one cast serves the two formats.
    const RECT& source = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->Format())->rcSource;
    m_inputWidth = source.right;
    m_inputHeight = source.bottom;
  }
  // m_codecId comes from CheckInputType, so a type must have been checked before it is set.
  if (m_codecId == CODEC_ID_H264) m_inputHeight = visibleHeightOf(m_inputHeight);
  // Raw input changes shared settings: the mode flag is read again in CheckConnect, and the order
  // of the outputs decides what GetMediaType offers at each position.
  if (m_codecId >= CODEC_ID_RAW_YUY2 && m_codecId <= CODEC_ID_RAW_IYUV) {
    m_globalSettings->modeFlags = MODE_FLAG_RAW_INPUT;
    m_globalSettings->reorderOutputsForInput(m_codecId);
  }
  return S_OK;
}

// Takes the colour space from the subtype and the size from the header. The size is stored before
// the row count is tested, so after that refusal the fields hold the refused size and
// m_outputSizeUnsupported is true.
HRESULT TffDecoderVideo::setOutputType(const CMediaType* mt) {
  const OutputSubtype* match = nullptr;
  for (const OutputSubtype& o : kOutputSubtypes)
    if (*mt->Subtype() == *o.subtype) match = &o;
  if (!match) return S_FALSE;
  const BITMAPINFOHEADER* header = bitmapHeaderOf(mt);
  if (!header) return S_FALSE;
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  uint32_t csp = match->csp;
  const int width = header->biWidth, height = std::abs(header->biHeight);
  if (width != m_outputWidth || height != m_outputHeight) m_rebuildRequested = true;
  m_outputWidth = width;
  m_outputHeight = height;
  m_outputStride = width * cspBytesPerPixel(csp);
  if (height != 180 && height != 240) {
    m_outputSizeUnsupported = true;
    return S_FALSE;
  }
  m_outputSizeUnsupported = false;
  // RGB bitmaps with a positive height are stored bottom row first, so the conversion has to flip
  // them; a negative height means top-down and needs no flip.
  if ((csp & CSP_RGB_ANY) && header->biHeight > 0) csp |= CSP_FLAG_VFLIP;
  const bool changed = !m_overlay || width != m_inputWidth || height != m_inputHeight || int(csp) != m_outputCsp;
  m_outputCsp = int(csp);
  if (changed) recreateOverlay(OVERLAY_RENDER_CAPTION);
  return S_OK;
}

// An uncompressed input with a row in kRawTransforms is judged by that row alone, so RGB565 to
// YUY2 is refused even if the settings list YUY2. Other inputs are judged by the settings'
// outputs. The height is not compared, since a 180-row picture may go into 240 rows.
HRESULT TffDecoderVideo::CheckTransform(const CMediaType* in, const CMediaType* out) {
  const BITMAPINFOHEADER* header = out ? bitmapHeaderOf(out) : nullptr;
  if (!in || !header || header->biWidth != m_inputWidth) return VFW_E_TYPE_NOT_ACCEPTED;
  if (*in->Subtype() == *out->Subtype()) return S_OK;
  for (const RawTransform& raw : kRawTransforms) {
    if (*in->Subtype() != *raw.input) continue;
    for (const GUID* accepted : raw.outputs)
      if (accepted && *accepted == *out->Subtype()) return S_OK;
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  for (const OutputFormat& f : m_globalSettings->outputs)
    if (f.subtype == *out->Subtype()) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

// An unconnected output, or a filter whose class cannot be read, is accepted; otherwise the
// overlay mixer and the two video renderers pass and other filters fail.
HRESULT TffDecoderVideo::downstreamCheck() {
  CLSID clsid{};
  if (!classIdOfPinOwner(m_pOutput->GetConnected(), &clsid)) return S_OK;
  if (clsid == CLSID_OverlayMixer) {
    m_overlayMixer = true;
    return S_OK;
  }
  return clsid == CLSID_VideoRenderer || clsid == CLSID_VideoRendererDefault ? S_OK : E_FAIL;
}

HRESULT TffDecoderVideo::GetMediaType(int position, CMediaType* pmt) {
  if (!m_pInput->IsConnected()) return E_UNEXPECTED;
  if (m_pOutput->IsConnected() && FAILED(downstreamCheck())) return E_FAIL;
  if (!pmt) return E_POINTER;
  int width = 0, height = 0;
  {
    // Asking for a type has side effects, even for a position past the end of the list: a preset
    // is chosen if there is none, the crop margins are reset and a rebuild is requested.
    std::lock_guard<std::recursive_mutex> guard(m_streamLock);
    if (!m_current) chooseCurrentPreset();
    else resetCropMargins(0, 0, 0, 0);
    CalcOutputSize(UINT(m_inputWidth), m_inputHeight, &width, &height);
    m_rebuildRequested = true;
  }
  if (position < 0) return E_INVALIDARG;
  if (size_t(position) >= m_globalSettings->outputs.size()) return VFW_S_NO_MORE_ITEMS;
  const OutputFormat& format = m_globalSettings->outputs[size_t(position)];
  VIDEOINFOHEADER info{};
  info.rcSource = info.rcTarget = RECT{0, 0, width, height};
  info.AvgTimePerFrame = m_avgFrameTime;
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(format.bitCount);
  h.biCompression = format.fourcc;
  // Rows are padded to a multiple of 4 bytes: 321 pixels of 24 bits need 963 bytes and get 964,
  // which times 240 rows is 231360.
  h.biSizeImage = DWORD(((width * format.bitCount + 31) / 32) * 4 * height);
  FreeMediaType(*pmt);  // a caller may hand in a type it used before
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Video);
  pmt->SetSubtype(&format.subtype);
  pmt->SetFormatType(&FORMAT_VideoInfo);
  if (!pmt->SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info))) return E_OUTOFMEMORY;
  pmt->SetTemporalCompression(FALSE);
  pmt->SetSampleSize(h.biSizeImage);
  return S_OK;
}

HRESULT TffDecoderVideo::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  // Buffers get 4 bytes a pixel whatever the output format: a 320 by 180 picture in a 320 by 240
  // output gives max(57600, 76800) * 4 = 307200 bytes.
  if (!m_pInput->IsConnected()) return E_UNEXPECTED;
  if (!allocator || !props) return E_POINTER;
  int width = 0, height = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(m_streamLock);
    chooseCurrentPresetOnce();
    CalcOutputSize(UINT(m_inputWidth), m_inputHeight, &width, &height);
  }
  // As many buffers as downstream asks for: a renderer may hold the picture it shows.
  props->cBuffers = std::max(props->cBuffers, 1L);
  // An output of more rows than the picture (240 for 180) needs its own size.
  props->cbBuffer = std::max(width * height, m_outputWidth * m_outputHeight) * 4;
  props->cbPrefix = 0;
  if (props->cbAlign < 1) props->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(props, &actual);
  if (FAILED(hr)) return hr;
  // SetProperties can succeed and still grant less than was asked, so the size really given is
  // checked.
  if (actual.cbBuffer < props->cbBuffer) return E_FAIL;
  if (FAILED(downstreamCheck())) return E_FAIL;
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  resetCropMargins(0, 0, 0, 0);
  return S_OK;
}

// Keeps one decoder of this class from feeding another, unless the raw input flag is set. An
// upstream pin whose class cannot be read is let through.
HRESULT TffDecoderVideo::CheckConnect(PIN_DIRECTION direction, IPin* pin) {
  if (direction == PINDIR_INPUT && !(m_globalSettings->modeFlags & MODE_FLAG_RAW_INPUT)) {
    CLSID clsid{};
    if (classIdOfPinOwner(pin, &clsid) && clsid == CLSID_TffDecoderVideo) return VFW_E_INVALID_DIRECTION;
  }
  return S_OK;
}

HRESULT TffDecoderVideo::CompleteConnect(PIN_DIRECTION direction, IPin*) {
  if (direction == PINDIR_INPUT) {
    // Each pair is packed into one number, the first value in the upper 16 bits: 320 by 240
    // becomes 0x014000F0. Nothing is sent while either part of the aspect is 0.
    if (m_pInput->CurrentMediaType().IsValid() && m_aspectX && m_aspectY)
      NotifyEvent(EC_VIDEO_SIZE, LONG_PTR((m_inputWidth << 16) | m_inputHeight), LONG_PTR((m_aspectX << 16) | m_aspectY));
    checkOtherDecoders();
  }
  return S_OK;
}

void TffDecoderVideo::checkOtherDecoders() {
  if (!m_pGraph) return;
  auto present = [&](const WCHAR* name) {
    IBaseFilter* found = nullptr;
    if (FAILED(m_pGraph->FindFilterByName(name, &found)) || !found) return false;
    found->Release();
    return true;
  };
  if (present(u"DivX MPEG-4 DVD Video Decompressor ") || present(u"DivX MPEG-4 MPG Video Decompressor ")) {
    m_foreignDecoder = true;
  } else if (present(u"Microsoft MPEG-4 Video Decompressor")) {
    // The top 16 bits of the version decide: 3 or lower marks a foreign decoder, while a version
    // of 0 is ignored.
    const uint64_t version = fileVersion(u"mpg4ds32.ax");
    if (version && (version >> 48) <= 3) m_foreignDecoder = true;
  }
  // Works as an exclusive or: with a foreign decoder a flip of 0 becomes 1 and 1 becomes 0;
  // without one the setting keeps its sense and is stored as 0 or 1.
  if (m_current) m_current->inputFlip = (m_foreignDecoder != (m_current->inputFlip != 0)) ? 1 : 0;
}
