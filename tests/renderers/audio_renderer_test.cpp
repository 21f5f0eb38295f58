/*
 * Checks sound output at three levels: the format check and the sample queue alone, the null
 * output with its pull callback, and whole playbacks through a filter graph. The playbacks mostly
 * go through Play, which links a push source to a renderer, captures to a WAV file, runs until
 * EC_COMPLETE and hands back the captured bytes for comparison with those sent. A capture has to
 * begin before Run and end before its file is read. The tests on the fixture choose the null
 * device through the environment variable PELKO_AUDIO, while the SDL test unsets it to reach a
 * real driver.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>
#include <thread>
#include <mutex>

#include "dshow/dsoundrender.h"
#include "dshow/nullaudiooutput.h"
#include "dshow/pcmqueue.h"
#include "renderer_fixture.h"
#include "testpushsource.h"

namespace {

constexpr long kPatienceMs = 20000;

struct FormatRow {
  WORD tag, channels, bits;
  DWORD rate;
  WORD blockAlign;
  DWORD byteRate;
  ULONG formatLength;
  HRESULT expected;
  int line;
};
// The line comes last because FormatRow is filled in member order. __LINE__ expands where the
// macro is used, so it gives the row's own line.
#define FORMAT_ROW(...) FormatRow{__VA_ARGS__, __LINE__}

// Fields go in exactly as the row gives them, even when they contradict each other. formatLength
// then cuts the block: 18 bytes is a whole WAVEFORMATEX, 16 leaves out cbSize, 14 also loses
// wBitsPerSample, and 0 attaches no block at all. It must not exceed 18, or SetFormat would read
// past f.
CMediaType TypeOf(const FormatRow& r) {
  WAVEFORMATEX f{r.tag, r.channels, r.rate, r.byteRate, r.blockAlign, r.bits, 0};
  CMediaType type(&MEDIATYPE_Audio);
  type.SetSubtype(&MEDIASUBTYPE_PCM);
  type.SetFormatType(&FORMAT_WaveFormatEx);
  if (r.formatLength > 0) type.SetFormat(reinterpret_cast<const BYTE*>(&f), r.formatLength);
  return type;
}

// Plays `payload` from a push source in slices of `sliceBytes` through a
// DirectSound renderer and returns what the renderer captured.
struct Playback {
  std::vector<BYTE> captured;
  // Event codes in order of arrival, up to and including EC_COMPLETE. If the wait timed out,
  // EC_COMPLETE is missing.
  std::vector<long> events;
  double seconds = 0;
};

Playback Play(const CMediaType& type, const std::vector<BYTE>& payload, long sliceBytes, long volume = 0,
              long balance = 0) {
  Playback result;
  const auto* format = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
  TestGraph g;
  // The slice count rounds up so that a shorter last slice is still sent. A slice of 3840 bytes at
  // 192000 bytes per second lasts 3840 * 10000000 / 192000 = 200000 units of 100 ns, or 20 ms. The
  // cast comes before the multiplication because 38400000000 does not fit in 32 bits.
  CTestPushSource* source = Held(new CTestPushSource(
      type, sliceBytes, static_cast<LONGLONG>((payload.size() + sliceBytes - 1) / sliceBytes),
      static_cast<REFERENCE_TIME>(sliceBytes) * 10000000 / format->nAvgBytesPerSec, 4));
  source->SetPayload(payload);
  ComRef<IBaseFilter> renderer;
  EXPECT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid()),
            S_OK);
  g.Add(source, u"source");
  g.Add(renderer.get(), u"Default DirectSound Device");
  EXPECT_EQ(g.Link(source, renderer.get()), S_OK);
  std::string wav = TempPath("capture.wav");
  // Capture and levels are set while the graph is still stopped, so the file holds the sound from
  // its first byte and the whole of it at one volume and balance.
  EXPECT_TRUE(PelkoCaptureAudio(renderer.get(), wav.c_str()));
  ComRef<IBasicAudio> audio;
  g.graph->QueryInterface(IID_IBasicAudio, audio.OutVoid());
  EXPECT_EQ(audio->put_Volume(volume), S_OK);
  EXPECT_EQ(audio->put_Balance(balance), S_OK);
  auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(g.control->Run(), S_OK);
  result.events = g.EventsUntil(EC_COMPLETE, kPatienceMs);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  g.control->Stop();
  // A null path ends the capture. This comes before ReadWav, which needs the finished file.
  PelkoCaptureAudio(renderer.get(), nullptr);
  WavFile captured;
  EXPECT_TRUE(ReadWav(wav, &captured));
  result.captured = captured.data;
  std::remove(wav.c_str());
  // Gives back the reference taken by Held. The graph still has its own reference and drops it
  // when g goes out of scope.
  source->Release();
  return result;
}

}  // namespace

using AudioRenderer = NullAudio;

// A refused row stays consistent in its other fields, so that one rule alone can refuse it. Three
// channels, for example, come with block 6 and 48000 * 6 = 288000 bytes per second, which leaves
// the channel count as the only objection.
TEST(AudioRendererFormats, TakesOnlyConsistentPcm) {
  const std::vector<FormatRow> rows = {
      FORMAT_ROW(1, 2, 16, 48000, 4, 192000, 18, S_OK),
      FORMAT_ROW(1, 1, 8, 8000, 1, 8000, 18, S_OK),
      FORMAT_ROW(1, 2, 8, 22050, 2, 44100, 16, S_OK),
      FORMAT_ROW(1, 1, 16, 44100, 2, 88200, 18, S_OK),
      FORMAT_ROW(1, 3, 16, 48000, 6, 288000, 18, VFW_E_TYPE_NOT_ACCEPTED),   // three channels
      FORMAT_ROW(1, 0, 16, 48000, 0, 0, 18, VFW_E_TYPE_NOT_ACCEPTED),        // no channel
      FORMAT_ROW(1, 2, 24, 48000, 6, 288000, 18, VFW_E_TYPE_NOT_ACCEPTED),   // 24 bits
      FORMAT_ROW(1, 2, 16, 96000, 4, 384000, 18, VFW_E_TYPE_NOT_ACCEPTED),   // too fast
      FORMAT_ROW(1, 2, 16, 7999, 4, 31996, 18, VFW_E_TYPE_NOT_ACCEPTED),     // too slow
      FORMAT_ROW(1, 2, 16, 0, 4, 0, 18, VFW_E_TYPE_NOT_ACCEPTED),            // zero rate
      FORMAT_ROW(1, 2, 16, 48000, 2, 96000, 18, VFW_E_TYPE_NOT_ACCEPTED),    // wrong block
      FORMAT_ROW(1, 2, 16, 48000, 4, 190000, 18, VFW_E_TYPE_NOT_ACCEPTED),   // wrong byte rate
      FORMAT_ROW(0xFF, 2, 16, 48000, 4, 192000, 18, VFW_E_TYPE_NOT_ACCEPTED),  // AAC
      FORMAT_ROW(1, 2, 16, 48000, 4, 192000, 14, VFW_E_TYPE_NOT_ACCEPTED),   // cut short
      FORMAT_ROW(1, 2, 16, 48000, 4, 192000, 0, VFW_E_TYPE_NOT_ACCEPTED),    // empty
  };
  for (const FormatRow& r : rows) {
    CMediaType type = TypeOf(r);
    EXPECT_EQ(CDSoundRender::CheckFormat(&type), r.expected) << "row at line " << r.line;
  }
  CMediaType video(&MEDIATYPE_Video);
  EXPECT_EQ(CDSoundRender::CheckFormat(&video), VFW_E_TYPE_NOT_ACCEPTED);
}

// The queue places runs of sound at their stream positions: silence where
// sound is not due yet, late parts dropped, untimed sound at once.
TEST(PcmQueue, PlacesSoundAtItsStreamPosition) {
  struct Row {
    std::vector<std::pair<int64_t, std::vector<BYTE>>> writes;  // start frame, mono 8-bit bytes
    int64_t playFrom;
    std::vector<BYTE> expected;
    int line;
  };
  const int64_t untimed = CPcmQueue::kUntimed;
  const std::vector<Row> rows = {
      {{{0, {1, 2, 3}}}, 0, {1, 2, 3, 0x80, 0x80}, __LINE__},
      {{{2, {1, 2, 3}}}, 0, {0x80, 0x80, 1, 2, 3}, __LINE__},             // gap filled with silence
      {{{0, {1, 2, 3, 4}}}, 2, {3, 4, 0x80, 0x80, 0x80}, __LINE__},        // late part dropped
      {{{0, {1, 2}}, {4, {5, 6}}}, 0, {1, 2, 0x80, 0x80, 5}, __LINE__},    // gap between runs
      {{{0, {1, 2}}, {1, {5, 6, 7}}}, 0, {1, 2, 6, 7, 0x80}, __LINE__},    // overlap dropped
      {{{-10, {1, 2}}, {0, {3}}}, 0, {3, 0x80, 0x80, 0x80, 0x80}, __LINE__},  // wholly late
      {{{untimed, {9, 8}}}, 40, {9, 8, 0x80, 0x80, 0x80}, __LINE__},
  };
  for (const Row& r : rows) {
    CPcmQueue queue;
    // The room is 16 bytes and a block is one byte, so bytes and frames count the same here. 0x80
    // is the silence of unsigned 8-bit sound.
    queue.Reset(16, 1, 0x80, 0);
    // In the overlap row the second run starts at frame 1, which the first run already holds. Its
    // byte 5 is dropped, and 6 and 7 land on frames 2 and 3.
    for (const auto& [start, bytes] : r.writes) queue.Write(bytes.data(), bytes.size(), start);
    std::vector<BYTE> out(5);
    int64_t play = r.playFrom;
    // Take fills the whole buffer, with silence where nothing is queued, and moves play on by the
    // frames it covered. The untimed row therefore goes from 40 to 45 although only two bytes were
    // queued.
    queue.Take(out.data(), out.size(), play);
    EXPECT_EQ(out, r.expected) << "row at line " << r.line;
    EXPECT_EQ(play, r.playFrom + 5) << "row at line " << r.line;
  }
}

TEST(PcmQueue, TakesNoMoreThanItsRoom) {
  CPcmQueue queue;
  queue.Reset(10, 2, 0, 0);
  std::vector<BYTE> bytes(15, 7);
  // Of the 15 bytes offered, 10 fit, which is five blocks of two bytes. The next write therefore
  // starts at frame 5, directly behind them, and is turned away only because the room is used up.
  EXPECT_EQ(queue.Write(bytes.data(), bytes.size(), 0), 10u);  // whole blocks, up to the room
  EXPECT_EQ(queue.FreeBytes(), 0u);
  EXPECT_EQ(queue.Write(bytes.data(), bytes.size(), 5), 0u);
  std::vector<BYTE> out(4);
  int64_t play = 0;
  // The count is in frames, not bytes: two frames of two bytes fill the four bytes of out and free
  // four bytes in the queue.
  queue.Take(out.data(), 2, play);
  EXPECT_EQ(queue.FreeBytes(), 4u);
}

// The null output takes what is due when asked, on the asking thread, and
// on its own thread only every period: what it takes always adds up to the
// sound due since Resume, never more, and nothing while suspended.
TEST(NullAudioOutput, TakesTheDueSoundWhenAskedAndNeverMore) {
  WAVEFORMATEX format{};
  format.nSamplesPerSec = 48000;
  format.nBlockAlign = 4;
  std::mutex lock;
  std::vector<std::pair<std::thread::id, size_t>> pulls;
  // Returns frames, not bytes: the 4 is the block size set in the format above.
  auto taken = [&] {
    std::lock_guard<std::mutex> guard(lock);
    size_t bytes = 0;
    for (const auto& pull : pulls) bytes += pull.second;
    return bytes / 4;
  };
  // The callback runs on the asking thread as well as on the output's own, so pulls is touched
  // only under the lock. The lock and pulls are declared before the output and so outlive it.
  CNullAudioOutput output(format, [&](BYTE*, size_t bytes) {
    std::lock_guard<std::mutex> guard(lock);
    pulls.emplace_back(std::this_thread::get_id(), bytes);
  });
  // This time is read before Resume and the later one after TakeDue, so the measured span is never
  // shorter than the output's own. That makes it a valid upper bound: if 61 ms are measured, at
  // most 2928 frames may have been taken. The lower bound is 60 ms, or 2880 frames.
  const int64_t resumed = PelkoNowNs();
  output.Resume();
  Sleep(60);
  output.TakeDue();
  const int64_t asked = PelkoNowNs();
  {
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(pulls.size(), 1u) << "one pull, well before the output's own period";
    EXPECT_EQ(pulls[0].first, std::this_thread::get_id());
  }
  const int64_t frames = static_cast<int64_t>(taken());
  EXPECT_GE(frames, 48000 * 60 / 1000);
  EXPECT_LE(frames, (asked - resumed) * 48000 / 1000000000);
  output.TakeDue();  // nothing new is due within the microseconds since
  EXPECT_LE(static_cast<int64_t>(taken()), (PelkoNowNs() - resumed) * 48000 / 1000000000);
  // Unasked, its own thread takes the rest, once a loaded machine runs it.
  auto ownThreadPulled = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(pulls.begin(), pulls.end(),
                       [](const auto& pull) { return pull.first != std::this_thread::get_id(); });
  };
  // Waits for both conditions, a pull from the output's own thread and 200 ms of sound, which is
  // 9600 frames. The deadline turns a hang into the failures checked below.
  const int64_t patience = PelkoNowNs() + int64_t(kPatienceMs) * 1000000;
  while (!(ownThreadPulled() && taken() >= 48000 * 200 / 1000) && PelkoNowNs() < patience) Sleep(10);
  EXPECT_TRUE(ownThreadPulled());
  EXPECT_GE(static_cast<int64_t>(taken()), 48000 * 200 / 1000);
  output.Suspend();
  // Counted after Suspend, so the total has to stand still from here. A running output would take
  // another 14400 frames during the 300 ms sleep.
  const size_t suspended = taken();
  output.TakeDue();
  Sleep(300);
  EXPECT_EQ(taken(), suspended);
}

TEST_F(AudioRenderer, CaptureOfSoxFilesEqualsTheirBytes) {
  for (const char* name : {"chirp_48k_s16_stereo.wav", "noise_11k_u8_mono.wav"}) {
    WavFile input;
    ASSERT_TRUE(ReadWav(TestDataPath(name), &input)) << name;
    CMediaType type = PcmType(input.format.nChannels, input.format.nSamplesPerSec, input.format.wBitsPerSample);
    // 40 ms slices, an odd size for 11025 Hz: times come out exact.
    long slice = static_cast<long>(input.format.nAvgBytesPerSec / 25);
    // For 11025 Hz mono bytes the slice is 441 bytes, and 441 * 10000000 / 11025 is exactly
    // 400000. No rounding can open a gap or an overlap between slices, which would change the
    // captured bytes.
    Playback played = Play(type, input.data, slice);
    // EventsUntil stops at the first EC_COMPLETE, so the count is 1 on success and 0 after a
    // time-out.
    EXPECT_EQ(std::count(played.events.begin(), played.events.end(), EC_COMPLETE), 1) << name;
    ASSERT_EQ(played.captured.size(), input.data.size()) << name;
    EXPECT_TRUE(played.captured == input.data) << name;
  }
}

// Volume and balance scale each channel by 10^(level/2000), -10000 being
// silence; 16-bit results saturate.
TEST_F(AudioRenderer, VolumeAndBalanceFollowTheFormula) {
  struct Row {
    long volume, balance;
    int line;
  };
  const std::vector<Row> rows = {
      {0, 0, __LINE__},        {-600, 0, __LINE__},   {-2000, 0, __LINE__},  {-10000, 0, __LINE__},
      {0, -3000, __LINE__},    {0, 2000, __LINE__},   {0, 10000, __LINE__},  {-1000, -10000, __LINE__},
      {-4321, 777, __LINE__},
  };
  // The right sample is the lowest 16-bit value, so scaling is also tried at the very end of the
  // range.
  const int16_t left = 20000, right = -32768;
  std::vector<BYTE> payload;
  for (int i = 0; i < 4800; ++i) {
    for (int16_t v : {left, right}) {
      payload.push_back(static_cast<BYTE>(v & 0xFF));
      payload.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    }
  }
  // A level of -2000 gives 10^-1 = 0.1. The cut at -10000 matters because the formula alone would
  // give 0.00001 there and not true silence.
  auto gain = [](long level) { return level <= -10000 ? 0.0 : std::pow(10.0, level / 2000.0); };
  for (const Row& r : rows) {
    Playback played = Play(PcmType(2, 48000, 16), payload, 3840, r.volume, r.balance);
    ASSERT_EQ(played.captured.size(), payload.size()) << "row at line " << r.line;
    // Balance only ever lowers one side: a positive value turns down the left channel and a
    // negative one the right. With volume 0 and balance 2000, the left goes from 20000 to 2000 and
    // the right stays at -32768.
    double leftGain = gain(r.volume) * (r.balance > 0 ? gain(-r.balance) : 1.0);
    double rightGain = gain(r.volume) * (r.balance < 0 ? gain(r.balance) : 1.0);
    // Looks at every 997th frame, five of the 4800. The step is a multiple of the 4-byte frame, so
    // the offset stays on a left sample and the right one follows two bytes later.
    for (size_t at = 0; at < played.captured.size(); at += 4 * 997) {
      auto sample = [&](size_t i) {
        // Puts the low byte first and lets the cast restore the sign: bytes 0x00 and 0x80 make
        // 32768, which becomes -32768.
        return static_cast<int16_t>(played.captured[i] | played.captured[i + 1] << 8);
      };
      EXPECT_NEAR(sample(at), left * leftGain, 1.0) << "row at line " << r.line;
      EXPECT_NEAR(sample(at + 2), right * rightGain, 1.0) << "row at line " << r.line;
    }
  }
  // 8-bit sound scales around its middle value 128.
  std::vector<BYTE> bytes(8000, 228);
  Playback played = Play(PcmType(1, 8000, 8), bytes, 800, -2000, 0);
  ASSERT_EQ(played.captured.size(), bytes.size());
  // 228 lies 100 above the middle, and a volume of -2000 leaves a tenth of that, so 138 is
  // expected. Scaling the raw byte would give about 23.
  EXPECT_NEAR(played.captured[4000], 128 + 100 * 0.1, 1.0);
}

TEST_F(AudioRenderer, RefusesLevelsOutsideTheirRanges) {
  ComRef<IBasicAudio> audio;
  ASSERT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBasicAudio, audio.OutVoid()),
            S_OK);
  EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
  EXPECT_EQ(audio->put_Balance(10001), E_INVALIDARG);
  EXPECT_EQ(audio->put_Balance(-10001), E_INVALIDARG);
  // The lower ends of both ranges are themselves allowed, so -10000 is accepted where -10001 was
  // refused. The values read back must be the ones set here, untouched by the refused calls.
  EXPECT_EQ(audio->put_Volume(-2500), S_OK);
  EXPECT_EQ(audio->put_Balance(-10000), S_OK);
  long volume = 0, balance = 0;
  audio->get_Volume(&volume);
  audio->get_Balance(&balance);
  EXPECT_EQ(volume, -2500);
  EXPECT_EQ(balance, -10000);
}

// Sound that comes long after a run straight from stopped, stamped from 0
// as a live stream brings it, plays whole. As the graph's clock the renderer
// holds its time until the sound comes, so the sound starts the capture; past
// the longest hold (5 s) the clock goes on, and the late sound's time line
// moves to where it plays instead of being dropped.
TEST_F(AudioRenderer, SoundComingLateAfterTheRunPlaysWhole) {
  struct Row {
    uint64_t delayMs;
    bool held;
    int line;
  };
  const std::vector<Row> rows = {{1000, true, __LINE__}, {6500, false, __LINE__}};
  std::vector<BYTE> payload(192000 / 2);  // 0.5 s
  // The bytes run from 1 to 251 and are never 0, so the first nonzero byte in the capture marks
  // where the sound starts. A slice is not a multiple of 251 bytes, so a lost or swapped slice
  // breaks the pattern.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<BYTE>(i % 251 + 1);
  const long slice = 3840;  // 20 ms
  PelkoSetClockSpeed(4);
  for (const Row& r : rows) {
    TestGraph g;
    // 96000 bytes make 25 slices of 3840, each stamped 200000 units or 20 ms long.
    CTestPushSource* source = Held(new CTestPushSource(
        PcmType(2, 48000, 16), slice, static_cast<LONGLONG>(payload.size() / slice), 200000, 4));
    source->SetPayload(payload);
    ComRef<IBaseFilter> renderer;
    ASSERT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               renderer.OutVoid()),
              S_OK);
    g.Add(source, u"source");
    g.Add(renderer.get(), u"Default DirectSound Device");
    ASSERT_EQ(g.Link(source, renderer.get()), S_OK);
    ComRef<IReferenceClock> clock;
    renderer->QueryInterface(IID_IReferenceClock, clock.OutVoid());
    const std::string wav = TempPath("late.wav");
    ASSERT_TRUE(PelkoCaptureAudio(renderer.get(), wav.c_str()));
    // The gate closes before Run, so no sample can reach the renderer until the delay is over.
    source->OutputPin()->SetGate(false);
    ASSERT_EQ(g.control->Run(), S_OK);
    REFERENCE_TIME ranAt = 0, soundAt = 0;
    // Both readings come from the renderer's own clock, so their difference shows whether it held
    // still, whatever time really passed.
    clock->GetTime(&ranAt);
    PelkoSleep(r.delayMs);
    clock->GetTime(&soundAt);
    source->OutputPin()->SetGate(true);
    const std::vector<long> events = g.EventsUntil(EC_COMPLETE, kPatienceMs);
    EXPECT_FALSE(events.empty()) << "row at line " << r.line;
    g.control->Stop();
    PelkoCaptureAudio(renderer.get(), nullptr);
    WavFile captured;
    ASSERT_TRUE(ReadWav(wav, &captured)) << "row at line " << r.line;
    std::remove(wav.c_str());
    g.graph->RemoveFilter(source);
    source->Release();

    auto sound = std::find_if(captured.data.begin(), captured.data.end(), [](BYTE b) { return b != 0; });
    const size_t lead = static_cast<size_t>(sound - captured.data.begin());
    // Also guards the comparison below, which reads payload.size() bytes from the first sound on
    // and would otherwise run past the end of the capture.
    ASSERT_GE(captured.data.size(), lead + payload.size()) << "row at line " << r.line;
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), sound)) << "row at line " << r.line;
    if (r.held) {
      // In units of 100 ns, a held clock may move less than 10 ms. In the other row it must move
      // more than 1 s, since 6.5 s of delay outlast the 5 s hold by about 1.5 s.
      EXPECT_LT(soundAt - ranAt, 100000) << "row at line " << r.line;
      EXPECT_LT(lead, 192000u / 20) << "row at line " << r.line;  // under 50 ms of silence first
    } else {
      EXPECT_GT(soundAt - ranAt, 10000000) << "row at line " << r.line;
      EXPECT_GT(lead, 192000u / 4) << "row at line " << r.line;  // the clock ran on, in silence
    }
  }
  PelkoSetClockSpeed(1);
}

// Plays in real time on the layer clock, and is the graph's clock.
TEST_F(AudioRenderer, KeepsTimeAndIsTheGraphClock) {
  std::vector<BYTE> silence(192000 / 2, 0);  // 0.5 s
  Playback played = Play(PcmType(2, 48000, 16), silence, 1920);
  // Half a second of sound cannot finish sooner if it plays in real time. The upper bound leaves a
  // second for starting up and for a busy machine.
  EXPECT_GE(played.seconds, 0.5);
  EXPECT_LT(played.seconds, 1.5);

  TestGraph g;
  ComRef<IBaseFilter> renderer;
  ASSERT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid()),
            S_OK);
  ComRef<IReferenceClock> own;
  ASSERT_EQ(renderer->QueryInterface(IID_IReferenceClock, own.OutVoid()), S_OK);
  CTestPushSource* source = Held(new CTestPushSource(PcmType(2, 48000, 16), 1920, 10, 100000));
  g.Add(source, u"source");
  g.Add(renderer.get(), u"Default DirectSound Device");
  ASSERT_EQ(g.Link(source, renderer.get()), S_OK);
  // The graph chooses its clock among its filters, so the renderer is added and linked first. The
  // graph need not run for this.
  ASSERT_EQ(g.graph->SetDefaultSyncSource(), S_OK);
  ComRef<IReferenceClock> chosen;
  ASSERT_EQ(renderer->GetSyncSource(chosen.Out()), S_OK);
  EXPECT_EQ(chosen.get(), own.get());
  REFERENCE_TIME previous = 0;
  for (int i = 0; i < 1000; ++i) {
    REFERENCE_TIME now = 0;
    own->GetTime(&now);
    // Two readings may be equal, but time must not step back.
    EXPECT_GE(now, previous);
    previous = now;
  }
  g.graph->RemoveFilter(source);
  source->Release();
}

// The device enumerator lists the sound device first, beside registered
// audio renderers; without a device (PELKO_AUDIO=none) it lists nothing.
TEST_F(AudioRenderer, DeviceEnumeratorListsTheSoundDevice) {
  auto names = [] {
    std::vector<std::u16string> found;
    ComRef<ICreateDevEnum> devices;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.OutVoid());
    ComRef<IEnumMoniker> monikers;
    // An empty category answers S_FALSE, which is a success code without an enumerator, so the
    // result is compared with S_OK and not tested with SUCCEEDED.
    if (devices->CreateClassEnumerator(CLSID_AudioRendererCategory, monikers.Out(), 0) != S_OK) return found;
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
      // Takes over the reference that Next handed out, so it is released on every way out of this
      // round, including the continue.
      ComRef<IMoniker> held(moniker);
      ComRef<IPropertyBag> bag;
      moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.OutVoid());
      VARIANT name, clsid;
      VariantInit(&name);
      VariantInit(&clsid);
      if (bag->Read(u"FriendlyName", &name, nullptr) != S_OK || bag->Read(u"CLSID", &clsid, nullptr) != S_OK) {
        ADD_FAILURE() << "a device without its values";
        continue;
      }
      found.push_back(std::u16string(name.bstrVal) + u"|" + clsid.bstrVal);
      // Only the first entry is bound to a filter, because the sound device has to come first and
      // has to create the DirectSound renderer.
      if (found.size() == 1) {
        ComRef<IBaseFilter> filter;
        EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.OutVoid()), S_OK);
        CLSID made{};
        if (filter) filter->GetClassID(&made);
        EXPECT_TRUE(made == CLSID_DSoundRender);
      }
      VariantClear(&name);
      VariantClear(&clsid);
    }
    return found;
  };
  std::vector<std::u16string> listed = names();
  ASSERT_GE(listed.size(), 1u);
  EXPECT_TRUE(listed[0] == u"Default DirectSound Device|{79376820-07D0-11CF-A24D-0020AFD79767}");

  ComRef<IFilterMapper2> mapper;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                             mapper.OutVoid()),
            S_OK);
  REGFILTER2 data{};
  data.dwVersion = 2;
  data.dwMerit = 0x200000;
  ASSERT_EQ(mapper->RegisterFilter(CLSID_DSoundRender, u"Registered Renderer", nullptr,
                                   &CLSID_AudioRendererCategory, u"Registered Renderer", &data),
            S_OK);
  listed = names();
  EXPECT_EQ(listed.size(), 2u);

  // With no device the whole category has to be empty, even though the renderer registered above
  // is still there. The variable goes back to null before the entry is unregistered.
  setenv("PELKO_AUDIO", "none", 1);
  EXPECT_TRUE(names().empty());
  ComRef<IBaseFilter> renderer;
  EXPECT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid()),
            VFW_E_NO_AUDIO_HARDWARE);
  setenv("PELKO_AUDIO", "null", 1);
  mapper->UnregisterFilter(&CLSID_AudioRendererCategory, u"Registered Renderer", CLSID_DSoundRender);
}

TEST(OverlayMixer, IsNotThere) {
  ComRef<IBaseFilter> mixer;
  EXPECT_EQ(CoCreateInstance(CLSID_OverlayMixer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, mixer.OutVoid()),
            REGDB_E_CLASSNOTREG);
}

// Through SDL's disk audio driver the device receives exactly what the
// capture holds, with only silence around it.
TEST(SdlDiskAudio, DeviceGetsTheCapturedBytes) {
  std::string disk = TempPath("sdl-disk.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
  // Set before Play creates the renderer. With PELKO_AUDIO still at null the sound would go to the
  // null output and the disk file would get nothing.
  unsetenv("PELKO_AUDIO");
  WavFile input;
  ASSERT_TRUE(ReadWav(TestDataPath("chirp_48k_s16_stereo.wav"), &input));
  Playback played = Play(PcmType(2, 48000, 16), input.data, 7680);
  // Comparing the capture with the input first means that a failed search below points to the way
  // from the capture to the device.
  ASSERT_TRUE(played.captured == input.data);
  std::ifstream in(disk, std::ios::binary);
  std::vector<BYTE> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(disk.c_str());
  auto found = std::search(written.begin(), written.end(), played.captured.begin(), played.captured.end());
  ASSERT_NE(found, written.end()) << "the device never got the sound";
  // Zeros alone before and after the match mean that no piece of the sound was played twice or out
  // of its place.
  EXPECT_TRUE(std::all_of(written.begin(), found, [](BYTE b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(found + static_cast<long>(played.captured.size()), written.end(),
                          [](BYTE b) { return b == 0; }));
}
