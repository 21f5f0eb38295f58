// MB/s and processor time of a stored stream demultiplexed through the whole
// filter (source in memory → splitter → null sinks on "Video" and "Audio", in
// a graph, from Run to EC_COMPLETE), and of `ffmpeg -i f.ts -map 0 -c copy
// -f null -` over the same file. "process_cpu_s" counts every thread of the
// process (demux, delivery, reader) or of ffmpeg, per iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "filter/mpeg_splitter_filter.h"
#include "jst_time.h"
#include "sample_stations.h"
#include "scratch_folder.h"
#include "stream_generator.h"
#include "streams.h"
#include "testreaders.h"

namespace {

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A renderer that takes every sample and keeps nothing.
class CNullSink;
class CNullSinkPin : public CBaseInputPin {
 public:
  CNullSinkPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
      : CBaseInputPin(u"Null sink pin", filter, lock, phr, u"In") {}
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    bytes += sample->GetActualDataLength();
    return S_OK;
  }
  STDMETHODIMP EndOfStream() override;
  LONGLONG bytes = 0;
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
  CNullSinkPin m_pin;
};

STDMETHODIMP CNullSinkPin::EndOfStream() {
  return static_cast<CNullSink*>(m_pFilter)->NotifyEvent(EC_COMPLETE, S_OK, 0);
}

// A minute of the sample broadcast, written once to a file for ffmpeg.
const std::vector<BYTE>& Stream(std::string* path = nullptr) {
  static std::vector<BYTE> bytes;
  static std::string file;
  if (bytes.empty()) {
    broadcast::StreamOptions options;
    options.durationSeconds = 60;
    options.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
    broadcast::GeneratedStream stream =
        broadcast::GenerateStream(broadcast::SampleStation(0, options.startTime), 0, options);
    bytes.assign(stream.bytes.begin(), stream.bytes.end());
    static const ScratchFolder folder("pelko-bench-splitter-filter");
    file = folder.Native("stream.ts");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (path != nullptr) *path = file;
  return bytes;
}

IPin* PinNamed(IBaseFilter* filter, const char16_t* name) {
  IPin* pin = nullptr;
  filter->FindPin(name, &pin);
  return pin;
}

// One pass of the whole stream; false when the graph would not build or end.
bool DemuxOnce(const std::vector<BYTE>& bytes) {
  IGraphBuilder* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph)))) {
    return false;
  }
  HRESULT hr = S_OK;
  auto* source = new CTestFileSource(&hr);
  source->SetData(bytes, MEDIASUBTYPE_MPEG2_TRANSPORT);
  auto* splitter = static_cast<CMpegSplitterFilter*>(CMpegSplitterFilter::CreateInstance(nullptr, &hr));
  auto* video = new CNullSink;
  auto* audio = new CNullSink;
  graph->AddFilter(source, u"Source");
  graph->AddFilter(splitter, u"DARVOLT 1SEG Splitter");
  graph->AddFilter(video, u"Video");
  graph->AddFilter(audio, u"Audio");
  splitter->SetStreamMode(FALSE, 0, 0);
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
  if (ok && SUCCEEDED(control->Run())) {
    long code = 0;
    ok = SUCCEEDED(events->WaitForCompletion(60000, &code)) && code == EC_COMPLETE;
  }
  control->Stop();
  // Drain what the splitter said, freeing it as the player does.
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (SUCCEEDED(events->GetEvent(&code, &p1, &p2, 0))) {
    events->FreeEventParams(code, p1, p2);
    if (code == 0x8183 || code == 0x8207) {
      SysFreeString(reinterpret_cast<BSTR>(p1));
      SysFreeString(reinterpret_cast<BSTR>(p2));
    }
  }
  events->Release();
  control->Release();
  graph->Release();
  return ok;
}

void BM_SplitterFilterStoredStream(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const std::vector<BYTE>& bytes = Stream();
  double cpu = CpuSeconds(RUSAGE_SELF);
  for (auto _ : state) {
    if (!DemuxOnce(bytes)) {
      state.SkipWithError("the graph did not run to its end");
      break;
    }
  }
  state.counters["process_cpu_s"] =
      benchmark::Counter((CpuSeconds(RUSAGE_SELF) - cpu) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  CoUninitialize();
}
BENCHMARK(BM_SplitterFilterStoredStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: ffmpeg's stream copy of the same file (process start included).
void BM_FfmpegStreamCopy(benchmark::State& state) {
  std::string path;
  const std::vector<BYTE>& bytes = Stream(&path);
  const std::string command = "ffmpeg -v error -i " + path + " -map 0 -c copy -f null - 2>/dev/null";
  double cpu = CpuSeconds(RUSAGE_CHILDREN);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg did not run");
      break;
    }
  }
  state.counters["process_cpu_s"] =
      benchmark::Counter((CpuSeconds(RUSAGE_CHILDREN) - cpu) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_FfmpegStreamCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
