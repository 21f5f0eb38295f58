// Shared pieces of the renderer tests: a counted COM reference, a graph with
// its control interfaces, PCM media types and WAV files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dshow/renderhooks.h"
#include "streams.h"

// One counted reference, released when it goes.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller already owns and does not add one. Passing a borrowed
  // pointer would release it once too often.
  explicit ComRef(T* taken) : m_p(taken) {}
  // A copy would release the same single reference a second time.
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { Reset(); }
  void Reset() {
    if (m_p != nullptr) m_p->Release();
    m_p = nullptr;
  }
  // Releases what is held before handing out the address, so one ComRef can be filled repeatedly
  // without a leak. It is null if the callee writes nothing.
  T** Out() {
    Reset();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

// Holds a filter made with new (reference count 0) by one reference.
template <typename T>
T* Held(T* filter) {
  filter->AddRef();
  return filter;
}

// Returns the first pin in the wanted direction, connected or not, or null if there is none. The
// caller owns the reference that Next added, and Link hands it to a ComRef.
inline IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted) {
  ComRef<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Out()))) return nullptr;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    if (dir == wanted) return pin;
    pin->Release();
  }
  return nullptr;
}

struct TestGraph {
  ComRef<IGraphBuilder> graph;
  ComRef<IMediaControl> control;
  ComRef<IMediaEventEx> events;
  ComRef<IMediaSeeking> seeking;

  TestGraph() {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.OutVoid());
    graph->QueryInterface(IID_IMediaControl, control.OutVoid());
    graph->QueryInterface(IID_IMediaEventEx, events.OutVoid());
    graph->QueryInterface(IID_IMediaSeeking, seeking.OutVoid());
  }
  ~TestGraph() {
    // Stops the graph before the members release their interfaces, so no streaming is left running
    // when the graph goes.
    if (control) control->Stop();
  }
  HRESULT Add(IBaseFilter* filter, const char16_t* name) { return graph->AddFilter(filter, name); }
  HRESULT Link(IBaseFilter* from, IBaseFilter* to) {
    ComRef<IPin> out(PinOf(from, PINDIR_OUTPUT));
    ComRef<IPin> in(PinOf(to, PINDIR_INPUT));
    return graph->Connect(out.get(), in.get());
  }
  // Every event code until `code` arrives (included), or until the time-out.
  std::vector<long> EventsUntil(long code, long msTimeout) {
    std::vector<long> seen;
    for (;;) {
      long got = 0;
      LONG_PTR p1 = 0, p2 = 0;
      // The time-out applies to each wait, not to the whole call, so a steady flow of other events
      // can stretch the total beyond it. With a time-out of 0 and a code that does not occur, such
      // as -1, this empties the queue and returns.
      if (FAILED(events->GetEvent(&got, &p1, &p2, msTimeout))) return seen;
      events->FreeEventParams(got, p1, p2);
      seen.push_back(got);
      if (got == code) return seen;
    }
  }
  // Events already queued.
  std::vector<long> PendingEvents() { return EventsUntil(-1, 0); }
};

inline CMediaType PcmType(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  // Both derived fields have to agree with the others, or the renderer refuses the type: 2
  // channels of 16 bits give 4 bytes a block, and 48000 * 4 = 192000 bytes a second.
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  CMediaType type(&MEDIATYPE_Audio);
  type.SetSubtype(&MEDIASUBTYPE_PCM);
  type.SetFormatType(&FORMAT_WaveFormatEx);
  type.SetFormat(reinterpret_cast<const BYTE*>(&format), sizeof(format));
  return type;
}

struct WavFile {
  WAVEFORMATEX format{};
  std::vector<BYTE> data;
};

// The format and data chunks of a PCM WAV file.
inline bool ReadWav(const std::string& path, WavFile* wav) {
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  // The chunks start behind the 12 bytes of RIFF, file size and form type.
  size_t at = 12;
  bool haveFormat = false, haveData = false;
  while (at + 8 <= bytes.size()) {
    uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | static_cast<uint32_t>(bytes[at + 7]) << 24;
    size_t body = at + 8;
    // Compares with what is left instead of adding to the offset, so a huge size cannot overflow.
    // A chunk that runs past the end of the file fails the whole read.
    if (size > bytes.size() - body) return false;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      // Copies just the 16 bytes common to PCM format chunks. cbSize keeps the zero it was
      // initialised with.
      std::memcpy(&wav->format, &bytes[body], 16);
      haveFormat = true;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      wav->data.assign(bytes.begin() + body, bytes.begin() + body + size);
      haveData = true;
    }
    // Chunks are padded to an even length, so a chunk of 441 bytes takes up 442.
    at = body + size + (size & 1);
  }
  return haveFormat && haveData;
}

inline std::string TestDataPath(const char* name) { return std::string(PELKO_RENDERER_DATA) + "/" + name; }

inline std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  // The process id keeps test programs running side by side from writing to each other's files.
  return std::string(dir != nullptr ? dir : "/tmp") + "/pelko-" + std::to_string(getpid()) + "-" + name;
}

// The tests keep exact time without a sound card.
class NullAudio : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so it is set before each test and removed
  // afterwards. A test that changes it in between does not affect the next one.
  void SetUp() override { setenv("PELKO_AUDIO", "null", 1); }
  void TearDown() override { unsetenv("PELKO_AUDIO"); }
};
