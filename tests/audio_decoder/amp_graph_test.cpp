// The player's sound road end to end: a recording (file) → source filter →
// splitter → audio decoder → DirectSound renderer, whose capture (a WAV
// file) is read back by ffprobe and compared with faad's PCM of the same
// sound; the simulated tuner (live) the same way, run straight from stopped
// as the player runs it, with the video decoder and the Video Renderer
// drawing its pictures; and stop and seek while sound flows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "CQzAmpFilter.h"
#include "Darv_1Seg.h"
#include "IQuarn.h"
#include "ITunerSource.h"
#include "TffDecoderVideo.h"
#include "audio_oracles.h"
#include "device/tuner_control.h"
#include "dshow/renderhooks.h"
#include "filter/splitter_interfaces.h"
#include "kernel/clock.h"
#include "scratch_folder.h"
#include "testsink.h"

namespace {

constexpr int kStationKHz = 557143;  // UHF 27 of the sample broadcast
constexpr long kPatienceMs = 60000;
constexpr size_t kFrameSamples = 4096;  // one decoded frame, interleaved stereo
constexpr double kClockSpeed = 2;  // the graph plays twice as fast, in silence

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

std::string Capture(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  return text;
}

struct Drawn {
  REFERENCE_TIME sampleStart, drawnAt, dueAt;
};
std::mutex g_drawnLock;
std::vector<Drawn> g_drawn;

void RecordDrawn(const PelkoDrawnFrame& frame, void*) {
  std::lock_guard<std::mutex> guard(g_drawnLock);
  g_drawn.push_back({frame.sampleStart, frame.drawnAt, frame.dueAt});
}

IPin* PinNamed(IBaseFilter* filter, const char16_t* name) {
  IPin* pin = nullptr;
  filter->FindPin(name, &pin);
  return pin;
}

IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION wanted) {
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

// The captured PCM after its leading silence is faad's, sample for sample
// within one step, to its end (within one frame). The broadcast's sound
// repeats itself, so every place where it could start is tried.
void ExpectSameSound(const Pcm& captured, const Pcm& faad, size_t skipFrames) {
  size_t first = 0;
  while (first < captured.size() && captured[first] == 0) ++first;
  first += skipFrames * kFrameSamples;
  ASSERT_GT(captured.size(), first + kFrameSamples);
  const size_t wanted = captured.size() - first;
  size_t bestLength = 0;
  for (size_t at = 0; at + kFrameSamples <= faad.size(); at += 2) {
    const size_t length = std::min(wanted, faad.size() - at);
    size_t i = 0;
    while (i < length && std::abs(int(captured[first + i]) - int(faad[at + i])) <= 1) ++i;
    bestLength = std::max(bestLength, i);
    if (i == length) break;
  }
  // All of it, unless faad's sound ends first (within one frame).
  EXPECT_GE(bestLength + kFrameSamples, wanted) << "only " << bestLength << " of " << wanted
                                                << " samples are faad's";
}

// The audio decoder, keeping a copy of every input sample's bytes.
class CTappedAmpFilter : public CQzAmpFilter {
 public:
  explicit CTappedAmpFilter(HRESULT* phr) : CQzAmpFilter(nullptr, phr) {}
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE* data = nullptr;
    if (SUCCEEDED(in->GetPointer(&data)) && data != nullptr) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_input.insert(m_input.end(), data, data + in->GetActualDataLength());
    }
    return CQzAmpFilter::Transform(in, out);
  }
  Bytes Input() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_input;
  }

 private:
  std::mutex m_lock;
  Bytes m_input;
};

class AmpGraphTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
    ASSERT_EQ(Regsvr32("/s", PELKO_SPLITTER_MODULE), 0);
  }
  static void TearDownTestSuite() {
    Regsvr32("/s /u", SOURCE_FILTER_MODULE);
    Regsvr32("/s /u", PELKO_SPLITTER_MODULE);
  }
  void SetUp() override {
    setenv("PELKO_AUDIO", "null", 1);
    PelkoSetClockSpeed(kClockSpeed);
    PelkoTunerSetPresence(true, false);
    PelkoTunerSetFaults({});
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    PelkoTunerReloadBroadcast();
    ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&m_graph));
    ASSERT_NE(m_graph, nullptr);
    m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_events));
    m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_seeking));
  }
  void TearDown() override {
    if (m_control != nullptr) m_control->Stop();
    if (m_amp != nullptr) m_amp->Release();
    if (m_tuner != nullptr) {
      m_tuner->Stop();
      m_tuner->Release();
    }
    for (IUnknown* p : std::initializer_list<IUnknown*>{m_seeking, m_events, m_control}) {
      if (p != nullptr) p->Release();
    }
    for (IBaseFilter* f : m_filters) f->Release();
    if (m_graph != nullptr) m_graph->Release();
    DMB_CloseDevice(nullptr, 0);
    PelkoSetClockSpeed(1);
    unsetenv("PELKO_AUDIO");
  }

  IBaseFilter* Add(IBaseFilter* filter, const char16_t* name) {
    EXPECT_NE(filter, nullptr);
    if (filter == nullptr) return nullptr;
    m_filters.push_back(filter);
    EXPECT_EQ(m_graph->AddFilter(filter, name), S_OK);
    return filter;
  }
  static IBaseFilter* Create(REFCLSID clsid) {
    IBaseFilter* filter = nullptr;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return filter;
  }
  void Connect(IPin* out, IPin* in) {
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(m_graph->ConnectDirect(out, in, nullptr), S_OK);
    out->Release();
    in->Release();
  }

  // Source → splitter → (video sink, audio decoder → renderer capturing into `wav`), as the player builds it.
  // With `pictures` the video decoder and the Video Renderer take the video sink's place.
  void Build(bool live, const std::u16string& file, const std::string& wav, bool pictures = false) {
    IBaseFilter* source = Add(Create(CLSID_TunerSource), u"Source");
    ASSERT_NE(source, nullptr);
    source->QueryInterface(IID_ITunerSource, reinterpret_cast<void**>(&m_tuner));
    if (live) {
      ASSERT_EQ(m_tuner->Tune(nullptr, kStationKHz, 0), S_OK);
    } else {
      ASSERT_EQ(m_tuner->SetSource(TUNER_SOURCE_FILE, 0), S_OK);
      IFileSourceFilter* loader = nullptr;
      ASSERT_EQ(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&loader)), S_OK);
      EXPECT_EQ(loader->Load(file.c_str(), nullptr), S_OK);
      loader->Release();
    }
    IBaseFilter* splitter = Add(Create(CLSID_OneSegSplitter), u"DARVOLT 1SEG Splitter");
    ASSERT_NE(splitter, nullptr);
    ISplitterControl* control = nullptr;
    ASSERT_EQ(splitter->QueryInterface(IID_ISplitterControl, reinterpret_cast<void**>(&control)), S_OK);
    EXPECT_EQ(control->SetStreamMode(live, live ? 1 : 0, 0), S_OK);
    control->Release();
    HRESULT hr = S_OK;
    auto* amp = new CTappedAmpFilter(&hr);
    amp->AddRef();
    m_ampFilter = amp;
    Add(amp, u"DARVOLT Audio Filter");
    amp->QueryInterface(IID_IAudioDecFilter, reinterpret_cast<void**>(&m_amp));
    m_renderer = Add(Create(CLSID_DSoundRender), u"Default DirectSound Device");
    Connect(FirstPin(source, PINDIR_OUTPUT), PinNamed(splitter, u"Input"));
    if (pictures) {
      auto* decoder = new TffDecoderVideo(u"TQuarnDecoder", u"DARVOLT Video Filter", nullptr, &hr, 0x101);
      decoder->AddRef();
      decoder->SetMarginMode(0);
      Add(decoder, u"DARVOLT Video Filter");
      IBaseFilter* videoRenderer = Add(Create(CLSID_VideoRenderer), u"Video Renderer");
      Connect(PinNamed(splitter, u"Video"), FirstPin(decoder, PINDIR_INPUT));
      Connect(FirstPin(decoder, PINDIR_OUTPUT), FirstPin(videoRenderer, PINDIR_INPUT));
      IQuarn* quarn = nullptr;
      ASSERT_EQ(decoder->QueryInterface(IID_IQuarn, reinterpret_cast<void**>(&quarn)), S_OK);
      EXPECT_EQ(quarn->CreateOverlay(), S_OK);
      quarn->Release();
    } else {
      auto* videoSink = new CTestSink(GUID_NULL, MEDIATYPE_Video);
      videoSink->AddRef();
      Add(videoSink, u"Video sink");
      IPin* videoIn = videoSink->InputPin();
      videoIn->AddRef();
      Connect(PinNamed(splitter, u"Video"), videoIn);
    }
    Connect(PinNamed(splitter, u"Audio"), PinNamed(amp, u"In"));
    Connect(PinNamed(amp, u"Out"), FirstPin(m_renderer, PINDIR_INPUT));
    ASSERT_TRUE(PelkoCaptureAudio(m_renderer, wav.c_str()));
    m_amp->SetGain(1);
    m_amp->SetChannelMode(0);
  }

  void PlayLive(double speed);

  bool WaitForComplete(long ms) {
    for (;;) {
      long code = 0;
      LONG_PTR p1 = 0, p2 = 0;
      if (FAILED(m_events->GetEvent(&code, &p1, &p2, ms))) return false;
      m_events->FreeEventParams(code, p1, p2);
      if (code == EC_COMPLETE) return true;
    }
  }

  // The capture as ffprobe reads it, then its PCM.
  Pcm FinishCapture(const std::string& wav) {
    PelkoCaptureAudio(m_renderer, nullptr);
    EXPECT_EQ(Capture("ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 " + wav),
              "48000,2,16\n");
    std::ifstream in(wav, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 44u);
    return bytes.size() > 44 ? ToPcm(bytes.data() + 44, bytes.size() - 44) : Pcm();
  }

  ScratchFolder m_folder{"pelko-amp-graph"};
  IGraphBuilder* m_graph = nullptr;
  IMediaControl* m_control = nullptr;
  IMediaEventEx* m_events = nullptr;
  IMediaSeeking* m_seeking = nullptr;
  ITunerSource* m_tuner = nullptr;
  IAudioDecFilter* m_amp = nullptr;
  CTappedAmpFilter* m_ampFilter = nullptr;
  IBaseFilter* m_renderer = nullptr;
  std::vector<IBaseFilter*> m_filters;
};

}  // namespace

// Live, run straight from stopped as the player runs it: the first sound
// comes well over a second after the run began, stamped 0. The renderer's
// clock waits for it, so the capture (48 kHz stereo 16-bit) starts with the
// sound, is faad's of what the decoder was given, and lasts as long as the
// graph's clock ran after it; the pictures are drawn, on that clock, too.
void AmpGraphTest::PlayLive(double speed) {
  PelkoSetClockSpeed(speed);
  const std::string wav = m_folder.Native("live.wav");
  Build(true, u"", wav, true);
  {
    std::lock_guard<std::mutex> guard(g_drawnLock);
    g_drawn.clear();
  }
  PelkoSetDrawnFrameHook(&RecordDrawn, nullptr);
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(m_renderer->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&clock)), S_OK);
  REFERENCE_TIME ranFrom = 0, beforeStop = 0, afterStop = 0;
  ASSERT_EQ(m_control->Run(), S_OK);
  clock->GetTime(&ranFrom);
  // The clock stands still until the first sound, which comes later on a
  // loaded machine: wait for it to have run 4 s rather than a fixed time.
  const uint64_t deadline = PelkoNow() + kPatienceMs;
  do {
    PelkoSleep(250);
    clock->GetTime(&beforeStop);
  } while (beforeStop - ranFrom < 40000000 && PelkoNow() < deadline);
  ASSERT_EQ(m_control->Stop(), S_OK);
  clock->GetTime(&afterStop);
  clock->Release();
  PelkoSetDrawnFrameHook(nullptr, nullptr);
  const Pcm captured = FinishCapture(wav);

  size_t silent = 0;
  while (silent < captured.size() && captured[silent] == 0) ++silent;
  EXPECT_LT(silent, size_t(48000 * 2) / 10) << "the sound starts late in the capture";
  // The graph's clock stood still until the first sound and ran 4 s after
  // it; the capture covers that, up to the stop, within 0.25 s (the device's pulls).
  const double clockSeconds = double(beforeStop - ranFrom) / 1e7;
  const double wavSeconds = double(captured.size()) / (2 * 48000);
  EXPECT_GT(clockSeconds, 2.0);
  EXPECT_GT(wavSeconds, clockSeconds - 0.25);
  EXPECT_LT(wavSeconds, double(afterStop - ranFrom) / 1e7 + 0.25);
  // The sound is faad's of what the decoder was given: nine blocks in ten
  // of each stretch of sound are found in it (the splitter may restart the
  // decoder). A loaded machine may starve the renderer, which then plays
  // silence between the stretches: how much is the benchmarks' concern.
  const Pcm faad = FaadPcm(m_ampFilter->Input());
  constexpr size_t kGap = 2 * 480;  // 10 ms of zeros
  constexpr size_t kBlock = kFrameSamples / 2;
  size_t gaps = 0, blocks = 0, found = 0;
  for (size_t at = silent; at < captured.size();) {
    size_t end = at, zeros = 0;
    while (end < captured.size() && zeros < kGap) zeros = captured[end++] == 0 ? zeros + 1 : 0;
    for (size_t block = at; block + kBlock <= end - zeros; block += kBlock) {
      ++blocks;
      for (size_t f = 0; f + kBlock <= faad.size(); f += 2) {
        if (std::equal(captured.begin() + block, captured.begin() + block + kBlock, faad.begin() + f,
                       [](int16_t x, int16_t y) { return std::abs(int(x) - int(y)) <= 1; })) {
          ++found;
          break;
        }
      }
    }
    while (end < captured.size() && captured[end] == 0) ++end, ++zeros;
    if (end < captured.size()) gaps += zeros;
    at = end;
  }
  EXPECT_GT(blocks, 0u);
  EXPECT_GE(found * 10, blocks * 9) << found << " of " << blocks << " blocks are faad's";

  std::vector<Drawn> drawn;
  {
    std::lock_guard<std::mutex> guard(g_drawnLock);
    drawn = g_drawn;
  }
  // The broadcast's pictures are drawn in their order, none before its time
  // on the graph's clock. How many a loaded machine's decoding keeps up
  // with, and how late, is the benchmarks' concern.
  EXPECT_FALSE(drawn.empty());
  size_t late = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    if (i > 0) {
      EXPECT_GT(d.sampleStart, drawn[i - 1].sampleStart) << "picture " << i;
    }
    if (d.dueAt >= 0) {
      EXPECT_GE(d.drawnAt, d.dueAt) << "picture " << i;
    }
    late += d.dueAt >= 0 && d.drawnAt - d.dueAt > 1000000;
  }
  std::printf("live at speed %g: clock ran %.2f s, capture %.2f s (%.3f s silent first, %.3f s between), "
              "%zu pictures, %zu late\n",
              speed, clockSeconds, wavSeconds, double(silent) / (2 * 48000), double(gaps) / (2 * 48000), drawn.size(),
              late);
}

TEST_F(AmpGraphTest, LiveSoundAndPicturesPlayAtClockSpeedOne) { PlayLive(1); }

TEST_F(AmpGraphTest, LiveSoundAndPicturesPlayAtClockSpeedFour) { PlayLive(4); }

TEST_F(AmpGraphTest, ARecordingPlaysAsLongAsItsSoundAndEqualsFaad) {
  // The broadcast's first four seconds behind a recording's 400-byte header.
  std::ifstream in(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary);
  Bytes packets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  packets.resize(std::min(packets.size(), size_t(188 * 1200)));
  const std::string path = m_folder.Native("recording.ksv"), ts = m_folder.Native("recording.ts");
  std::ofstream(ts, std::ios::binary).write(reinterpret_cast<const char*>(packets.data()), std::streamsize(packets.size()));
  std::ofstream(path, std::ios::binary)
      .write(std::string(400, '\0').data(), 400)
      .write(reinterpret_cast<const char*>(packets.data()), std::streamsize(packets.size()));
  const std::string aac = m_folder.Native("recording.aac");
  ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + ts + " -map 0:a -c copy -f adts " + aac).c_str()), 0);
  std::ifstream aacIn(aac, std::ios::binary);
  const Bytes adts((std::istreambuf_iterator<char>(aacIn)), std::istreambuf_iterator<char>());
  const Pcm faad = FaadPcm(adts);
  ASSERT_GT(faad.size(), size_t(48000 * 2 * 2));

  const std::string wav = m_folder.Native("file.wav");
  Build(false, std::u16string(path.begin(), path.end()), wav);
  ASSERT_EQ(m_control->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));
  ASSERT_EQ(m_control->Stop(), S_OK);
  const Pcm captured = FinishCapture(wav);
  ExpectSameSound(captured, faad, 0);
  size_t silence = 0;
  while (silence < captured.size() && captured[silence] == 0) ++silence;
  EXPECT_NEAR(double(captured.size() - silence), double(faad.size()), double(kFrameSamples));
}

// Seeks and stops with fades, as the player makes them, while sound flows:
// none hangs, and sound comes again after each.
TEST_F(AmpGraphTest, StopsAndSeeksWhileSoundFlows) {
  std::ifstream in(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary);
  Bytes packets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  packets.resize(std::min(packets.size(), size_t(188 * 6000)));
  const std::string path = m_folder.Native("seeks.ksv");
  std::ofstream(path, std::ios::binary)
      .write(std::string(400, '\0').data(), 400)
      .write(reinterpret_cast<const char*>(packets.data()), std::streamsize(packets.size()));
  Build(false, std::u16string(path.begin(), path.end()), m_folder.Native("seeks.wav"));
  ASSERT_NE(m_seeking, nullptr);
  for (int round = 0; round < 3; ++round) {
    m_amp->Fade(TRUE);
    ASSERT_EQ(m_control->Run(), S_OK);
    for (LONGLONG target : {LONGLONG(30000000), LONGLONG(5000000), LONGLONG(60000000)}) {
      PelkoSleep(300);
      m_amp->Fade(FALSE);
      LONGLONG stop = 0;
      EXPECT_TRUE(SUCCEEDED(m_seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, &stop,
                                                    AM_SEEKING_NoPositioning)));
      m_amp->Fade(TRUE);
    }
    PelkoSleep(200);
    m_amp->Fade(FALSE);
    ASSERT_EQ(m_control->Stop(), S_OK);
  }
  const Pcm captured = FinishCapture(m_folder.Native("seeks.wav"));
  EXPECT_GT(Rms(Channel(captured, 0)), 10.0);
}
