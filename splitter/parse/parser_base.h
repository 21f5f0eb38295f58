// CSplitterParserBase: the state that the demultiplexers and stream-property
// readers share with the parser object built on top of it (CMpegSplitterParser
// derives from it): stream mode, demuxer record, detection parameters, AAC
// parameters, the time-stamp range of a stored input and the start-code reader.
#pragma once

#include "parse/demuxer.h"
#include "parse/splitter_reader.h"
#include "parse/ts_types.h"

class CSplitterParserBase : public CSplitterHeaderReader {
 public:
  static const int kCacheSize = 2068;            // eleven 188-byte packets
  static const int kAccessUnitBufferSize = 1 << 20;

  CSplitterParserBase(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result, DWORD channel,
                      DWORD bitRate, bool live);
  ~CSplitterParserBase() override;

  // Stream mode from ISplitterControl::SetStreamMode.
  bool IsLiveMode() const { return m_liveMode; }
  DWORD BitRate() const { return m_bitRate; }
  DWORD Channel() const { return m_channel; }
  // Set when the parser's initialisation has ended; EIT parsing waits for it.
  bool IsInitialised() const { return m_initialised; }
  void SetInitialised(bool initialised) { m_initialised = initialised; }

  // Stream properties (stream_properties.cpp, audio_format.cpp).
  bool AacAdtsToWaveFormat(StreamHeader* audio);
  bool ReadVideoProperties(StreamHeader* video);
  // Start-code reader over the video demux stream.
  int NextStartCode(DemuxStream* stream);
  // Appends the NAL unit whose start code is in the window (or resumes the
  // one that the end of the input cut short); its length, 0 when the input
  // ran out before the next start code.
  int ReadNalUnit(DemuxStream* stream);
  int SkipToNextStartCode(DemuxStream* stream);
  void ResetAccessUnit() {
    m_accessUnitFill = 0;
    m_windowCount = 0;
    m_nalUnitStart = m_nalDataStart = -1;
  }
  bool AllocateAccessUnitBuffer();
  void DropQueuedPackets(DemuxStream* stream, int keep);

  Demuxer* m_demuxer = nullptr;
  TsDetectParams m_detect;
  int m_aacSampleRateIndex = 4;
  int m_aacChannelConfig = 2;
  REFERENCE_TIME m_firstTime = 0;
  REFERENCE_TIME m_lastTime = 0;
  LONGLONG m_firstTimePos = 0;
  LONGLONG m_lastTimePos = 0;

  BYTE* m_accessUnit = nullptr;   // kAccessUnitBufferSize bytes
  int m_accessUnitFill = 0;
  BYTE m_window[4] = {};
  int m_windowCount = 0;
  // The NAL unit being read into the buffer: where it and its data begin; -1 when none.
  int m_nalUnitStart = -1;
  int m_nalDataStart = -1;

 private:
  bool FillWindowByte(DemuxStream* stream, BYTE* byte);

  bool m_liveMode;
  DWORD m_channel;
  DWORD m_bitRate;
  bool m_initialised = false;
};
