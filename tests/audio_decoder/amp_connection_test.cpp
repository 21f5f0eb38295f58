// How the audio decoder filter connects: its pins, the one type it takes and
// the one it gives, and the buffers it asks of the allocator, which only the
// DirectSound renderer may take.
#include <gtest/gtest.h>

#include "CQzAmpFilter.h"
#include "testpushsource.h"
#include "testsink.h"

namespace {

// {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}: a renderer of some other kind.
DEFINE_GUID(CLSID_OtherRenderer, 0x0F1E2D3C, 0x4B5A, 0x6978, 0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0);

// A sink whose class id cannot be read.
class CNamelessSink : public CTestSink {
 public:
  CNamelessSink() : CTestSink(GUID_NULL) {}
  // Fails outright instead of giving back GUID_NULL, so the filter meets a failed call and not
  // merely an id that differs from the renderer's.
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
};

// An allocator that grants less than it is asked for, in one respect.
class CStingyAllocator : public IMemAllocator {
 public:
  explicit CStingyAllocator(ALLOCATOR_PROPERTIES cut) : m_cut(cut) {}
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so the counts are fixed and Release deletes nothing.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    // Kept before the cuts, so a test can check what the filter asked for apart from what it was
    // granted.
    m_asked = *request;
    *actual = *request;
    // A zero field in m_cut means grant as asked: {0, 47999, 0, 0} gives one byte less than the
    // 48000 requested and leaves count and alignment alone. The result is still S_OK, so the
    // caller learns of a short grant only by comparing actual with its request.
    if (m_cut.cBuffers > 0) actual->cBuffers = m_cut.cBuffers;
    if (m_cut.cbBuffer > 0) actual->cbBuffer = m_cut.cbBuffer;
    if (m_cut.cbAlign > 0) actual->cbAlign = m_cut.cbAlign;
    return S_OK;
  }
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* props) override {
    *props = m_asked;
    return S_OK;
  }
  STDMETHODIMP Commit() override { return S_OK; }
  STDMETHODIMP Decommit() override { return S_OK; }
  STDMETHODIMP GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_FAIL; }
  STDMETHODIMP ReleaseBuffer(IMediaSample*) override { return S_OK; }
  ALLOCATOR_PROPERTIES m_asked{};

 private:
  ALLOCATOR_PROPERTIES m_cut;
};

CMediaType AacType() {
  CMediaType type(&MEDIATYPE_Audio);
  type.SetSubtype(&MEDIASUBTYPE_RAW_AAC1);
  type.SetFormatType(&FORMAT_WaveFormatEx);
  return type;
}

// Copies the first `length` bytes of f as the format block: 18 is the whole structure, 16 leaves
// off cbSize, 14 loses wBitsPerSample too, and 0 attaches no block at all.
CMediaType PcmType(WAVEFORMATEX f, ULONG length = sizeof(WAVEFORMATEX)) {
  CMediaType type(&MEDIATYPE_Audio);
  type.SetSubtype(&MEDIASUBTYPE_PCM);
  type.SetFormatType(&FORMAT_WaveFormatEx);
  if (length > 0) type.SetFormat(reinterpret_cast<const BYTE*>(&f), length);
  return type;
}

// The fields agree with one another: 2 channels of 16 bits make 4 bytes a frame, and 48000 frames
// of 4 bytes make 192000 bytes a second.
constexpr WAVEFORMATEX kOut{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};

// Returns the first pin of the wanted direction, or null. The reference from Next passes to the
// caller, who must release it; pins of the other direction are released on the way.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted) {
  IEnumPins* pins = nullptr;
  filter->EnumPins(&pins);
  IPin* pin = nullptr;
  IPin* found = nullptr;
  while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    if (dir == wanted) {
      found = pin;
    } else {
      pin->Release();
    }
  }
  pins->Release();
  return found;
}

// Push source (AAC, `sourceBuffers` buffers) → audio decoder → a sink reporting `sink`'s class.
struct AmpGraph {
  IGraphBuilder* graph = nullptr;
  CTestPushSource* source = nullptr;
  CQzAmpFilter* amp = nullptr;
  CTestSink* sink = nullptr;
  HRESULT linkIn = E_FAIL, linkOut = E_FAIL;

  AmpGraph(CTestSink* sinkFilter, long sourceBuffers) : sink(sinkFilter) {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&graph));
    source = new CTestPushSource(AacType(), 2000, 4, 426667, sourceBuffers);
    HRESULT hr = S_OK;
    amp = new CQzAmpFilter(nullptr, &hr);
    // New filters start without a reference, so these are the struct's own; they keep the raw
    // pointers valid until the destructor, whatever the filter graph releases.
    for (CBaseFilter* f : std::initializer_list<CBaseFilter*>{source, amp, sink}) f->AddRef();
    graph->AddFilter(source, u"source");
    graph->AddFilter(amp, u"DARVOLT Audio Filter");
    graph->AddFilter(sink, u"sink");
    // The input is linked first because the output's buffer count comes from the input's
    // allocator.
    linkIn = Link(source, amp);
    linkOut = Link(amp, sink);
  }
  ~AmpGraph() {
    graph->Release();
    for (CBaseFilter* f : std::initializer_list<CBaseFilter*>{source, amp, sink}) f->Release();
  }
  HRESULT Link(IBaseFilter* from, IBaseFilter* to) {
    IPin* out = PinOf(from, PINDIR_OUTPUT);
    IPin* in = PinOf(to, PINDIR_INPUT);
    // ConnectDirect puts no other filter in between, and the null type leaves the pins to agree on
    // one. The result is returned unchecked, since a refusal is what some rows expect.
    HRESULT hr = graph->ConnectDirect(out, in, nullptr);
    out->Release();
    in->Release();
    return hr;
  }
};

}  // namespace

TEST(AmpConnection, OffersItsPinsAndInterface) {
  HRESULT hr = S_OK;
  auto* amp = new CQzAmpFilter(nullptr, &hr);
  amp->AddRef();
  EXPECT_EQ(hr, S_OK);
  CLSID clsid{};
  EXPECT_EQ(amp->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_QzAmpFilter);
  EXPECT_EQ(amp->GetPinCount(), 2);
  for (const char16_t* name : {u"In", u"Out"}) {
    IPin* pin = nullptr;
    ASSERT_EQ(amp->FindPin(name, &pin), S_OK);
    PIN_INFO info{};
    pin->QueryPinInfo(&info);
    EXPECT_EQ(std::u16string(info.achName), name);
    EXPECT_EQ(info.dir, name[0] == u'I' ? PINDIR_INPUT : PINDIR_OUTPUT);
    info.pFilter->Release();
    pin->Release();
  }
  IAudioDecFilter* control = nullptr;
  ASSERT_EQ(amp->QueryInterface(IID_IAudioDecFilter, reinterpret_cast<void**>(&control)), S_OK);
  EXPECT_EQ(static_cast<IAudioDecFilter*>(amp), control);
  control->Release();
  // Both arguments are null, so the refusal has to come before either is used.
  EXPECT_EQ(amp->DecideBufferSize(nullptr, nullptr), E_UNEXPECTED);  // nothing connected
  amp->Release();
}

TEST(AmpConnection, TakesAacAndGivesItsOneFormat) {
  HRESULT hr = S_OK;
  auto* amp = new CQzAmpFilter(nullptr, &hr);
  amp->AddRef();
  CMediaType video(&MEDIATYPE_Video);
  video.SetSubtype(&MEDIASUBTYPE_RAW_AAC1);
  CMediaType pcmIn = PcmType(kOut);
  // One half of the pair is wrong in each: audio with a PCM subtype, then the AAC subtype under
  // video.
  EXPECT_EQ(amp->CheckInputType(&pcmIn), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(amp->CheckInputType(&video), VFW_E_TYPE_NOT_ACCEPTED);
  CMediaType aac = AacType();
  aac.SetFormatType(&GUID_NULL);  // the format is not looked at
  EXPECT_EQ(amp->CheckInputType(&aac), S_OK);

  EXPECT_EQ(amp->SetMediaType(PINDIR_INPUT, &aac), S_OK);
  CMediaType offered;
  EXPECT_EQ(amp->GetMediaType(0, &offered), S_OK);
  EXPECT_EQ(amp->GetMediaType(1, &offered), VFW_S_NO_MORE_ITEMS);
  amp->GetMediaType(0, &offered);
  // Equality covers the format block's length and bytes too, so the offer must be all 18 bytes of
  // kOut.
  EXPECT_TRUE(offered == PcmType(kOut, 18));

  struct Row {
    CMediaType in, out;
    HRESULT expected;
    int line;
  };
  // Each copy departs from kOut in one field and keeps the rest, even the byte counts derived from
  // it, so a refusal can be laid to that field.
  WAVEFORMATEX mono = kOut, rate = kOut, bits = kOut;
  mono.nChannels = 1;
  rate.nSamplesPerSec = 44100;
  bits.wBitsPerSample = 8;
  CMediaType audioOther(&MEDIATYPE_Audio);
  audioOther.SetSubtype(&MEDIASUBTYPE_RAW_AAC1);
  const std::vector<Row> rows = {
      {aac, PcmType(kOut), S_OK, __LINE__},
      {aac, PcmType(kOut, 16), S_OK, __LINE__},  // without cbSize
      {aac, PcmType(mono), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {aac, PcmType(rate), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {aac, PcmType(bits), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {aac, PcmType(kOut, 14), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},  // cut short
      {aac, PcmType(kOut, 0), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},   // no block
      {aac, audioOther, S_OK, __LINE__},                            // other audio types as they are
      {aac, video, VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {video, PcmType(kOut), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
  };
  for (const Row& r : rows) EXPECT_EQ(amp->CheckTransform(&r.in, &r.out), r.expected) << "row at line " << r.line;
  amp->Release();
}

// The output connects to the DirectSound renderer, or to a filter whose
// class cannot be read; to nothing else. Its allocator has as many buffers
// as the input's, of 48000 bytes.
TEST(AmpConnection, ConnectsOnlyToTheDirectSoundRenderer) {
  struct Row {
    // The sink is destroyed with the AmpGraph that takes it, so a row can be run only once.
    CTestSink* sink;
    long sourceBuffers;
    bool connects;
    int line;
  };
  const std::vector<Row> rows = {
      {new CTestSink(CLSID_DSoundRender), 7, true, __LINE__},
      {new CTestSink(CLSID_DSoundRender), 1, true, __LINE__},
      {new CNamelessSink(), 3, true, __LINE__},
      {new CTestSink(CLSID_OtherRenderer), 3, false, __LINE__},
  };
  for (const Row& r : rows) {
    AmpGraph g(r.sink, r.sourceBuffers);
    EXPECT_EQ(g.linkIn, S_OK) << "row at line " << r.line;
    EXPECT_EQ(SUCCEEDED(g.linkOut), r.connects) << "row at line " << r.line;
    if (!r.connects) continue;
    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(static_cast<CBaseInputPin*>(g.sink->InputPin())->GetAllocator(&allocator), S_OK);
    ALLOCATOR_PROPERTIES props{};
    allocator->GetProperties(&props);
    allocator->Release();
    EXPECT_EQ(props.cBuffers, r.sourceBuffers) << "row at line " << r.line;
    EXPECT_EQ(props.cbBuffer, 48000) << "row at line " << r.line;

    // Short grants fail the connection's buffer decision.
    struct Cut {
      ALLOCATOR_PROPERTIES cut;
      HRESULT expected;
      int line;
    };
    // The uncut grant comes first and must pass, which pins the failure of the second on its
    // single missing byte.
    for (const Cut& c : std::vector<Cut>{{{0, 0, 0, 0}, S_OK, __LINE__},
                                         {{0, 47999, 0, 0}, E_FAIL, __LINE__}}) {
      CStingyAllocator stingy(c.cut);
      // Only the alignment is set; the filter has to fill in count and size and leave the 4 as it
      // is.
      ALLOCATOR_PROPERTIES request{0, 0, 4, 0};
      EXPECT_EQ(g.amp->DecideBufferSize(&stingy, &request), c.expected) << "cut at line " << c.line;
      EXPECT_EQ(stingy.m_asked.cbBuffer, 48000);
      EXPECT_EQ(stingy.m_asked.cbAlign, 4);
    }
    // With one buffer the cut would be 1 - 1 = 0, which the allocator reads as no cut at all.
    if (r.sourceBuffers > 1) {
      CStingyAllocator fewer({r.sourceBuffers - 1, 0, 0, 0});
      ALLOCATOR_PROPERTIES request{};
      EXPECT_EQ(g.amp->DecideBufferSize(&fewer, &request), E_FAIL) << "row at line " << r.line;
    }
    // Count and size are granted in full here; only the alignment falls short, 1 where 8 was
    // asked.
    CStingyAllocator looser({0, 0, 1, 0});
    ALLOCATOR_PROPERTIES aligned{0, 0, 8, 0};
    EXPECT_EQ(g.amp->DecideBufferSize(&looser, &aligned), E_FAIL) << "row at line " << r.line;
  }
}
