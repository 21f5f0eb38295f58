/*
 * Gives the engine tests a graph wrapper that can override filter calls, a filter with only input
 * pins, set-up of the simulated tuner, and a recorder of drawn pictures. A test player puts the
 * wrapper in front of its real graph, and a hook there can answer in the graph's place before the
 * call is passed on. The recorder's static callback files each drawn frame under one mutex, which
 * the reading methods also take, and wakes waiting tests. Pictures decoded by ffmpeg go through
 * the same hash function as drawn ones, so the two sets of hashes can be compared.
 */
#include "engine_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "ColorSpace.h"
#include "TcolorConverter.h"

#include "Darv_1Seg.h"
#include "device/tuner_control.h"
#include "dshow/renderhooks.h"
#include "kernel/clock.h"

CFakeGraph::CFakeGraph(IGraphBuilder* real) : m_real(real) {}

CFakeGraph::~CFakeGraph() = default;

STDMETHODIMP CFakeGraph::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // Only these three interfaces lead to the fake. A caller that asks for another one talks to the
  // real graph from then on, past the hooks and counters.
  if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
    *ppv = static_cast<IGraphBuilder*>(this);
    AddRef();
    return S_OK;
  }
  return m_real->QueryInterface(riid, ppv);
}

STDMETHODIMP_(ULONG) CFakeGraph::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) CFakeGraph::Release() {
  // The count is copied first because the member is gone once the object deletes itself.
  ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP CFakeGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (onAddFilter) {
    HRESULT hr = onAddFilter(filter, name);
    // Success codes other than S_OK, such as S_FALSE, also end the call here, and the real graph
    // never sees the filter.
    if (hr != S_OK) return hr;
  }
  return m_real->AddFilter(filter, name);
}

STDMETHODIMP CFakeGraph::RemoveFilter(IBaseFilter* filter) {
  // Counted before the hook runs, so refused removals count too.
  ++removeCalls;
  if (onRemoveFilter) {
    HRESULT hr = onRemoveFilter(filter);
    if (hr != S_OK) return hr;
  }
  return m_real->RemoveFilter(filter);
}

namespace {

class CRowPin : public CBaseInputPin {
 public:
  CRowPin(CBaseFilter* filter, CCritSec* lock, const GUID& accepted, const WCHAR* name)
      : CBaseInputPin(u"Row pin", filter, lock, nullptr, name), m_accepted(accepted) {}
  // Only the major type is compared; subtype and format are ignored. S_FALSE is enough to refuse,
  // as the base classes accept a type on S_OK alone.
  HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt->Type() == m_accepted ? S_OK : S_FALSE; }
  // The pin proposes no types of its own, so a connection rests on what the output pin offers.
  HRESULT GetMediaType(int, CMediaType*) override { return VFW_S_NO_MORE_ITEMS; }

 private:
  GUID m_accepted;
};

}  // namespace

CPinRowFilter::CPinRowFilter(std::vector<GUID> accepted) : CBaseFilter(u"Pin row", nullptr, &m_lock, GUID_NULL) {
  static const WCHAR* const kNames[] = {u"In0", u"In1", u"In2", u"In3", u"In4", u"In5"};
  // There are six pin names, so a seventh type and later ones get no pin. Four types give In0 to
  // In3.
  for (size_t i = 0; i < accepted.size() && i < 6; ++i) m_pins.push_back(new CRowPin(this, &m_lock, accepted[i], kNames[i]));
}

CPinRowFilter::~CPinRowFilter() {
  // A base class pin passes its reference counting on to its filter, so releasing a pin does not
  // free it and the filter must.
  for (CBaseInputPin* pin : m_pins) delete pin;
}

CBasePin* CPinRowFilter::GetPin(int n) {
  return n >= 0 && n < static_cast<int>(m_pins.size()) ? m_pins[n] : nullptr;
}

// Explicit instantiation compiles every member for both players here, even those no test calls.
template class TestPlayer<CDMBPlayer>;
template class TestPlayer<CFilePlayer>;

namespace {

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

}  // namespace

void LiveEnvironment::Register() {
  // A failed assertion returns from this function only: the splitter is then not registered, but
  // the caller runs on.
  ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
  ASSERT_EQ(Regsvr32("/s", SPLITTER_MODULE), 0);
}

void LiveEnvironment::Unregister() {
  Regsvr32("/s /u", SOURCE_FILTER_MODULE);
  Regsvr32("/s /u", SPLITTER_MODULE);
}

void LiveEnvironment::PlaySampleBroadcast() {
  setenv("PELKO_AUDIO", "null", 1);
  PelkoTunerSetPresence(true, false);
  PelkoTunerSetFaults({});
  // Set ahead of the reload below, which is to pick up the sample broadcast; the 1 overwrites a
  // value that is already there.
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
}

void LiveEnvironment::OpenTuner() {
  PlaySampleBroadcast();
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
}

void LiveEnvironment::CloseTuner() { DMB_CloseDevice(nullptr, 0); }

std::u16string ScratchPath(const std::string& name) {
  const std::string native = std::string(std::getenv("HOME")) + "/" + name;
  // Each byte becomes one UTF-16 unit without decoding, so the path has to be ASCII. Native goes
  // back the same way.
  return std::u16string(native.begin(), native.end());
}

std::string Native(const std::u16string& path) { return std::string(path.begin(), path.end()); }

DrawnFrames::DrawnFrames(int topRowsLeftOut) : m_topRowsLeftOut(topRowsLeftOut) {
  PelkoSetDrawnFrameHook(&DrawnFrames::OnFrame, this);
}

// The hook holds a bare pointer to this object, so it has to be cleared before the object goes
// away.
DrawnFrames::~DrawnFrames() { PelkoSetDrawnFrameHook(nullptr, nullptr); }

bool DrawnFrames::WaitFor(int count, DWORD msTimeout) {
  std::unique_lock<std::mutex> lock(m_lock);
  // The count runs from construction, not from this call, so the wait ends at once if enough
  // pictures were already drawn. On a timeout the result is false.
  return m_changed.wait_for(lock, std::chrono::milliseconds(msTimeout), [&] { return m_count >= count; });
}

int DrawnFrames::Count() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_count;
}

std::vector<size_t> DrawnFrames::Hashes() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_hashes;
}

std::vector<DrawnFrames::Picture> DrawnFrames::Pictures() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_pictures;
}

int64_t DrawnFrames::LastLateMs() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_lastLateMs;
}

namespace {

constexpr int kHashedWidth = 320, kHashedHeight = 180;

// Rows of RGB32 pixels from firstRow down; the fourth byte is left out.
size_t HashRgb(const BYTE* pixels, int stride, int firstRow) {
  std::string rgb;
  rgb.reserve(kHashedWidth * kHashedHeight * 3);
  // Rows are stepped by stride, which may be larger than the 1280 bytes of pixels. With firstRow
  // 20, rows 20 to 179 are hashed.
  for (int y = firstRow; y < kHashedHeight; ++y)
    for (int x = 0; x < kHashedWidth; ++x) rgb.append(reinterpret_cast<const char*>(pixels + y * stride + x * 4), 3);
  return std::hash<std::string>()(rgb);
}

}  // namespace

void DrawnFrames::OnFrame(const PelkoDrawnFrame& frame, void* context) {
  auto* self = static_cast<DrawnFrames*>(context);
  const bool hashed = frame.width == kHashedWidth && frame.height == kHashedHeight;
  // Hashed before the lock is taken, so tests reading the results are not held up by it.
  const size_t hash = hashed ? HashRgb(frame.pixels, frame.stride, self->m_topRowsLeftOut) : 0;
  // The reference clock stands apart from the layer's by an offset that a
  // held clock moves: the due time is carried over by how late the drawing was.
  const int64_t nowNs = PelkoNowNs();
  // Frame times are in 100 ns units and the result is in ns. Drawn at 5030000 and due at 5000000
  // is 30000 units late, so the due time is 3000000 ns before now.
  const int64_t dueNs = frame.dueAt >= 0 ? nowNs - (frame.drawnAt - frame.dueAt) * 100 : -1;
  std::lock_guard<std::mutex> lock(self->m_lock);
  ++self->m_count;
  // 10000 units make one millisecond, so 30000 units give 3. An early or untimed picture gives 0.
  self->m_lastLateMs = frame.dueAt >= 0 && frame.drawnAt > frame.dueAt ? (frame.drawnAt - frame.dueAt) / 10000 : 0;
  if (hashed) {
    // Both lists grow together, so an index means the same picture in each. Pictures of other
    // sizes are only counted, so the count can be higher than the list sizes.
    self->m_hashes.push_back(hash);
    self->m_pictures.push_back({hash, nowNs, dueNs, frame.dueAt >= 0 ? frame.dueAt * 100 : -1});
  }
  self->m_changed.notify_all();
}

std::unordered_set<size_t> ConverterPictureHashes(const std::string& ts) {
  // Leaves out no top rows, so these hashes match only a DrawnFrames made with 0.
  const std::vector<size_t> sequence = ConverterPictureSequence(ts);
  return std::unordered_set<size_t>(sequence.begin(), sequence.end());
}

std::vector<size_t> ConverterPictureSequence(const std::string& ts, int topRowsLeftOut) {
  std::vector<size_t> hashes;
  FILE* pipe = popen(("ffmpeg -v error -i '" + ts + "' -map 0:v -f rawvideo -pix_fmt yuv420p -").c_str(), "r");
  // An ffmpeg that starts but fails also ends in an empty or short list, not in an error.
  if (pipe == nullptr) return hashes;
  constexpr int w = kHashedWidth, h = kHashedHeight;
  std::vector<BYTE> yuv(w * h * 3 / 2), rgb(w * h * 4);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, w, h, &neutral);
  // One picture is 320 * 180 * 3 / 2 = 86400 bytes. A shorter read is the end of the stream, and a
  // partial picture is dropped.
  while (fread(yuv.data(), 1, yuv.size(), pipe) == yuv.size()) {
    // The planes lie one after another: Y at 0, U at 57600 and V at 72000.
    const uint8_t* src[3] = {yuv.data(), yuv.data() + w * h, yuv.data() + w * h * 5 / 4};
    const ptrdiff_t srcStrides[3] = {w, w / 2, w / 2};
    uint8_t* dst[3] = {rgb.data(), nullptr, nullptr};
    const ptrdiff_t dstStrides[3] = {w * 4, 0, 0};
    converter.convert(CSP_420P, src, srcStrides, h, CSP_RGB32, dst, dstStrides);
    hashes.push_back(HashRgb(rgb.data(), w * 4, topRowsLeftOut));
  }
  pclose(pipe);
  return hashes;
}

HRESULT BuildLive(TestDMBPlayer& player, int useOverlayMixer) {
  // CreateGraph also applies wrapGraph and the fake, so a test has to set wrapGraph before calling
  // this.
  if (!player.CreateGraph()) return E_FAIL;
  player.SetSourceName(u"ＮＨＫ総合");
  player.m_sourceKind = kSourceLive;
  return player.BuildGraph_DMB(nullptr, 0, 0, 0x00050005, 0, 0, 320, 180, useOverlayMixer, 0, kStationChannel,
                               kStationKHz, kStationBitRate);
}
