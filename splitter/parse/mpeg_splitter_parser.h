// CMpegSplitterParser: the splitter filter's view of its input. It recognises
// a transport stream or an audio file, opens the demultiplexer, publishes the
// streams found as three lists (video, audio, caption) with the media types
// of their output pins, and later serves packets and time-stamp probes.
#pragma once

#include <map>
#include <vector>

#include "dshow/mtype.h"
#include "packet/packet.h"
#include "parse/parser_base.h"

// One stream the parser found; its track number selects the output pin.
struct StreamEntry {
  CMediaType mediaType;
  WORD pid = 0;
  BYTE pesStreamId = 0;
  BYTE subStreamId = 0;

  DWORD TrackNumber() const { return pid ? pid : (DWORD(pesStreamId) << 8) | subStreamId; }
};

// Indexes of the stream lists, also the kinds AddStream classifies into.
enum StreamListIndex { kVideoList = 0, kAudioList = 1, kCaptionList = 2, kUnclassifiedStream = 3, kStreamListCount = 3 };

enum ParserKind { kParserNone = 0, kParserTransportStream = 2, kParserAudioFile = 6 };

class CMpegSplitterParser : public CSplitterParserBase {
 public:
  // Runs Init when the reader could be set up; its HRESULT lands in *result.
  CMpegSplitterParser(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result, DWORD channel,
                      DWORD bitRate, bool live);
  ~CMpegSplitterParser() override;

  HRESULT Init();

  // Classifies the PES packet at the reader's position and lists it; the
  // reader is left at the PES payload. Returns the entry's track number.
  DWORD AddStream(WORD pid, BYTE pesStreamId, int length);
  // The next time stamp of the track from the reader's position, relative to
  // the input's first time stamp; -1 when none (or for an audio file).
  REFERENCE_TIME NextTimeStamp(DWORD track);

  // One packet for the demux step (packet_fetch.cpp): 0 when the packet was
  // filled (a caption packet may be empty), 1 when nothing is ready.
  int FetchPacket(CPacket* packet, DWORD* track, const REFERENCE_TIME& base);
  // Starts a demux run: video is awaited again from an access unit delimiter.
  void ResetFetchState();
  // Audio re-basing starts a new time line for video too.
  void ClearLastVideoTime() { m_fetch.lastVideoTime = -1; }

  // How far the input and the queued stream data have been taken: a step
  // that leaves it unchanged found nothing to work on.
  struct InputMark {
    LONGLONG position = 0;
    LONGLONG videoTaken = 0;
    int captionPackets = 0;
    bool operator==(const InputMark&) const = default;
  };
  InputMark Mark();

  const std::vector<StreamEntry>& StreamList(int index) const { return m_streams[index]; }
  ParserKind Kind() const { return m_kind; }
  REFERENCE_TIME FirstTimeStamp() const { return m_firstTime; }
  REFERENCE_TIME LastTimeStamp() const { return m_lastTime; }
  StreamHeader* AudioHeader() const { return m_audioHeader; }
  StreamHeader* VideoHeader() const { return m_videoHeader; }

 private:
  struct FetchState {
    BOOL waitingForVideo = TRUE;
    BOOL firstAudio = TRUE;
    BOOL firstVideo = TRUE;
    REFERENCE_TIME lastVideoTime = -1;
    REFERENCE_TIME lastVideoStart = 0;
    REFERENCE_TIME lastAudioStart = 0;
    REFERENCE_TIME lastRawAudioTime = -1;
    REFERENCE_TIME lastRawVideoTime = -1;    // the stream's own stamp of the last access unit
    REFERENCE_TIME steadyRawVideoTime = -1;  // the last own stamp that followed on from the one before
  };

  // Where the access-unit assembly stands between calls, so that a unit
  // cut short by the live edge resumes where it stopped.
  struct AccessUnitState {
    bool nalOpen = false;      // a NAL unit is being read into the buffer
    int nalCode = 0;           // its start code and header byte
    int nalStart = 0;          // where it begins in the buffer
    bool sliceSeen = false;
    bool timeTaken = false;
    float time = 0;            // time stamp of the packet the unit began in
  };

  bool OpenTransportStream();
  bool OpenAudioFile();
  HRESULT ScanStoredTimes();
  void BuildVideoEntry();
  void BuildAudioEntry();
  bool InsertStream(int kind, const StreamEntry& entry);
  int ClassifyStream(StreamEntry* entry, int length);
  int ClassifyPrivateStream(StreamEntry* entry, int length, LONGLONG payload);

  int FetchCaption(CPacket* packet, DWORD* track);
  int FetchAudio(CPacket* packet, DWORD* track);
  int FetchVideo(CPacket* packet, DWORD* track, const REFERENCE_TIME& base);
  // The next access unit in the access-unit buffer: its length, or -1 when
  // the input has no more for now. *time is the unit's time stamp.
  int NextVideoAccessUnit(float* time);
  int AssembleAvcAccessUnit(float* time);

  std::map<int, int> m_pidStreamIds;
  std::vector<StreamEntry> m_streams[kStreamListCount];
  StreamHeader* m_audioHeader = nullptr;
  StreamHeader* m_videoHeader = nullptr;
  ParserKind m_kind = kParserNone;
  FetchState m_fetch;
  AccessUnitState m_unit;
};

// The data units of an ARIB caption statement inside a caption PES payload:
// a pointer into the payload and their length, or null and 0.
const BYTE* ExtractCaptionDataUnits(const BYTE* payload, int payloadLength, int* length);
