// Shared pieces of the playback engine's tests: a graph that can be made to
// fail or throw, a row of input pins, players whose decoders are the test
// decoders, and the registered filter servers with the simulated tuner.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <streams.h>

#include "DMBPlayer.h"
#include "FilePlayer.h"

// Holds a filter made with new (reference count 0) by one reference.
template <typename T>
ComPtr<T> Adopt(T* filter) {
  ComPtr<T> held;
  held.Attach(filter);
  filter->AddRef();
  return held;
}

// The layer's filter graph behind an IGraphBuilder that passes every call
// on, except where a test asks AddFilter, RemoveFilter or Connect to answer
// otherwise (or to throw). Other interfaces are the real graph's.
class CFakeGraph : public IGraphBuilder {
 public:
  explicit CFakeGraph(IGraphBuilder* real);
  virtual ~CFakeGraph();

  // Answers instead of the graph when it returns anything but S_OK.
  std::function<HRESULT(IBaseFilter* filter, LPCWSTR name)> onAddFilter;
  std::function<HRESULT(IBaseFilter* filter)> onRemoveFilter;
  int connectCalls = 0;
  int removeCalls = 0;
  IGraphBuilder* Real() { return m_real.Get(); }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  STDMETHODIMP RemoveFilter(IBaseFilter* filter) override;
  STDMETHODIMP EnumFilters(IEnumFilters** enumerator) override { return m_real->EnumFilters(enumerator); }
  STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override {
    return m_real->FindFilterByName(name, filter);
  }
  STDMETHODIMP ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) override {
    return m_real->ConnectDirect(out, in, pmt);
  }
  STDMETHODIMP Reconnect(IPin* pin) override { return m_real->Reconnect(pin); }
  STDMETHODIMP Disconnect(IPin* pin) override { return m_real->Disconnect(pin); }
  STDMETHODIMP SetDefaultSyncSource() override { return m_real->SetDefaultSyncSource(); }
  STDMETHODIMP Connect(IPin* out, IPin* in) override {
    ++connectCalls;
    return m_real->Connect(out, in);
  }
  STDMETHODIMP Render(IPin* out) override { return m_real->Render(out); }
  STDMETHODIMP RenderFile(LPCWSTR file, LPCWSTR list) override { return m_real->RenderFile(file, list); }
  STDMETHODIMP AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override {
    return m_real->AddSourceFilter(file, name, filter);
  }
  STDMETHODIMP SetLogFile(DWORD_PTR file) override { return m_real->SetLogFile(file); }
  STDMETHODIMP Abort() override { return m_real->Abort(); }
  STDMETHODIMP ShouldOperationContinue() override { return m_real->ShouldOperationContinue(); }

 private:
  ComPtr<IGraphBuilder> m_real;
  ULONG m_refs = 1;
};

// A filter of input pins only; pin i takes the major type accepted[i].
class CPinRowFilter : public CBaseFilter {
 public:
  explicit CPinRowFilter(std::vector<GUID> accepted);
  ~CPinRowFilter() override;
  int GetPinCount() override { return static_cast<int>(m_pins.size()); }
  CBasePin* GetPin(int n) override;

 private:
  CCritSec m_lock;
  std::vector<CBaseInputPin*> m_pins;
};

// The player's two graphs, with or without their decoders, and a graph that
// the test may wrap.
template <class Player>
class TestPlayer : public Player {
 public:
  bool CreateGraph() override {
    if (!Player::CreateGraph()) return false;
    if (!wrapGraph) return true;
    // The fake passes everything on to the graph just made.
    fake = new CFakeGraph(this->m_graph.Get());
    this->m_graph.Attach(fake);
    wrapGraph(*fake);
    return true;
  }
  int CreateVideoDecoder(ComPtr<IBaseFilter>& filter, int overlay, int width, int height) override {
    return withVideoDecoder ? Player::CreateVideoDecoder(filter, overlay, width, height) : 0;
  }
  int CreateAudioDecoder() override { return withAudioDecoder ? Player::CreateAudioDecoder() : 0; }

  // Set before CreateGraph: the graph goes behind a fake, set up by this.
  std::function<void(CFakeGraph&)> wrapGraph;
  CFakeGraph* fake = nullptr;  // owned by the player's graph reference
  bool withVideoDecoder = true;
  bool withAudioDecoder = true;
};
using TestDMBPlayer = TestPlayer<CDMBPlayer>;
using TestFilePlayer = TestPlayer<CFilePlayer>;

// The tuner source filter and the splitter registered for the program, the
// simulated tuner open on the sample broadcast, sound through the null output.
class LiveEnvironment {
 public:
  static void Register();
  static void Unregister();
  // The simulated tuner plugged in and playing the sample broadcast, sound to the null output.
  static void PlaySampleBroadcast();
  static void OpenTuner();
  static void CloseTuner();
};

// A scratch path in the test's home folder, in the layer's form.
std::u16string ScratchPath(const std::string& name);
std::string Native(const std::u16string& path);

// The sample broadcast's station on UHF 27.
constexpr int kStationKHz = 557143;
constexpr int kStationChannel = 0;
constexpr int kStationBitRate = 416;
constexpr double kStationToneHz = 440;  // the tone the generator gives its sound

// Counts the pictures any video renderer draws, and keeps a hash of the
// colour bytes of each 320x180 one, below the rows left out at its top (where
// an on-screen message drawn into the picture would tell pictures apart).
class DrawnFrames {
 public:
  // A hashed picture and, on the layer clock, when it reached the window and
  // when it was due there (-1 when shown paused or untimed); and when it was
  // due on the graph's reference clock, which a clock held for the sound
  // leaves behind the layer's.
  struct Picture {
    size_t hash;
    int64_t drawnNs;
    int64_t dueNs;
    int64_t clockDueNs;
  };
  explicit DrawnFrames(int topRowsLeftOut = 0);
  ~DrawnFrames();
  bool WaitFor(int count, DWORD msTimeout);
  int Count();
  std::vector<size_t> Hashes();
  std::vector<Picture> Pictures();
  // How late the last picture reached the window after it was due, in ms (0 untimed).
  int64_t LastLateMs();

 private:
  static void OnFrame(const struct PelkoDrawnFrame& frame, void* context);
  std::mutex m_lock;
  std::condition_variable m_changed;
  const int m_topRowsLeftOut;
  int m_count = 0;
  int64_t m_lastLateMs = 0;
  std::vector<size_t> m_hashes;
  std::vector<Picture> m_pictures;
};

// The same hash of the converter's RGB32 of every picture ffmpeg decodes
// from a 320x180 transport stream.
std::unordered_set<size_t> ConverterPictureHashes(const std::string& ts);
// The same hashes in the stream's order.
std::vector<size_t> ConverterPictureSequence(const std::string& ts, int topRowsLeftOut = 0);

// Builds the live graph of the sample broadcast's station.
HRESULT BuildLive(TestDMBPlayer& player, int useOverlayMixer);
