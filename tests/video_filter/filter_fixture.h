// What the video decoder filter's tests share: the filter made as the player
// makes it, a source pin that hands the filter samples from the test's own
// thread, sinks that report a renderer's class id, and the media types.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IQuarn.h"
#include "TffDecoderVideo.h"
#include "renderer_fixture.h"
#include "streams.h"
#include "testsink.h"

constexpr REFERENCE_TIME kSecond = 10000000;

// The splitter's H.264 type: 'h264' FourCC subtype, VIDEOINFOHEADER with biCompression 'H264'.
CMediaType H264Type(int width, int height, REFERENCE_TIME frameTime = 666666);
// An output type of the decoder's list, as GetMediaType makes it.
CMediaType VideoType(const GUID& subtype, int width, int height, int bitCount, DWORD fourcc = 0);

// The decoder as the player creates it ("TQuarnDecoder", flags 0x101, SetMarginMode(0)).
TffDecoderVideo* NewDecoder();

class CUnitSource;

// A source whose one pin offers a fixed type and delivers what the test hands it.
class CUnitSourcePin : public CBaseOutputPin {
 public:
  CUnitSourcePin(CUnitSource* source, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  CUnitSource* m_source;
};

class CUnitSource : public CBaseFilter {
 public:
  explicit CUnitSource(const CMediaType& type);
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

  struct Unit {
    std::vector<BYTE> data;
    bool hasTime = true;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool sync = true;
    bool preroll = false;
    bool discontinuity = false;
    const CMediaType* type = nullptr;  // attached to the sample
  };
  // Delivers one sample on the calling thread; the filter's Receive result.
  HRESULT Send(const Unit& unit);
  const CMediaType& Type() const { return m_type; }
  CUnitSourcePin& Pin() { return m_pin; }

 private:
  CCritSec m_lock;
  CMediaType m_type;
  CUnitSourcePin m_pin;
};

// source → decoder → sink, with the decoder's output connected with `output` (or as the graph chooses).
struct DecoderGraph {
  TestGraph g;
  CUnitSource* source = nullptr;
  TffDecoderVideo* decoder = nullptr;
  CTestSink* sink = nullptr;
  ComRef<IQuarn> quarn;

  explicit DecoderGraph(const CMediaType& input, REFCLSID sinkClass = CLSID_VideoRenderer);
  ~DecoderGraph();
  HRESULT ConnectInput();
  HRESULT ConnectOutput(const CMediaType* output = nullptr);
};

// The OSD text is painted by the filter's overlay thread after SetOsdText
// returns: true once it is there to blend (bounded wait).
bool WaitForOsd(const DecoderGraph& graph, long msTimeout = 5000);

// The graph's events until `code` arrives (included) or the time-out, each
// freed as the player frees it (the splitter's EPG and time strings too).
std::vector<long> TakeEvents(TestGraph& g, long code, long msTimeout);

// A window of the main window's class, for WM_SNAPSHOT_SAVED.
HWND MainWindowForSnapshots();
// Messages of that kind waiting for the window.
int PendingMessages(HWND window, UINT message);
