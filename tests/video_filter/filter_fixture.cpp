/*
 * Builds a small DirectShow graph around the decoder, with a source that pushes prepared units and
 * a sink that receives the pictures. A test constructs the graph, connects input and output
 * itself, runs it and then sends units, which pass through the source's output pin into the
 * decoder. Helpers make the media types for these connections, collect graph events, count window
 * messages and wait for drawn OSD text. COM is initialized once for the whole test program, before
 * any graph is built.
 */
#include "filter_fixture.h"

#include "OutputFormat.h"
#include "OverlaySurface.h"
#include "parse/splitter_events.h"

namespace {
const DWORD kH264 = makeFourCC('H', '2', '6', '4');
const DWORD kLowerH264 = makeFourCC('h', '2', '6', '4');
}  // namespace

// The bitmap header carries the upper-case code while the subtype GUID is made from the lower-case
// one. Samples are declared variable in size because compressed units differ in length.
CMediaType H264Type(int width, int height, REFERENCE_TIME frameTime) {
  VIDEOINFOHEADER info{};
  info.rcSource = info.rcTarget = RECT{0, 0, width, height};
  info.AvgTimePerFrame = frameTime;
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, kH264, DWORD(width * height * 3), 0, 0, 0, 0};
  CMediaType type(&MEDIATYPE_Video);
  const GUID subtype = PelkoGuidFromFourCC(kLowerH264);
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
  type.SetTemporalCompression(TRUE);
  type.SetVariableSize();
  return type;
}

// A negative height means top row first, so the rectangle and the size use its absolute value.
// Rows are padded to 4 bytes: 321 pixels of 24 bits take 963 bytes and count as 964.
CMediaType VideoType(const GUID& subtype, int width, int height, int bitCount, DWORD fourcc) {
  VIDEOINFOHEADER info{};
  info.rcSource = info.rcTarget = RECT{0, 0, width, std::abs(height)};
  const DWORD size = DWORD(((width * bitCount + 31) / 32) * 4 * std::abs(height));
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bitCount), fourcc, size, 0, 0, 0, 0};
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
  type.SetSampleSize(size);
  return type;
}

// The returned decoder carries one reference, which the caller has to release.
TffDecoderVideo* NewDecoder() {
  HRESULT hr = S_OK;
  auto* decoder = new TffDecoderVideo(u"TQuarnDecoder", u"DARVOLT Video Filter", nullptr, &hr, 0x101);
  decoder->AddRef();
  EXPECT_EQ(hr, S_OK);
  decoder->SetMarginMode(0);
  return decoder;
}

CUnitSourcePin::CUnitSourcePin(CUnitSource* source, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(u"Unit source pin", source, lock, phr, u"Out"), m_source(source) {}

// Only the exact type given to the source passes, so a test knows which format the decoder was
// connected with.
HRESULT CUnitSourcePin::CheckMediaType(const CMediaType* pmt) {
  return *pmt == m_source->Type() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CUnitSourcePin::GetMediaType(int position, CMediaType* pmt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *pmt = m_source->Type();
  return S_OK;
}

// A unit has to fit into one buffer of 1 MiB, since `Send` copies it whole into a single sample.
// An alignment below 1 is raised to 1 before the allocator is asked.
HRESULT CUnitSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  request->cBuffers = 2;
  request->cbBuffer = 1 << 20;
  if (request->cbAlign < 1) request->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  return allocator->SetProperties(request, &actual);
}

CUnitSource::CUnitSource(const CMediaType& type)
    : CBaseFilter(u"Unit source", nullptr, &m_lock, GUID_NULL), m_type(type), m_pin(this, &m_lock, nullptr) {}

// With no flags set, getting the buffer waits until one of the pin's buffers is free. The sample's
// reference is released whether or not delivery succeeds, or the buffer would never return to the
// allocator.
HRESULT CUnitSource::Send(const Unit& unit) {
  IMediaSample* sample = nullptr;
  HRESULT hr = m_pin.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  std::copy(unit.data.begin(), unit.data.end(), data);
  sample->SetActualDataLength(long(unit.data.size()));
  REFERENCE_TIME start = unit.start, stop = unit.stop;
  // Null pointers mark the sample as having no times, which differs from a time of 0.
  sample->SetTime(unit.hasTime ? &start : nullptr, unit.hasTime ? &stop : nullptr);
  sample->SetSyncPoint(unit.sync);
  sample->SetPreroll(unit.preroll);
  sample->SetDiscontinuity(unit.discontinuity);
  if (unit.type) sample->SetMediaType(const_cast<CMediaType*>(unit.type));
  hr = m_pin.Deliver(sample);
  sample->Release();
  return hr;
}

DecoderGraph::DecoderGraph(const CMediaType& input, REFCLSID sinkClass) {
  source = Held(new CUnitSource(input));
  decoder = NewDecoder();
  sink = Held(new CTestSink(sinkClass, MEDIATYPE_Video));
  decoder->QueryInterface(IID_IQuarn, quarn.OutVoid());
  g.Add(source, u"Unit source");
  g.Add(decoder, u"DARVOLT Video Filter");
  g.Add(sink, u"Video Renderer");
}

// The graph is stopped before its filters are removed. The references held here are released last,
// so each filter stays alive through its own removal.
DecoderGraph::~DecoderGraph() {
  g.control->Stop();
  quarn.Reset();
  g.graph->RemoveFilter(source);
  g.graph->RemoveFilter(decoder);
  g.graph->RemoveFilter(sink);
  source->Release();
  decoder->Release();
  sink->Release();
}

// A direct connection keeps the graph from inserting other filters. Without a given type the pins
// agree on the single one the source offers.
HRESULT DecoderGraph::ConnectInput() {
  ComRef<IPin> in(PinOf(decoder, PINDIR_INPUT));
  return g.graph->ConnectDirect(&source->Pin(), in.get(), nullptr);
}

HRESULT DecoderGraph::ConnectOutput(const CMediaType* output) {
  ComRef<IPin> out(PinOf(decoder, PINDIR_OUTPUT));
  return g.graph->ConnectDirect(out.get(), sink->InputPin(), output);
}

// Returns the codes in order of arrival, with `code` last if it came. The timeout applies to each
// wait, so the whole call may take longer. A code that never occurs with a timeout of 0, such as
// -1, just empties the queue.
std::vector<long> TakeEvents(TestGraph& g, long code, long msTimeout) {
  std::vector<long> seen;
  long got = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (SUCCEEDED(g.events->GetEvent(&got, &p1, &p2, msTimeout))) {
    g.events->FreeEventParams(got, p1, p2);
    // These two events carry strings that `FreeEventParams` does not know about, so the receiver
    // frees them.
    if (got == EC_EPG_EVENT || got == EC_BROADCAST_TIME) {
      SysFreeString(reinterpret_cast<BSTR>(p1));
      SysFreeString(reinterpret_cast<BSTR>(p2));
    }
    seen.push_back(got);
    if (got == code) break;
  }
  return seen;
}

HWND MainWindowForSnapshots() {
  // Created on the first call and shared from then on. Its messages go to the thread that made
  // that call, so `PendingMessages` has to run on the same thread.
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Pelko_1Seg";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

// Counting removes the messages, so a second call sees only those that arrived since.
int PendingMessages(HWND window, UINT message) {
  int count = 0;
  MSG msg;
  while (PeekMessageW(&msg, window, message, message, PM_REMOVE)) ++count;
  return count;
}

namespace {
// Every test of the program builds graphs.
struct ComEnvironment : ::testing::Environment {
  void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
};
// Registered during static initialization, ahead of the test run; googletest takes ownership of
// the object.
const auto* const g_com = ::testing::AddGlobalTestEnvironment(new ComEnvironment);
}  // namespace

// The overlay is looked up on every pass because it may not exist yet. A timeout of 0 returns
// false without looking.
bool WaitForOsd(const DecoderGraph& graph, long msTimeout) {
  for (long waited = 0; waited < msTimeout; waited += 5) {
    if (graph.decoder->overlay() != nullptr && graph.decoder->overlay()->osdRendered()) return true;
    Sleep(5);
  }
  return false;
}
