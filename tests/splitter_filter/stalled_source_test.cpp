// A source of the live length that stops after a few packets, connected
// with the splitter in stored mode (its mode until the player sets live)
// and in live mode: the connect ends either way.
#include "kernel/clock.h"
#include "parse/input_patience.h"
#include "splitter_test_support.h"

namespace {

class StalledSourceTest : public SplitterGraphTest {
 protected:
  // The first `count` packets of the stream that are not audio or video:
  // tables and captions, enough to probe, nothing to detect streams by.
  static ByteVector TablesOnly(const GeneratedTs& ts, size_t count) {
    const int video = std::stoi(ts.truth.Get("stream.video.pid"), nullptr, 16);
    const int audio = std::stoi(ts.truth.Get("stream.audio.pid"), nullptr, 16);
    ByteVector out;
    for (size_t at = 0; at + 188 <= ts.bytes.size() && out.size() < count * 188; at += 188) {
      const int pid = ((ts.bytes[at + 1] & 0x1F) << 8) | ts.bytes[at + 2];
      if (pid != video && pid != audio) out.insert(out.end(), ts.bytes.begin() + at, ts.bytes.begin() + at + 188);
    }
    return out;
  }

  // Connects a live-length source over `bytes` (all there at once) to the
  // splitter's input; the connect's result and how long it took.
  HRESULT Connect(const ByteVector& bytes, bool live, uint64_t* ms) {
    HRESULT hr = S_OK;
    auto* source = new CLiveTsSource(bytes, 1000000000, &hr);
    splitter_ = static_cast<CMpegSplitterFilter*>(CMpegSplitterFilter::CreateInstance(nullptr, &hr));
    for (IBaseFilter* filter : {static_cast<IBaseFilter*>(source), static_cast<IBaseFilter*>(splitter_)}) {
      filter->AddRef();
      held_.push_back(filter);
    }
    graph_->AddFilter(source, u"Source");
    graph_->AddFilter(splitter_, u"DARVOLT 1SEG Splitter");
    splitter_->SetStreamMode(live, live ? 1 : 0, 0);
    while (source->Stream().Available() < static_cast<LONGLONG>(bytes.size())) Sleep(1);
    IEnumPins* pins = nullptr;
    IPin* out = nullptr;
    source->EnumPins(&pins);
    pins->Next(1, &out, nullptr);
    pins->Release();
    IPin* input = SplitterPin(u"Input");
    const uint64_t start = PelkoNow();
    const HRESULT connected = graph_->ConnectDirect(out, input, nullptr);
    *ms = PelkoNow() - start;
    out->Release();
    input->Release();
    return connected;
  }
};

TEST_F(StalledSourceTest, StoredModeGivesUpWithATimeOutAfterItsPatience) {
  uint64_t ms = 0;
  EXPECT_EQ(Connect(TablesOnly(Generated("live", 5), 25), false, &ms), VFW_E_TIMEOUT);
  EXPECT_GE(ms, CInputPatience::kPatienceMs);
  EXPECT_LT(ms, kPatienceMs);
}

TEST_F(StalledSourceTest, LiveModeConnectsAtOnceAndAwaitsTheBroadcastLater) {
  uint64_t ms = 0;
  EXPECT_EQ(Connect(TablesOnly(Generated("live", 5), 25), true, &ms), S_OK);
  EXPECT_LT(ms, CInputPatience::kPatienceMs);
}

}  // namespace
