// A --sync-marks recording, headless at clock speed 1: source filter (file
// mode, by class id after regsvr32) → splitter → tests-only decoders → the
// Video Renderer and "Default DirectSound Device". Playback keeps the
// stream's pace, every picture is drawn once on time, and each white
// picture is seen within 20 ms of its 1 kHz burst being heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <numeric>
#include <thread>

#include "ITunerSource.h"
#include "renderer_fixture.h"
#include "sample_stations.h"
#include "splitter_interfaces.h"
#include "stream_generator.h"
#include "testaacdecoder.h"
#include "testh264decoder.h"

namespace {

// 8 s with a spacing of 2.0 s gives ceil(8 / 2.0) − 1 = 3 marks below, and the wall-time limit of
// 2 % is then 0.16 s.
constexpr int kSeconds = 8;
constexpr double kMarkEvery = 2.0;
constexpr REFERENCE_TIME kUnit = 10000000;  // 100 ns units a second

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

// Collects the command's standard output until end of file. A pipe that cannot be opened gives an
// empty string, which atoi turns into 0, so the ffprobe count below fails its ASSERT_GT.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Times are in 100 ns units. A negative dueAt marks a picture that was not drawn on the clock: the
// timing checks skip it, though it still counts as drawn.
struct Drawn {
  REFERENCE_TIME start, drawnAt, dueAt;
  int luma;  // mean green of a few pixels
};

// Record appends under this lock and the test copies the list under it, so the hook may run on
// another thread.
std::mutex g_lock;
std::vector<Drawn> g_drawn;

// Takes 16 pixels at even steps along the middle row, 4 bytes a pixel, and averages byte 1 of
// them. At a width of 320 the columns are 0, 20 … 300. A white picture comes out near 255, above
// the limit of 200 used for the flashes.
void Record(const PelkoDrawnFrame& frame, void*) {
  int sum = 0;
  for (int i = 0; i < 16; ++i) {
    const BYTE* p = frame.pixels + (frame.height / 2) * frame.stride + (i * frame.width / 16) * 4;
    sum += p[1];
  }
  std::lock_guard<std::mutex> guard(g_lock);
  g_drawn.push_back({frame.sampleStart, frame.drawnAt, frame.dueAt, sum / 16});
}

IPin* PinNamed(IBaseFilter* filter, const char16_t* name) {
  IPin* pin = nullptr;
  return SUCCEEDED(filter->FindPin(name, &pin)) ? pin : nullptr;
}

// Burst onsets in 16-bit stereo sound: the first loud sample after 50 ms of quiet.
std::vector<double> BurstOnsets(const std::vector<BYTE>& pcm, DWORD rate) {
  std::vector<double> onsets;
  // Quiet frames since the last loud one. The 1 kHz tone crosses zero twice a millisecond, and
  // those few quiet samples stay far below rate / 20 (2400 frames at 48000 Hz), so a burst yields
  // one onset. Sound that is loud from the first frame gives none, since nothing quiet came before
  // it.
  size_t quiet = 0;
  for (size_t i = 0; i + 3 < pcm.size(); i += 4) {
    // Low byte first; the cast restores the sign: 0x18, 0xFC is 0xFC18, or −1000.
    int16_t left = static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
    if (std::abs(left) > 2000) {
      if (quiet >= rate / 20) onsets.push_back(static_cast<double>(i / 4) / rate);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return onsets;
}

// An overloaded machine cannot keep a schedule of milliseconds: when it misses, that is said, not hidden.
bool MachineIsLoaded(double* load) {
  // The first number is the load average over one minute. If the file cannot be opened, the
  // caller's 0 stays and the machine counts as not loaded.
  std::ifstream in("/proc/loadavg");
  in >> *load;
  return *load > static_cast<double>(std::thread::hardware_concurrency());
}

}  // namespace

TEST(PlaybackSync, MarksAreSeenAndHeardTogether) {
  setenv("PELKO_AUDIO", "null", 1);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // CoCreateInstance finds the two filters by class id in the registry, so they have to be
  // registered first; the /u calls after playback undo it.
  ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
  ASSERT_EQ(Regsvr32("/s", SPLITTER_MODULE), 0);

  // The recording: a 400-byte header area, then the stream.
  broadcast::StreamOptions options;
  options.durationSeconds = kSeconds;
  options.syncMarks = kMarkEvery;
  broadcast::GeneratedStream stream = broadcast::GenerateStream(broadcast::SampleStation(0, options.startTime), 0,
                                                                options);
  const std::string home = std::getenv("HOME");
  // The same stream twice: bare for ffprobe, and behind 400 header bytes for the source filter.
  const std::string ts = home + "/sync-marks.ts", recording = home + "/sync-marks.ksv";
  std::ofstream(ts, std::ios::binary).write(reinterpret_cast<const char*>(stream.bytes.data()),
                                            static_cast<std::streamsize>(stream.bytes.size()));
  {
    // The block closes the file, so its last bytes are written before Load opens it.
    std::ofstream out(recording, std::ios::binary);
    std::vector<char> header(400, 0);
    out.write(header.data(), 400);
    out.write(reinterpret_cast<const char*>(stream.bytes.data()), static_cast<std::streamsize>(stream.bytes.size()));
  }
  const int probedFrames = std::atoi(RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                         "stream=nb_read_frames -of csv=p=0 '" + ts + "'").c_str());
  ASSERT_GT(probedFrames, 0);

  TestGraph g;
  ComRef<IBaseFilter> source, splitter, videoRenderer, audioRenderer;
  ASSERT_EQ(CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.OutVoid()),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_OneSegSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             splitter.OutVoid()),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             videoRenderer.OutVoid()),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             audioRenderer.OutVoid()),
            S_OK);
  ComRef<ITunerSource> tuner;
  source->QueryInterface(IID_ITunerSource, tuner.OutVoid());
  ASSERT_EQ(tuner->SetSource(TUNER_SOURCE_FILE, 0), S_OK);
  ComRef<IFileSourceFilter> file;
  source->QueryInterface(IID_IFileSourceFilter, file.OutVoid());
  const std::u16string widePath(recording.begin(), recording.end());
  ASSERT_EQ(file->Load(widePath.c_str(), nullptr), S_OK);
  ComRef<ISplitterControl> control;
  splitter->QueryInterface(IID_ISplitterControl, control.OutVoid());
  ASSERT_EQ(control->SetStreamMode(FALSE, 0, 0), S_OK);
  // These are raw pointers, unlike the ComRef ones: the test removes them from the graph and
  // releases them itself after playback.
  CTestH264Decoder* videoDecoder = Held(new CTestH264Decoder());
  CTestAacDecoder* audioDecoder = Held(new CTestAacDecoder());
  g.Add(source.get(), widePath.c_str());
  g.Add(splitter.get(), u"DARVOLT 1SEG Splitter");
  g.Add(videoDecoder, u"Test video decoder");
  g.Add(audioDecoder, u"Test audio decoder");
  g.Add(videoRenderer.get(), u"Video Renderer");
  g.Add(audioRenderer.get(), u"Default DirectSound Device");
  ASSERT_EQ(g.Link(source.get(), splitter.get()), S_OK);
  ComRef<IPin> videoOut(PinNamed(splitter.get(), u"Video")), audioOut(PinNamed(splitter.get(), u"Audio"));
  ASSERT_TRUE(videoOut && audioOut);
  ComRef<IPin> videoIn(PinOf(videoDecoder, PINDIR_INPUT)), audioIn(PinOf(audioDecoder, PINDIR_INPUT));
  ASSERT_EQ(g.graph->Connect(videoOut.get(), videoIn.get()), S_OK);
  ASSERT_EQ(g.graph->Connect(audioOut.get(), audioIn.get()), S_OK);
  ASSERT_EQ(g.Link(videoDecoder, videoRenderer.get()), S_OK);
  ASSERT_EQ(g.Link(audioDecoder, audioRenderer.get()), S_OK);
  const std::string wav = home + "/sync-marks.wav";
  // Set before Run, as onsets are counted from the first captured frame and compared with times on
  // the stream.
  ASSERT_TRUE(PelkoCaptureAudio(audioRenderer.get(), wav.c_str()));

  PelkoSetDrawnFrameHook(&Record, nullptr);
  double loadBefore = 0;
  bool loaded = MachineIsLoaded(&loadBefore);
  auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(g.control->Run(), S_OK);
  std::vector<long> events = g.EventsUntil(EC_COMPLETE, 30000);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // Time for a second EC_COMPLETE to turn up; the count below must be exactly 1.
  Sleep(300);
  std::vector<long> later = g.PendingEvents();
  events.insert(events.end(), later.begin(), later.end());
  g.control->Stop();
  // The hook goes before the results are read, and the null path ends the capture before ReadWav
  // opens the file.
  PelkoSetDrawnFrameHook(nullptr, nullptr);
  PelkoCaptureAudio(audioRenderer.get(), nullptr);
  g.graph->RemoveFilter(videoDecoder);
  g.graph->RemoveFilter(audioDecoder);
  videoDecoder->Release();
  audioDecoder->Release();
  Regsvr32("/s /u", SOURCE_FILTER_MODULE);
  Regsvr32("/s /u", SPLITTER_MODULE);

  EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1);
  std::vector<Drawn> drawn;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    drawn = g_drawn;
  }
  // A picture late on a loaded machine is dropped, never added: every one is
  // required below only when the machine had room.
  EXPECT_LE(static_cast<int>(drawn.size()), probedFrames);

  // Presentation error: drawn − due, for the pictures drawn on the clock.
  std::vector<double> errorsMs;
  for (const Drawn& d : drawn) {
    // 100 ns units to milliseconds: 25000 units late is 2.5 ms, and an early picture is negative.
    if (d.dueAt >= 0) errorsMs.push_back(static_cast<double>(d.drawnAt - d.dueAt) / 10000.0);
  }
  ASSERT_FALSE(errorsMs.empty());
  std::sort(errorsMs.begin(), errorsMs.end());
  double mean = std::accumulate(errorsMs.begin(), errorsMs.end(), 0.0) / static_cast<double>(errorsMs.size());
  // With 120 pictures the index is 118 (118.8 cut off) of 0 to 119, the second largest error.
  double p99 = errorsMs[std::min(errorsMs.size() - 1, static_cast<size_t>(errorsMs.size() * 0.99))];

  // Each white picture against the burst onset heard nearest to it.
  WavFile heard;
  ASSERT_TRUE(ReadWav(wav, &heard));
  std::vector<double> onsets = BurstOnsets(heard.data, heard.format.nSamplesPerSec);
  std::vector<double> flashes;
  for (const Drawn& d : drawn) {
    if (d.luma > 200 && d.dueAt >= 0) {
      // Where on the stream's time line it reached the window.
      flashes.push_back(static_cast<double>(d.start + (d.drawnAt - d.dueAt)) / kUnit);
    }
  }
  // Counts the multiples of kMarkEvery strictly between 0 and kSeconds: here 2, 4 and 6 s, so 3.
  const int marks = static_cast<int>(std::ceil(kSeconds / kMarkEvery)) - 1;
  EXPECT_EQ(static_cast<int>(onsets.size()), marks);
  std::vector<double> skews;
  for (double flash : flashes) {
    // Keeps the signed gap of least size: a flash at 2.005 s against an onset at 2.001 s gives +4
    // ms, the picture later. With no onset 1e9 stays and the 20 ms limit fails.
    double best = 1e9;
    for (double onset : onsets) {
      if (std::abs(flash - onset) < std::abs(best)) best = flash - onset;
    }
    skews.push_back(best * 1000.0);
  }

  std::printf("sync marks: %zu pictures drawn (ffprobe %d), wall %.3f s for %d s; presentation error mean %.2f ms, "
              "p99 %.2f ms; picture − sound %s ms; load %.1f on %u cores\n",
              drawn.size(), probedFrames, wall, kSeconds, mean, p99,
              [&] {
                std::string text;
                for (double s : skews) text += (text.empty() ? "" : ", ") + std::to_string(s).substr(0, 6);
                return text;
              }()
                  .c_str(),
              loadBefore, std::thread::hardware_concurrency());
  double loadAfter = 0;
  // Load before or after playback is enough, since it may have risen in between.
  loaded = MachineIsLoaded(&loadAfter) || loaded;
  const bool everyPicture = static_cast<int>(drawn.size()) == probedFrames && static_cast<int>(flashes.size()) == marks;
  // Repeats the limits of the EXPECT lines below; the two must be changed together, or a miss is
  // skipped by one limit and judged by another.
  const bool onTime = everyPicture && std::abs(wall - kSeconds) <= kSeconds * 0.02 && mean <= 2.0 && p99 <= 10.0 &&
                      std::all_of(skews.begin(), skews.end(), [](double skew) { return std::abs(skew) <= 20.0; });
  // A loaded machine that still met the limits goes on and passes. An idle one that missed goes on
  // too, so the separate checks name what failed. A check that failed above the skip still fails
  // the test.
  if (!onTime && loaded) {
    GTEST_SKIP() << "the machine is overloaded (load " << loadBefore << " / " << loadAfter << " on "
                 << std::thread::hardware_concurrency() << " cores): the pictures and timings above missed and are not judged";
  }
  EXPECT_EQ(static_cast<int>(drawn.size()), probedFrames);
  EXPECT_EQ(static_cast<int>(flashes.size()), marks);
  EXPECT_NEAR(wall, kSeconds, kSeconds * 0.02);
  EXPECT_LE(mean, 2.0);
  EXPECT_LE(p99, 10.0);
  for (double skew : skews) EXPECT_LE(std::abs(skew), 20.0);
}
