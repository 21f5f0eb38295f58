#include "engine_test_support.h"

#include <cstdlib>

#include "Darv_1Seg.h"
#include "device/tuner_control.h"
#include "dshow/renderhooks.h"

CFakeGraph::CFakeGraph(IGraphBuilder* real) : m_real(real) {}

CFakeGraph::~CFakeGraph() = default;

STDMETHODIMP CFakeGraph::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
    *ppv = static_cast<IGraphBuilder*>(this);
    AddRef();
    return S_OK;
  }
  return m_real->QueryInterface(riid, ppv);
}

STDMETHODIMP_(ULONG) CFakeGraph::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) CFakeGraph::Release() {
  ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP CFakeGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (onAddFilter) {
    HRESULT hr = onAddFilter(filter, name);
    if (hr != S_OK) return hr;
  }
  return m_real->AddFilter(filter, name);
}

STDMETHODIMP CFakeGraph::RemoveFilter(IBaseFilter* filter) {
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
  HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt->Type() == m_accepted ? S_OK : S_FALSE; }
  HRESULT GetMediaType(int, CMediaType*) override { return VFW_S_NO_MORE_ITEMS; }

 private:
  GUID m_accepted;
};

}  // namespace

CPinRowFilter::CPinRowFilter(std::vector<GUID> accepted) : CBaseFilter(u"Pin row", nullptr, &m_lock, GUID_NULL) {
  static const WCHAR* const kNames[] = {u"In0", u"In1", u"In2", u"In3", u"In4", u"In5"};
  for (size_t i = 0; i < accepted.size() && i < 6; ++i) m_pins.push_back(new CRowPin(this, &m_lock, accepted[i], kNames[i]));
}

CPinRowFilter::~CPinRowFilter() {
  for (CBaseInputPin* pin : m_pins) delete pin;
}

CBasePin* CPinRowFilter::GetPin(int n) {
  return n >= 0 && n < static_cast<int>(m_pins.size()) ? m_pins[n] : nullptr;
}

template class TestPlayer<CDMBPlayer>;
template class TestPlayer<CFilePlayer>;

namespace {

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

}  // namespace

void LiveEnvironment::Register() {
  ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
  ASSERT_EQ(Regsvr32("/s", SPLITTER_MODULE), 0);
}

void LiveEnvironment::Unregister() {
  Regsvr32("/s /u", SOURCE_FILTER_MODULE);
  Regsvr32("/s /u", SPLITTER_MODULE);
}

void LiveEnvironment::OpenTuner() {
  setenv("PELKO_AUDIO", "null", 1);
  PelkoTunerSetPresence(true, false);
  PelkoTunerSetFaults({});
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
}

void LiveEnvironment::CloseTuner() { DMB_CloseDevice(nullptr, 0); }

std::u16string ScratchPath(const std::string& name) {
  const std::string native = std::string(std::getenv("HOME")) + "/" + name;
  return std::u16string(native.begin(), native.end());
}

std::string Native(const std::u16string& path) { return std::string(path.begin(), path.end()); }

DrawnFrames::DrawnFrames() { PelkoSetDrawnFrameHook(&DrawnFrames::OnFrame, this); }

DrawnFrames::~DrawnFrames() { PelkoSetDrawnFrameHook(nullptr, nullptr); }

bool DrawnFrames::WaitFor(int count, DWORD msTimeout) {
  std::unique_lock<std::mutex> lock(m_lock);
  return m_changed.wait_for(lock, std::chrono::milliseconds(msTimeout), [&] { return m_count >= count; });
}

int DrawnFrames::Count() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_count;
}

void DrawnFrames::OnFrame(const PelkoDrawnFrame&, void* context) {
  auto* self = static_cast<DrawnFrames*>(context);
  std::lock_guard<std::mutex> lock(self->m_lock);
  ++self->m_count;
  self->m_changed.notify_all();
}

HRESULT BuildLive(TestDMBPlayer& player, int useOverlayMixer) {
  if (!player.CreateGraph()) return E_FAIL;
  player.SetSourceName(u"ＮＨＫ総合");
  player.m_sourceKind = kSourceLive;
  return player.BuildGraph_DMB(nullptr, 0, 0, 0x00050005, 0, 0, 320, 180, useOverlayMixer, 0, kStationChannel,
                               kStationKHz, kStationBitRate);
}
