// What the splitter filter's tests share: streams of the broadcast generator
// with their truth, a live source over such a stream, the oracles ffmpeg and
// ffprobe, and a graph of source, splitter and test sinks whose events are
// collected the way the player receives them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/mpeg_splitter_filter.h"
#include "stream_options.h"
#include "streams.h"
#include "testsink.h"
#include "truth_file.h"

using ByteVector = std::vector<BYTE>;

constexpr REFERENCE_TIME kSecond = 10000000;
constexpr DWORD kPatienceMs = 60000;  // generous: loaded machines and sanitizers

struct GeneratedTs {
  ByteVector bytes;
  broadcast::TruthFile truth;
  std::string path;  // the stream as a file, for ffmpeg and ffprobe
};

// Station 0 of the sample broadcast over `seconds`, with `tweak` applied;
// made once per name.
const GeneratedTs& Generated(const std::string& name, int seconds, void (*tweak)(broadcast::StreamOptions&) = nullptr);

// Oracles: the audio elementary stream as ffmpeg copies it out, and the
// packets (access units, ADTS frames) as ffprobe lists them.
struct ProbedPacket {
  int64_t pts;  // 90 kHz
  size_t size;
};
ByteVector FfmpegAudioBytes(const std::string& path);
std::vector<ProbedPacket> FfprobeVideo(const std::string& path);
std::vector<ProbedPacket> FfprobeAudio(const std::string& path);

ByteVector FromHex(const std::string& hex);

// A video sample is one access unit: ffprobe's unit without its delimiter
// (and the zero byte that may precede the next start code), never two
// units merged nor a unit cut short.
void ExpectOneAccessUnit(const RecordedSample& sample, const ProbedPacket& unit, size_t index);

// An endless stream (the live total) over `bytes`, which arrive at `rate`
// bytes per second on the layer's clock until `Freeze` holds them back.
class CLiveTsStream : public CAsyncStream {
 public:
  CLiveTsStream(ByteVector bytes, LONGLONG bytesPerSecond);
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL align, LPDWORD bytesRead) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }
  LONGLONG Available();
  void Freeze();

 private:
  CCritSec m_lock;
  ByteVector m_bytes;
  LONGLONG m_rate;
  uint64_t m_startMs;
  LONGLONG m_frozenAt = -1;
  LONGLONG m_position = 0;
};

class CLiveTsSource : public CAsyncReader {
 public:
  CLiveTsSource(ByteVector bytes, LONGLONG bytesPerSecond, HRESULT* phr);
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;
  CLiveTsStream& Stream() { return m_stream; }

 private:
  CLiveTsStream m_stream;
};

// One graph event from the splitter, its parameters copied out.
struct SplitterEvent {
  long code;
  ByteVector param1;
  ByteVector param2;
};

// The caption statement of an EC_OLE_EVENT.
struct CaptionEvent {
  REFERENCE_TIME start;
  ByteVector units;  // the data units and the trailing 0
  size_t byteLength;
};
CaptionEvent DecodeCaption(const SplitterEvent& event);

class SplitterGraphTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Source → splitter (stream mode set first, as the player does) → sinks
  // on "Video" and "Audio".
  void Build(IBaseFilter* source, bool live, CMpegSplitterFilter* splitter = nullptr);
  IPin* SplitterPin(const char16_t* name);
  // Takes every event that came within `ms`, freeing each the player's way.
  void CollectEvents(DWORD ms);
  std::vector<SplitterEvent> EventsOf(long code);
  bool WaitForComplete(DWORD ms);
  std::vector<RecordedSample> Payload(CTestSink* sink, bool skipPreroll = true);

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEventEx* events_ = nullptr;
  IMediaSeeking* seeking_ = nullptr;
  CMpegSplitterFilter* splitter_ = nullptr;
  CTestSink* videoSink_ = nullptr;
  CTestSink* audioSink_ = nullptr;
  std::vector<IBaseFilter*> held_;
  std::vector<SplitterEvent> collected_;
  bool completed_ = false;
};
