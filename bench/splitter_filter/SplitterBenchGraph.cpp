/*
 * Builds a filter graph of a source, the splitter and two sinks that discard their input, runs it
 * and takes it down again. Connections go from the source downwards, since the splitter's outputs
 * are looked up only after its input is connected. A stored run ends when the sinks' end-of-stream
 * notices lead to EC_COMPLETE, a live run when its time is up. Both then stop the graph and empty
 * the event queue before the interfaces are released.
 */
#include "SplitterBenchGraph.h"

#include "filter/mpeg_splitter_filter.h"
#include "kernel/clock.h"

namespace {

// A renderer that takes every sample and keeps nothing.
class CNullSinkPin : public CBaseInputPin {
 public:
  CNullSinkPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
      : CBaseInputPin(u"Null sink pin", filter, lock, phr, u"In") {}
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  // Returns without waiting for the sample's time or keeping a reference, so the sink does not
  // slow delivery. CheckStreaming turns samples away while the pin is stopped or flushing.
  STDMETHODIMP Receive(IMediaSample*) override { return CheckStreaming(); }
  // The wait for a stored stream's completion depends on this notice.
  STDMETHODIMP EndOfStream() override { return m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, 0); }
};

class CNullSink : public CBaseFilter {
 public:
  CNullSink() : CBaseFilter(u"Null sink", nullptr, &m_lock, GUID_NULL), m_pin(this, &m_lock, &m_hr) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  IPin* InputPin() { return &m_pin; }

 private:
  CCritSec m_lock;
  HRESULT m_hr = S_OK;
  // Declared after the lock and the result, because its constructor is given pointers to both and
  // members are built in this order.
  CNullSinkPin m_pin;
};

// The caller owns the reference returned, unlike CNullSink::InputPin, which lends its pointer.
// Null means no pin has that name.
IPin* PinNamed(IBaseFilter* filter, const char16_t* name) {
  IPin* pin = nullptr;
  filter->FindPin(name, &pin);
  return pin;
}

// Frees one event's parameters, the splitter's two strings included.
void FreeEvent(IMediaEventEx* events, long code, LONG_PTR p1, LONG_PTR p2) {
  events->FreeEventParams(code, p1, p2);
  if (code == 0x8183 || code == 0x8207) {
    SysFreeString(reinterpret_cast<BSTR>(p1));
    SysFreeString(reinterpret_cast<BSTR>(p2));
  }
}

}  // namespace

bool RunSplitterToNullSinks(IBaseFilter* source, bool live, int liveSeconds, DWORD patienceMs) {
  IGraphBuilder* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph)))) {
    return false;
  }
  HRESULT hr = S_OK;
  // The filters are held here by plain pointers only. AddFilter takes the references, so they must
  // not be used after the graph is released.
  auto* splitter = static_cast<CMpegSplitterFilter*>(CMpegSplitterFilter::CreateInstance(nullptr, &hr));
  auto* video = new CNullSink;
  auto* audio = new CNullSink;
  graph->AddFilter(source, u"Source");
  graph->AddFilter(splitter, u"DARVOLT 1SEG Splitter");
  graph->AddFilter(video, u"Video");
  graph->AddFilter(audio, u"Audio");
  splitter->SetStreamMode(live ? TRUE : FALSE, 0, 0);
  IPin* out = nullptr;
  IEnumPins* pins = nullptr;
  source->EnumPins(&pins);
  pins->Next(1, &out, nullptr);
  pins->Release();
  IPin* input = PinNamed(splitter, u"Input");
  bool ok = SUCCEEDED(graph->ConnectDirect(out, input, nullptr));
  out->Release();
  input->Release();
  IPin* videoOut = ok ? PinNamed(splitter, u"Video") : nullptr;
  IPin* audioOut = ok ? PinNamed(splitter, u"Audio") : nullptr;
  ok = ok && videoOut != nullptr && audioOut != nullptr &&
       SUCCEEDED(graph->ConnectDirect(videoOut, video->InputPin(), nullptr)) &&
       SUCCEEDED(graph->ConnectDirect(audioOut, audio->InputPin(), nullptr));
  if (videoOut != nullptr) videoOut->Release();
  if (audioOut != nullptr) audioOut->Release();

  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  if (ok && SUCCEEDED(control->Run())) {
    if (live) {
      // With liveSeconds at 3 the end lies 3000 ms ahead. GetEvent may wait 500 ms, so the loop
      // can overrun by about that much.
      const uint64_t end = PelkoNow() + static_cast<uint64_t>(liveSeconds) * 1000;
      while (PelkoNow() < end) {
        if (SUCCEEDED(events->GetEvent(&code, &p1, &p2, 500))) FreeEvent(events, code, p1, p2);
      }
    } else {
      // The wait can also succeed with an abort code, so the code is checked as well.
      ok = SUCCEEDED(events->WaitForCompletion(patienceMs, &code)) && code == EC_COMPLETE;
    }
  } else {
    ok = false;
  }
  control->Stop();
  while (SUCCEEDED(events->GetEvent(&code, &p1, &p2, 0))) FreeEvent(events, code, p1, p2);
  events->Release();
  control->Release();
  graph->Release();
  return ok;
}
