// CMpegSplitterFilter: the splitter that Darv1SegPF serves as
// CLSID_OneSegSplitter. It builds the parser over the upstream reader and one
// output pin per stream list, runs the demux steps (mpeg_demux_loop.cpp), and
// answers ISplitterControl and IAMStreamSelect.
#pragma once

#include <memory>

#include "filter/demux_timing.h"
#include "filter/splitter_filter.h"
#include "parse/parse_owner.h"

class CMpegSplitterParser;

class CMpegSplitterFilter : public CSplitterFilter, public IAMStreamSelect, public ISplitterControl {
 public:
  static CUnknown* WINAPI CreateInstance(LPUNKNOWN outer, HRESULT* phr);
  CMpegSplitterFilter(LPUNKNOWN outer, HRESULT* phr);
  ~CMpegSplitterFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // ISplitterControl (SetRate also serves IMediaSeeking)
  STDMETHODIMP SetStreamMode(BOOL live, DWORD channel, DWORD bitRate) override;
  STDMETHODIMP GetLastSampleTime(REFERENCE_TIME* time) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP IsTimeShifting() override;
  STDMETHODIMP StartTimeShift(DWORD reserved, DWORD minutes) override;
  STDMETHODIMP StopTimeShift() override;
  STDMETHODIMP GetTimeShiftLength(REFERENCE_TIME* length) override;
  STDMETHODIMP RequestStepBack() override;

  // IAMStreamSelect
  STDMETHODIMP Count(DWORD* streams) override;
  STDMETHODIMP Info(long index, AM_MEDIA_TYPE** pmt, DWORD* flags, LCID* lcid, DWORD* group, WCHAR** name,
                    IUnknown** object, IUnknown** unk) override;
  STDMETHODIMP Enable(long index, DWORD flags) override;

  HRESULT CreateOutputs(IAsyncReader* reader) override;
  bool DemuxInit() override;
  void DemuxSeek(REFERENCE_TIME start) override;
  bool DemuxLoop() override;
  // One demux step: 0 go on, 1 nothing was ready.
  int DemuxNextPacket(REFERENCE_TIME& base);

  // The audio pin delivered a frame at or after the seek target.
  void ClearPrerollCarry() { m_timing.ClearPrerollCarry(); }
  CMpegSplitterParser* Parser() const { return m_parser.get(); }

 private:
  // The parsing code's view of this filter.
  class ParseOwner : public ISplitterParseOwner {
   public:
    explicit ParseOwner(CMpegSplitterFilter* filter) : m_filter(filter) {}
    bool RemapOutputPin(DWORD fromTrack, DWORD toTrack) override;
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) override;
    bool IsStopping() override;
    REFERENCE_TIME SeekStart() override;

   private:
    CMpegSplitterFilter* m_filter;
  };

  // The stream list and entry at an IAMStreamSelect index; false past the end.
  bool FindStream(long index, int* list, int* entry);
  void RaiseTimingEvents(unsigned actions);
  // The demux thread's sleeps: what the pins hold goes out first.
  void IdleFor(DWORD ms);

  BOOL m_live = FALSE;
  REFERENCE_TIME m_seekBase = 0;
  DWORD m_channel = 0;
  DWORD m_bitRate = 0;
  CDemuxTiming m_timing;
  std::unique_ptr<CMpegSplitterParser> m_parser;
  ParseOwner m_parseOwner{this};
};
