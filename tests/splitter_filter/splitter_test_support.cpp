/*
 * Makes broadcast streams with a copy on disk, plays them through a real filter graph and returns
 * what ffmpeg and ffprobe read in the same bytes. A stored or live source goes to `Build`, which
 * connects it to the splitter and two recording sinks; the test then runs the graph and compares
 * the records. `CollectEvents` moves events from the graph into `collected_`, driven by
 * `WaitForComplete` or called directly, and `EventsOf` searches only that store. The live source
 * releases its bytes by the clock, with one lock over its position and freeze point.
 */
#include "splitter_test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "jst_time.h"
#include "kernel/clock.h"
#include "parse/splitter_events.h"
#include "sample_stations.h"
#include "scratch_folder.h"
#include "stream_generator.h"

namespace {

// The exit status is not reported: a command that fails to start or prints nothing yields an empty
// string, so callers must check for emptiness where it matters.
std::string RunCommand(const std::string& command, bool binary = false) {
  std::string out;
  FILE* pipe = popen(command.c_str(), binary ? "r" : "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Each csv line is a time stamp and a size: "126000,512" becomes pts 126000 and size 512.
std::vector<ProbedPacket> FfprobePackets(const std::string& path, const char* stream) {
  std::string text = RunCommand("ffprobe -v error -select_streams " + std::string(stream) +
                                " -show_entries packet=pts,size -of csv=p=0 '" + path + "'");
  std::vector<ProbedPacket> packets;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t comma = line.find(',');
    // A packet without a time stamp is listed as "N/A", on which stoll would throw; such packets
    // are left out of the list and so out of its count.
    if (comma == std::string::npos || line.compare(0, 3, "N/A") == 0) continue;
    packets.push_back({std::stoll(line.substr(0, comma)), std::stoul(line.substr(comma + 1))});
  }
  return packets;
}

// The streams' files, for ffmpeg and ffprobe, in a folder of this run's own.
const ScratchFolder& StreamFolder() {
  // Made on first use and kept until the program ends, since the cached streams hold paths into
  // this folder across tests.
  static const ScratchFolder folder("pelko-splitter-filter");
  return folder;
}

}  // namespace

// The name alone is the cache key: a second call with the same name but other seconds or another
// tweak gets the first stream. The returned reference stays valid as the cache grows, because a
// std::map does not move its elements.
const GeneratedTs& Generated(const std::string& name, int seconds, void (*tweak)(broadcast::StreamOptions&)) {
  static std::map<std::string, GeneratedTs> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  broadcast::StreamOptions options;
  options.durationSeconds = seconds;
  options.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
  // Applied last, so a tweak can override the duration and the start time; the station below is
  // then built from the tweaked start.
  if (tweak != nullptr) tweak(options);
  broadcast::GeneratedStream stream =
      broadcast::GenerateStream(broadcast::SampleStation(0, options.startTime), 0, options);
  GeneratedTs& ts = cache[name];
  ts.bytes.assign(stream.bytes.begin(), stream.bytes.end());
  ts.truth = stream.truth;
  ts.path = StreamFolder().Native(name + ".ts");
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // caller hands its path to ffmpeg.
  std::ofstream(ts.path, std::ios::binary).write(reinterpret_cast<const char*>(ts.bytes.data()), ts.bytes.size());
  return ts;
}

ByteVector FfmpegAudioBytes(const std::string& path) {
  std::string out = RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a -c copy -f data -", true);
  return ByteVector(out.begin(), out.end());
}

std::vector<ProbedPacket> FfprobeVideo(const std::string& path) { return FfprobePackets(path, "v:0"); }
std::vector<ProbedPacket> FfprobeAudio(const std::string& path) { return FfprobePackets(path, "a:0"); }

// Takes two digits per byte; an odd last digit is dropped, so "1b24f" gives 1B 24. Characters that
// are not hex digits make stoi throw.
ByteVector FromHex(const std::string& hex) {
  ByteVector bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The sample must be 4 to 8 bytes shorter than ffprobe's unit: for a unit of 1000 bytes, 992 to
// 996 pass.
void ExpectOneAccessUnit(const RecordedSample& sample, const ProbedPacket& unit, size_t index) {
  EXPECT_GE(sample.bytes.size() + 8, unit.size) << "access unit " << index;
  EXPECT_LE(sample.bytes.size() + 4, unit.size) << "access unit " << index;
}

// ------------------------------------------------------------ live source

CLiveTsStream::CLiveTsStream(ByteVector bytes, LONGLONG bytesPerSecond)
    : m_bytes(std::move(bytes)), m_rate(bytesPerSecond), m_startMs(PelkoNow()) {}

// At 50000 bytes per second, 200 ms after construction 10000 bytes have arrived. The result never
// exceeds the buffer's size, and a freeze point overrides the clock.
LONGLONG CLiveTsStream::Available() {
  CAutoLock lock(&m_lock);
  if (m_frozenAt >= 0) return m_frozenAt;
  LONGLONG arrived = static_cast<LONGLONG>(PelkoNow() - m_startMs) * m_rate / 1000;
  return std::min<LONGLONG>(arrived, static_cast<LONGLONG>(m_bytes.size()));
}

// Freezing again changes nothing, since `Available` then returns the point already held.
void CLiveTsStream::Freeze() {
  LONGLONG now = Available();
  CAutoLock lock(&m_lock);
  m_frozenAt = now;
}

// A position beyond what has arrived is accepted; it is `Read` that refuses until the bytes are
// there.
HRESULT CLiveTsStream::SetPointer(LONGLONG position) {
  if (position < 0) return E_INVALIDARG;
  CAutoLock lock(&m_lock);
  m_position = position;
  return S_OK;
}

HRESULT CLiveTsStream::Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) {
  LONGLONG available = Available();
  CAutoLock lock(&m_lock);
  // All or nothing: with 1000 bytes available, 188 bytes from position 900 would end at 1088 and
  // are refused. The position stays put, so the same read can be repeated later. As `Available` is
  // capped at the buffer's size, this check also bounds the copy below.
  if (m_position + static_cast<LONGLONG>(bytesToRead) > available) {
    *bytesRead = 0;
    return S_FALSE;
  }
  std::memcpy(buffer, m_bytes.data() + m_position, bytesToRead);
  m_position += bytesToRead;
  *bytesRead = bytesToRead;
  return S_OK;
}

// The total is the largest LONGLONG, which marks the stream as endless; only `available` tells how
// much can be read now.
LONGLONG CLiveTsStream::Size(LONGLONG* available) {
  if (available != nullptr) *available = Available();
  return 0x7FFFFFFFFFFFFFFFLL;
}

CLiveTsSource::CLiveTsSource(ByteVector bytes, LONGLONG bytesPerSecond, HRESULT* phr)
    : CAsyncReader(u"Live TS source", nullptr, &m_stream, phr, GUID_NULL), m_stream(std::move(bytes), bytesPerSecond) {
  m_mt.SetType(&MEDIATYPE_Stream);
  m_mt.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
}

STDMETHODIMP CLiveTsSource::GetState(DWORD msTimeout, FILTER_STATE* state) {
  HRESULT hr = CAsyncReader::GetState(msTimeout, state);
  // Tells the graph that a paused live source delivers no data, so that pausing does not wait for
  // the sinks to receive a first sample.
  if (SUCCEEDED(hr) && *state == State_Paused) return VFW_S_CANT_CUE;
  return hr;
}

// ------------------------------------------------------------ events

CaptionEvent DecodeCaption(const SplitterEvent& event) {
  // Layout of the second parameter: 8 bytes of start time, a 2-byte length n, then n bytes of
  // units. With n = 30 the units are bytes 10 to 39; whatever follows counts only in `byteLength`.
  // Data under 10 bytes leaves start 0 and no units, and an n that overruns the data leaves the
  // units empty.
  CaptionEvent caption{};
  const ByteVector& b = event.param2;
  caption.byteLength = b.size();
  if (b.size() < 10) return caption;
  std::memcpy(&caption.start, b.data(), 8);
  WORD n = 0;
  std::memcpy(&n, b.data() + 8, 2);
  if (b.size() >= 10u + n) caption.units.assign(b.begin() + 10, b.begin() + 10 + n);
  return caption;
}

// ------------------------------------------------------------ graph

void SplitterGraphTest::SetUp() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // If this fails the interface pointers stay null; TearDown still runs, hence its null checks.
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph_)),
            S_OK);
  graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  graph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events_));
  graph_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking_));
}

void SplitterGraphTest::TearDown() {
  if (control_ != nullptr) control_->Stop();
  // Drains what is still queued so that the strings the events carry are freed while the graph
  // exists.
  CollectEvents(0);
  for (IBaseFilter* filter : held_) filter->Release();
  held_.clear();
  if (seeking_ != nullptr) seeking_->Release();
  if (events_ != nullptr) events_->Release();
  if (control_ != nullptr) control_->Release();
  if (graph_ != nullptr) {
    // The graph goes last; a count other than 0 means that some test or filter still holds a
    // reference to it.
    EXPECT_EQ(graph_->Release(), 0u);
  }
  seeking_ = nullptr;
  events_ = nullptr;
  control_ = nullptr;
  graph_ = nullptr;
  splitter_ = nullptr;
  videoSink_ = audioSink_ = nullptr;
  collected_.clear();
  completed_ = false;
  CoUninitialize();
}

void SplitterGraphTest::Build(IBaseFilter* source, bool live, CMpegSplitterFilter* splitter) {
  HRESULT hr = S_OK;
  if (splitter == nullptr)
    splitter = static_cast<CMpegSplitterFilter*>(CMpegSplitterFilter::CreateInstance(nullptr, &hr));
  ASSERT_NE(splitter, nullptr);
  splitter_ = splitter;
  videoSink_ = new CTestSink(GUID_NULL, MEDIATYPE_Video);
  audioSink_ = new CTestSink(GUID_NULL, MEDIATYPE_Audio);
  for (IBaseFilter* filter : {source, static_cast<IBaseFilter*>(splitter_), static_cast<IBaseFilter*>(videoSink_),
                              static_cast<IBaseFilter*>(audioSink_)}) {
    // The fixture's own reference keeps the raw pointers in `splitter_` and the sinks usable until
    // TearDown, whatever the graph does with its filters.
    filter->AddRef();
    held_.push_back(filter);
  }
  ASSERT_EQ(graph_->AddFilter(source, u"Source"), S_OK);
  ASSERT_EQ(graph_->AddFilter(splitter_, u"DARVOLT 1SEG Splitter"), S_OK);
  ASSERT_EQ(graph_->AddFilter(videoSink_, u"Video sink"), S_OK);
  ASSERT_EQ(graph_->AddFilter(audioSink_, u"Audio sink"), S_OK);
  // Must precede the connection of the input: in stored mode that connection waits for enough
  // stream and can time out, in live mode it returns at once.
  ASSERT_EQ(splitter_->SetStreamMode(live, live ? 1 : 0, 0), S_OK);

  IPin* out = nullptr;
  IEnumPins* pins = nullptr;
  ASSERT_EQ(source->EnumPins(&pins), S_OK);
  // Takes the first pin the source lists, so a source passed in must list its output first.
  ASSERT_EQ(pins->Next(1, &out, nullptr), S_OK);
  pins->Release();
  IPin* input = SplitterPin(u"Input");
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(graph_->ConnectDirect(out, input, nullptr), S_OK);
  out->Release();
  input->Release();

  IPin* video = SplitterPin(u"Video");
  IPin* audio = SplitterPin(u"Audio");
  ASSERT_NE(video, nullptr);
  ASSERT_NE(audio, nullptr);
  ASSERT_EQ(graph_->ConnectDirect(video, videoSink_->InputPin(), nullptr), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(audio, audioSink_->InputPin(), nullptr), S_OK);
  video->Release();
  audio->Release();
}

// The caller owns a reference to the returned pin and must release it; `splitter_` must be set
// before the call.
IPin* SplitterGraphTest::SplitterPin(const char16_t* name) {
  IPin* pin = nullptr;
  if (FAILED(splitter_->FindPin(name, &pin))) return nullptr;
  return pin;
}

// Waits shrink towards one deadline: with 50 ms, an event after 20 ms leaves 30 for the next. With
// 0, or once the deadline has passed, it still takes everything already queued and stops when
// GetEvent fails.
void SplitterGraphTest::CollectEvents(DWORD ms) {
  if (events_ == nullptr) return;
  uint64_t deadline = PelkoNow() + ms;
  for (;;) {
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    uint64_t now = PelkoNow();
    long wait = now >= deadline ? 0 : static_cast<long>(deadline - now);
    if (FAILED(events_->GetEvent(&code, &p1, &p2, wait))) return;
    SplitterEvent event{code, {}, {}};
    // Only these codes carry strings; the parameters of others may be plain numbers and must not
    // be read as pointers, so their copies stay empty.
    if (code == EC_OLE_EVENT || code == EC_EPG_EVENT || code == EC_BROADCAST_TIME) {
      for (auto [param, out] : {std::pair{p1, &event.param1}, std::pair{p2, &event.param2}}) {
        if (param == 0) continue;
        BSTR text = reinterpret_cast<BSTR>(param);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
        // Copied by byte length, because the strings carry binary data that may contain zeros, and
        // before the originals are freed below.
        out->assign(bytes, bytes + SysStringByteLen(text));
      }
    }
    if (code == EC_COMPLETE) completed_ = true;
    collected_.push_back(std::move(event));
    // For the standard EC_OLE_EVENT this already frees both strings, which is why that code is
    // missing from the condition below.
    events_->FreeEventParams(code, p1, p2);
    // The graph does not know the splitter's private codes: their strings
    // are the receiver's to free.
    if (code == EC_EPG_EVENT || code == EC_BROADCAST_TIME) {
      SysFreeString(reinterpret_cast<BSTR>(p1));
      SysFreeString(reinterpret_cast<BSTR>(p2));
    }
  }
}

std::vector<SplitterEvent> SplitterGraphTest::EventsOf(long code) {
  std::vector<SplitterEvent> out;
  for (const SplitterEvent& e : collected_) {
    if (e.code == code) out.push_back(e);
  }
  return out;
}

bool SplitterGraphTest::WaitForComplete(DWORD ms) {
  // `completed_` stays set once seen, so a test that runs the graph again must clear it first or
  // this returns at once.
  uint64_t deadline = PelkoNow() + ms;
  while (!completed_ && PelkoNow() < deadline) CollectEvents(50);
  return completed_;
}

// Preroll samples only prepare the decoder for a seek target; without them the result is what
// would be shown or heard.
std::vector<RecordedSample> SplitterGraphTest::Payload(CTestSink* sink, bool skipPreroll) {
  std::vector<RecordedSample> out;
  for (RecordedSample& s : sink->Samples()) {
    if (skipPreroll && s.preroll) continue;
    out.push_back(std::move(s));
  }
  return out;
}
